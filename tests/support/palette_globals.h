// The 8-bit palette globals a test builds tables into: kept as the test
// found them, started empty, and put back (what the test allocated freed)
// when the keeper goes, so that no other test sees this one's tables.
#pragma once

#include <algorithm>
#include <array>
#include <cstdlib>

#include "raster/palette.h"

namespace tarvex::testing {

class PaletteGlobalsKeeper {
 public:
  PaletteGlobalsKeeper()
      : map_(InverseColourMap),
        tables_(std::to_array(ColourTables8)),
        base_(std::to_array(BasePalette)),
        pal_(std::to_array(pal)) {
    InverseColourMap = nullptr;
    for (u8*& t : ColourTables8) t = nullptr;
  }
  ~PaletteGlobalsKeeper() {
    std::free(InverseColourMap);
    for (u8* t : ColourTables8) std::free(t);
    InverseColourMap = map_;
    std::copy(tables_.begin(), tables_.end(), ColourTables8);
    std::copy(base_.begin(), base_.end(), BasePalette);
    std::copy(pal_.begin(), pal_.end(), pal);
  }
  PaletteGlobalsKeeper(const PaletteGlobalsKeeper&) = delete;
  PaletteGlobalsKeeper& operator=(const PaletteGlobalsKeeper&) = delete;

 private:
  u8* map_;
  std::array<u8*, ColourTableCount> tables_;
  std::array<PALETTEENTRY, 256> base_, pal_;
};

}  // namespace tarvex::testing
