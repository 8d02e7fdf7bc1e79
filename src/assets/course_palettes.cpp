// The nine built-in 8-bit course palettes. Each holds black, a 6 x 6 x 6
// colour cube for everything, and three ramps of 13 shades (dark to the
// colour, then on toward white) of the colours that fill most of the
// course: its ground and track, its scenery and its sky; the snow palettes
// trade one ramp for the snow's white-blue.
#include <array>

#include "assets/course_setup.h"

namespace tarvex {

namespace {

struct Rgb {
  int r, g, b;
};

using Palette = std::array<u8, CoursePaletteBytes>;

constexpr int CubeLevels = 6;
constexpr int RampShades = 13;
constexpr int RampFull = 10;  // shade 10 is the colour itself

constexpr int RampChannel(int c, int shade) {
  return shade <= RampFull ? c * shade / RampFull : c + (255 - c) * (shade - RampFull) / (RampShades - RampFull + 1);
}

constexpr Palette MakePalette(Rgb a, Rgb b, Rgb c) {
  Palette p{};
  int i = 1;  // entry 0 stays black
  for (int r = 0; r < CubeLevels; ++r) {
    for (int g = 0; g < CubeLevels; ++g) {
      for (int bl = 0; bl < CubeLevels; ++bl, ++i) {
        p[3 * i] = static_cast<u8>(r * 51);
        p[3 * i + 1] = static_cast<u8>(g * 51);
        p[3 * i + 2] = static_cast<u8>(bl * 51);
      }
    }
  }
  for (const Rgb& colour : {a, b, c}) {
    for (int shade = 1; shade <= RampShades; ++shade, ++i) {
      p[3 * i] = static_cast<u8>(RampChannel(colour.r, shade));
      p[3 * i + 1] = static_cast<u8>(RampChannel(colour.g, shade));
      p[3 * i + 2] = static_cast<u8>(RampChannel(colour.b, shade));
    }
  }
  return p;
}

static_assert(1 + CubeLevels * CubeLevels * CubeLevels + 3 * RampShades == 256);

constexpr Rgb Snow{214, 222, 238};

// Island, city, factory and ruin, normal then snow; then the emerald course.
constexpr std::array<Palette, 9> CoursePalettes = {
    MakePalette({196, 170, 126}, {64, 156, 70}, {96, 160, 236}),
    MakePalette({196, 170, 126}, Snow, {96, 160, 236}),
    MakePalette({92, 92, 104}, {204, 52, 62}, {120, 150, 210}),
    MakePalette({92, 92, 104}, Snow, {120, 150, 210}),
    MakePalette({112, 102, 96}, {255, 152, 22}, {152, 92, 42}),
    MakePalette({112, 102, 96}, Snow, {255, 152, 22}),
    MakePalette({152, 142, 122}, {82, 122, 62}, {150, 180, 200}),
    MakePalette({152, 142, 122}, Snow, {150, 180, 200}),
    MakePalette({40, 122, 102}, {122, 242, 202}, {90, 60, 140}),
};

}  // namespace

const u8* CoursePalette(s32 course, bool snow) {
  if (course < 1 || course > 5) return nullptr;
  if (course == 5) return CoursePalettes[8].data();
  return CoursePalettes[2 * (course - 1) + (snow ? 1 : 0)].data();
}

}  // namespace tarvex
