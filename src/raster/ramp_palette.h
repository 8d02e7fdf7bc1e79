// Built-in 8-bit palettes made of black, a 6 x 6 x 6 colour cube for
// everything, and three ramps of 13 shades (dark to the colour, then on
// toward white) of the colours a scene shows most.
#pragma once

#include <array>

#include "platform/types.h"

namespace tarvex {

struct PaletteRgb {
  int r, g, b;
};

namespace ramp_palette {

inline constexpr int CubeLevels = 6;
inline constexpr int RampShades = 13;
inline constexpr int RampFull = 10;  // shade 10 is the colour itself

constexpr int RampChannel(int c, int shade) {
  return shade <= RampFull ? c * shade / RampFull : c + (255 - c) * (shade - RampFull) / (RampShades - RampFull + 1);
}

static_assert(1 + CubeLevels * CubeLevels * CubeLevels + 3 * RampShades == 256);

}  // namespace ramp_palette

// Entry 0 black, then the cube (red outermost), then the ramps of a, b, c.
constexpr std::array<u8, 768> RampPalette(PaletteRgb a, PaletteRgb b, PaletteRgb c) {
  using namespace ramp_palette;
  std::array<u8, 768> p{};
  int i = 1;
  for (int r = 0; r < CubeLevels; ++r) {
    for (int g = 0; g < CubeLevels; ++g) {
      for (int bl = 0; bl < CubeLevels; ++bl, ++i) {
        p[3 * i] = static_cast<u8>(r * 51);
        p[3 * i + 1] = static_cast<u8>(g * 51);
        p[3 * i + 2] = static_cast<u8>(bl * 51);
      }
    }
  }
  for (const PaletteRgb& colour : {a, b, c}) {
    for (int shade = 1; shade <= RampShades; ++shade, ++i) {
      p[3 * i] = static_cast<u8>(RampChannel(colour.r, shade));
      p[3 * i + 1] = static_cast<u8>(RampChannel(colour.g, shade));
      p[3 * i + 2] = static_cast<u8>(RampChannel(colour.b, shade));
    }
  }
  return p;
}

}  // namespace tarvex
