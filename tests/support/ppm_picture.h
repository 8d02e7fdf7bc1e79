// The pictures the game and the runner grab, as binary PPM files (P6, 8 bits
// a channel), read back for a test.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

#include "platform/types.h"

namespace tarvex::testing {

// A picture as the grabs save it: R G B bytes, rows top first.
struct RgbPicture {
  int width = 0, height = 0;
  std::vector<u8> rgb;

  bool Empty() const { return rgb.empty(); }
  const u8* At(int x, int y) const {
    return &rgb[3 * (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x))];
  }
};

// The picture of a .ppm (binary, maxval 255); empty (0 x 0, no pixels) when
// the file is missing or not a whole picture of the size its header gives.
RgbPicture ReadPpmPicture(const std::filesystem::path& path);

}  // namespace tarvex::testing
