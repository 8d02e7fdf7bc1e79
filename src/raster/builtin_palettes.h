// The built-in 8-bit palettes of the title, the options and menus and the
// courses (the logos, the tally, the credits and the endings are declared
// with the palette tables, raster/palette.h). Their colours are fitted to
// the pictures of each scene by tools/palettes, which writes
// raster/builtin_palettes.cpp.
#pragma once

#include <array>

#include "raster/palette.h"

namespace tarvex {

extern const BuiltInPalette TitlePalette;
extern const BuiltInPalette OptionsPalette;

// Island, city, factory and ruin, each normal then snow; then the emerald
// course, which has one.
inline constexpr int CoursePaletteCount = 9;
extern const std::array<BuiltInPalette, CoursePaletteCount> CoursePalettes;

}  // namespace tarvex
