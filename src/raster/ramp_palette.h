// The one builder of the built-in 8-bit palettes. Every palette has the
// same head: entry 0 black (loading makes it black whatever it holds, and
// the closest-colour search never picks it: it is the key texel's index),
// entry 1 black again, the one the search finds for black, then
// a ramp of 31 greys, one for each 5-bit level above black, at the level's
// 8-bit value as a 16-bit screen shows it. The rest of the entries are the
// colours of the scene, fitted to its pictures (raster/builtin_palettes.cpp).
#pragma once

#include <array>
#include <cstddef>

#include "platform/types.h"

namespace tarvex {

struct PaletteRgb {
  int r, g, b;
};

namespace ramp_palette {

inline constexpr int BlackIndex = 1;
inline constexpr int GreyLevels = 32;  // black and the 31 greys
inline constexpr int FirstSceneColour = BlackIndex + GreyLevels;
inline constexpr int SceneColourCount = 256 - FirstSceneColour;

// The 8-bit value of a 5-bit level as a 16-bit screen shows it.
constexpr int GreyLevel(int level5) { return (level5 << 3) | (level5 >> 2); }

}  // namespace ramp_palette

using SceneColours = std::array<PaletteRgb, ramp_palette::SceneColourCount>;

// The head, then `colours` in order.
constexpr std::array<u8, 768> ScenePalette(const SceneColours& colours) {
  using namespace ramp_palette;
  std::array<u8, 768> p{};
  for (int level = 0; level < GreyLevels; ++level) {
    const int i = BlackIndex + level;
    p[3 * i] = p[3 * i + 1] = p[3 * i + 2] = static_cast<u8>(GreyLevel(level));
  }
  for (int k = 0; k < SceneColourCount; ++k) {
    const int i = FirstSceneColour + k;
    p[3 * i] = static_cast<u8>(colours[static_cast<std::size_t>(k)].r);
    p[3 * i + 1] = static_cast<u8>(colours[static_cast<std::size_t>(k)].g);
    p[3 * i + 2] = static_cast<u8>(colours[static_cast<std::size_t>(k)].b);
  }
  return p;
}

}  // namespace tarvex
