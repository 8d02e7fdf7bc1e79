// Reading a data file whole through the one read handle, and the one-line
// reports of damaged data files.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/types.h"

namespace tarvex {

enum class AssetRead {
  Missing,  // the file cannot be opened
  Read,     // bytes holds the whole file
  TooLong,  // the file holds more than maxBytes; bytes holds the first maxBytes
};

// Opens the game file into InFile, reads at most maxBytes of it into bytes,
// and closes it again.
AssetRead ReadAssetFile(const char* name, std::size_t maxBytes, std::vector<u8>& bytes);

// Logs each kind of fault of one file once: "<loader>: <file> <what>\n".
class AssetFaults {
 public:
  AssetFaults(const char* loader, const char* name) : loader_(loader), name_(name) {}
  // kind is a small number (0-31) naming the fault; what says it in words.
  void Report(int kind, const char* what);
  bool any() const { return logged_ != 0; }

 private:
  const char* loader_;
  const char* name_;
  u32 logged_ = 0;
};

}  // namespace tarvex
