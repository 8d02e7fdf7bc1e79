// The pictures of the ending and the credits: the credits page (the glyphs
// of the two credits fonts in their cells and the three logos), the three
// pages of views pictures (four 128 x 128 pictures to a page) and the twelve
// 640 x 480 ending pictures (the gems, each character's, the closing one).
#pragma once

#include <string>

#include "canvas.h"

namespace tarvex::mkdata {

Canvas CreditsTextPicture();            // bin\credits\credit00.raw
Canvas CreditsViewsPicture(int page);   // bin\credits\views0N.raw, N 0-2
Canvas EndingPicture(int index);        // index 0-11, in the order of EndingPictureFile
extern const char* const EndingPictureFile[12];

// Writes all of them under root.
bool WriteCreditsPictures(const std::string& root);

}  // namespace tarvex::mkdata
