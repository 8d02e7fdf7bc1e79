// The pictures of the results and emerald tally screens: the results page
// (choice panels, their highlight, the time labels and the ghost labels),
// the tally's two pages (its labels and the small and large gems) and the
// five place pictures the results screen puts into the emblem page.
#pragma once

#include <string>

#include "canvas.h"

namespace tarvex::mkdata {

Canvas ResultsPage();        // bin\result\res00.raw
Canvas TallyLabelsPage();    // bin\result\em00.raw: labels and the small gem's frames
Canvas TallyLargeGemPage();  // bin\result\em01.raw: the large gem's frames
// bin\emap\noN.raw, 128 x 128, for place 1-5: the place's number large on
// the shiny map the emblem reflects.
Canvas PlaceEmblemMap(int place);

// Writes all of them under root.
bool WriteResultPictures(const std::string& root);

}  // namespace tarvex::mkdata
