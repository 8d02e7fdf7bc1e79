// The nine built-in 8-bit course palettes (raster/ramp_palette.h): the
// cube and three ramps of the colours that fill most of the course: its
// ground and track, its scenery and its sky; the snow palettes trade one
// ramp for the snow's white-blue.
#include <array>

#include "raster/palette.h"
#include "raster/ramp_palette.h"

namespace tarvex {

namespace {

using Palette = std::array<u8, CoursePaletteBytes>;

constexpr PaletteRgb Snow{214, 222, 238};

// Island, city, factory and ruin, normal then snow; then the emerald course.
constexpr std::array<Palette, 9> CoursePalettes = {
    RampPalette({196, 170, 126}, {64, 156, 70}, {96, 160, 236}),
    RampPalette({196, 170, 126}, Snow, {96, 160, 236}),
    RampPalette({92, 92, 104}, {204, 52, 62}, {120, 150, 210}),
    RampPalette({92, 92, 104}, Snow, {120, 150, 210}),
    RampPalette({112, 102, 96}, {255, 152, 22}, {152, 92, 42}),
    RampPalette({112, 102, 96}, Snow, {255, 152, 22}),
    RampPalette({152, 142, 122}, {82, 122, 62}, {150, 180, 200}),
    RampPalette({152, 142, 122}, Snow, {150, 180, 200}),
    RampPalette({40, 122, 102}, {122, 242, 202}, {90, 60, 140}),
};

}  // namespace

const u8* CoursePalette(s32 course, bool snow) {
  if (course < 1 || course > 5) return nullptr;
  if (course == 5) return CoursePalettes[8].data();
  return CoursePalettes[2 * (course - 1) + (snow ? 1 : 0)].data();
}

}  // namespace tarvex
