// The load and save screen's and the best-times ranking's pages
// (bin\option\load00.raw, rank00.raw), the save folder and one sample slot
// (save\r03.sav). False (and why on stderr) when a file cannot be written.
#pragma once

#include <string>

namespace tarvex::mkdata {

bool WriteSlotScreens(const std::string& root);

}  // namespace tarvex::mkdata
