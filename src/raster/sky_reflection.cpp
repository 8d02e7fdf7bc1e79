#include "raster/sky_reflection.h"

#include <algorithm>
#include <cstdlib>

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "display/framework.h"
#include "raster/palette.h"

namespace tarvex {

s32 ParallaxReflectionReady = 0;
float ParallaxReflectionRows[ParallaxReflectionRowMax];

namespace {

// Frees the old reflection and allocates one of the sky picture's size;
// false (and no reflection) when that fails.
bool AllocateReflection() {
  std::free(ParallaxBuffer2);
  ParallaxBuffer2 = nullptr;
  ParallaxReflectionReady = 0;
  if (ParallaxBufferSize <= 0) return false;
  ParallaxBuffer2 = std::malloc(static_cast<std::size_t>(ParallaxBufferSize));
  return ParallaxBuffer2 != nullptr;
}

// The pixels of the sky picture both pictures hold: the picture's rows, or
// none when its size does not cover ParallaxWidth x ParallaxHeight.
s64 SkyRows(s64 bytesPerPixel) {
  if (ParallaxBuffer == nullptr || ParallaxWidth <= 0 || ParallaxHeight <= 0) return 0;
  if (s64(ParallaxWidth) * ParallaxHeight * bytesPerPixel > ParallaxBufferSize) return 0;
  return ParallaxHeight;
}

}  // namespace

void PXL_BuildParallaxReflection() {
  if (SBPP == 8) {
    PXL_BuildParallaxReflection8();
    return;
  }
  if (AllocateReflection()) {
    ParallaxReflectionReady = 1;
    const s64 rows = SkyRows(2);
    const s32 h = ParallaxHeight > 0 ? ParallaxHeight : 1;
    // The tint per row in 20 fraction bits, falling from (3.99, 7.99, 15.99)
    // towards (0.99, 1.99, 3.99) over the picture.
    s32 red = 4 * (1 << 20) - 1, green = 8 * (1 << 20) - 1, blue = 16 * (1 << 20) - 1;
    const s32 redStep = -(3 * (1 << 20) + 65535) / h;
    const s32 greenStep = -(6 * (1 << 20) + 65535) / h;
    const s32 blueStep = -(12 * (1 << 20) + 65535) / h;
    const u16* in = static_cast<const u16*>(ParallaxBuffer);
    u16* out = static_cast<u16*>(ParallaxBuffer2);
    for (s64 y = 0; y < rows; ++y) {
      u16 tint, mask;
      if (SBPP == 16) {
        tint = static_cast<u16>(((red >> 20) << 11) + ((green >> 19) << 5) + (blue >> 20));
        mask = 0x7BEF;
      } else {
        tint = static_cast<u16>(((red >> 20) << 10) | ((green >> 20) << 5) | (blue >> 20));
        mask = 0x3DEF;
      }
      for (s32 x = 0; x < ParallaxWidth; ++x, ++in, ++out) {
        *out = static_cast<u16>(((*in >> 1) & mask) + tint);
      }
      red += redStep;
      green += greenStep;
      blue += blueStep;
    }
  }
  const s32 rows = std::min(ParallaxHeight, ParallaxReflectionRowMax);
  if (rows <= 0) return;
  const float step = 192.0f / static_cast<float>(ParallaxHeight);
  for (s32 i = 0; i < rows; ++i) {
    ParallaxReflectionRows[i] = 150.0f / (64.0f + static_cast<float>(i) * step);
  }
}

void PXL_BuildParallaxReflection8() {
  if (!AllocateReflection()) return;
  if (InverseColourMap == nullptr) {
    // No colour map to bring the darkened colours back to the palette: the
    // sea is drawn from the sky picture itself.
    std::free(ParallaxBuffer2);
    ParallaxBuffer2 = nullptr;
    return;
  }
  ParallaxReflectionReady = 1;
  const u8* in = static_cast<const u8*>(ParallaxBuffer);
  u8* out = static_cast<u8*>(ParallaxBuffer2);
  const s64 pixels = SkyRows(1) * ParallaxWidth;
  for (s64 i = 0; i < pixels; ++i) {
    const PALETTEENTRY& c = BasePalette[in[i]];
    const s32 r = std::max(c.peRed - 64, 0), g = std::max(c.peGreen - 32, 0), b = c.peBlue;
    out[i] = InverseColourMap[(r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)];
  }
}

}  // namespace tarvex
