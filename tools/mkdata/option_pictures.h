// The options screen's picture pages (bin\option\opt00.raw, opt01.raw,
// ctrl00.raw). False (and why on stderr) when a file cannot be written.
#pragma once

#include <string>

namespace tarvex::mkdata {

bool WriteOptionScreens(const std::string& root);

}  // namespace tarvex::mkdata
