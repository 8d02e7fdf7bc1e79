// The course previews of the menu scene on the Direct3D device: pages 0 to
// 12 hold them, each course item's pages as its row of CourseItems says.
// On a card with 4 MB of video memory only the shown course's pages are
// kept; the course, time ranking and lobby screens swap them as their
// course changes.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Course item 0 island, 1 city, 2 ruin, 3 factory, 4 (or 5) emerald: the
// other courses' preview pages are marked for destruction and the item's
// own loaded, in the order of its PreviewSwap, and the page states run; any
// other item only runs the states.
void LoadCoursePreviewTPages(s32 item);
// On a Direct3D card with 4 MB of video memory, the item's previews
// (LoadCoursePreviewTPages); on any other card every preview stays and
// nothing happens.
void ShowCoursePreview(s32 item);
// A page that holds anything is marked for destruction, with a log line.
void MarkTPageDestroy(s32 page);

}  // namespace tarvex
