// RGB pictures to 16-bit texels: the conversions the picture loaders run over
// every pixel of a page, placed picture, sky strip, wallpaper or tile sheet.
// A plain loop serves every processor; where the processor has AVX2 a
// version written for it is chosen at run time. Both give the same texels
// for every input.
#pragma once

#include <cstddef>

#include "platform/types.h"

namespace tarvex {

// The 16-bit forms (the colour key needs no rule of its own in any of them:
// pure green becomes 0x03E0, 0x07C0 or 0x07E0 like any other colour).
enum class TexelForm : u8 {
  RGB15,   // (R >> 3) << 10 | (G >> 3) << 5 | (B >> 3)
  RGB16,   // (R >> 3) << 11 | (G >> 3) << 6 | (B >> 3): pages, placed pictures, tiles
  RGB565,  // (R >> 3) << 11 | (G >> 2) << 5 | (B >> 3): wallpapers and the sky
};

// Converts count pixels of 3 bytes (R, G, B) into count texels. rgb and out
// do not overlap.
void ConvertRGBToTexels(TexelForm form, const u8* rgb, std::size_t count, u16* out);

// At 8 bits per pixel the loaders map each colour to the palette instead:
// 32768 palette indices (1-255), the nearest to each RGB555 colour
// (R5 << 10 | G5 << 5 | B5); null until MakePaletteTables (raster/palette.h)
// allocates and builds it for the scene's palette.
inline constexpr int InverseColourMapBytes = 32768;
extern u8* InverseColourMap;

// The two versions, for the test that shows they agree.
void ConvertRGBToTexelsPlain(TexelForm form, const u8* rgb, std::size_t count, u16* out);
// Whether this processor (and build) has the AVX2 version.
bool HaveTexelConversionAVX2();
// The AVX2 version; only when HaveTexelConversionAVX2().
void ConvertRGBToTexelsAVX2(TexelForm form, const u8* rgb, std::size_t count, u16* out);

}  // namespace tarvex
