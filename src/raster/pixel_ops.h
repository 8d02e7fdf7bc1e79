// Pixel formats of the 15- and 16-bit back buffer and the per-pixel
// operations the rasteriser's members share: the key texel, gouraud lighting
// through the ramps, and the blends done with shifts and masks.
#pragma once

#include "platform/types.h"
#include "base/tables.h"

namespace tarvex::raster {

// RGB565: red bits 11-15, green 5-10, blue 0-4.
struct Rgb565 {
  using Pixel = u16;
  static constexpr u16 kKey = 0x07C0;  // pure green with the lowest green bit 0
  static constexpr u16 kRed = 0xF800;
  static constexpr u16 kGreen = 0x07E0;
  static constexpr u16 kBlue = 0x001F;
  static constexpr u16 kHalf = 0x7BEF;     // after >> 1: every channel halved
  static constexpr u16 kQuarter = 0x39E7;  // after >> 2: every channel quartered

  // The texel lit through one ramp set; r, g, b are 16.16 light values in
  // 0.0-32.0 (the callers keep them there), green taking one more bit.
  static u16 Light(u16 t, const GouraudRampSet& s, s32 r, s32 g, s32 b) {
    return static_cast<u16>(s.red[(t >> 11) + (r >> 16)] + s.green[((t >> 5) & 63) + (g >> 15)] +
                            s.blue[(t & 31) + (b >> 16)]);
  }
};

// RGB555: red bits 10-14, green 5-9, blue 0-4, bit 15 zero.
struct Rgb555 {
  using Pixel = u16;
  static constexpr u16 kKey = 0x03E0;
  static constexpr u16 kRed = 0x7C00;
  static constexpr u16 kGreen = 0x03E0;
  static constexpr u16 kBlue = 0x001F;
  static constexpr u16 kHalf = 0x3DEF;
  static constexpr u16 kQuarter = 0x1CE7;

  // Bit 15 of a texel is not a channel; it is masked off so that the red
  // index stays inside its 64-entry ramp.
  static u16 Light(u16 t, const GouraudRampSet& s, s32 r, s32 g, s32 b) {
    return static_cast<u16>(s.red[((t >> 10) & 31) + (r >> 16)] +
                            s.green[((t >> 5) & 31) + (g >> 16)] + s.blue[(t & 31) + (b >> 16)]);
  }
};

// Palette indices of the 8-bit back buffer: the colour arithmetic goes
// through the colour tables (raster/palette.h); index 0 is the key.
struct Indexed8 {
  using Pixel = u8;
  static constexpr u8 kKey = 0;
};

// The highest light value a ramp index can take: 32.0.
inline constexpr s32 kLightMax = 32 << 16;
// The highest at 8 bits: just under 32.0, so that the shade step (light >>
// 18) stays within 0-7.
inline constexpr s32 kLightMax8 = (32 << 16) - 1;
template <s32 Max = kLightMax>
inline s32 ClampLight(s32 light) { return light < 0 ? 0 : (light > Max ? Max : light); }

// How a lit or fetched texel t meets the destination pixel d.
enum class Blend { Copy, Quarter, Half, ThreeQuarter, Add, Subtract };

// Textured blends (unlit): Quarter is 1/4 texel + 3/4 destination, and so on.
template <class F, Blend B>
inline u16 BlendTexel(u16 t, u16 d) {
  if constexpr (B == Blend::Copy) {
    return t;
  } else if constexpr (B == Blend::Quarter) {
    return static_cast<u16>(((d >> 1) & F::kHalf) + ((d >> 2) & F::kQuarter) +
                            ((t >> 2) & F::kQuarter));
  } else if constexpr (B == Blend::Half) {
    return static_cast<u16>(((d >> 1) & F::kHalf) + ((t >> 1) & F::kHalf));
  } else if constexpr (B == Blend::ThreeQuarter) {
    return static_cast<u16>(((t >> 1) & F::kHalf) + ((t >> 2) & F::kQuarter) +
                            ((d >> 2) & F::kQuarter));
  } else if constexpr (B == Blend::Add) {
    // Each channel in place, saturated at its own maximum: no carries.
    u32 r = u32(d & F::kRed) + (t & F::kRed);
    u32 g = u32(d & F::kGreen) + (t & F::kGreen);
    u32 b = u32(d & F::kBlue) + (t & F::kBlue);
    if (r > F::kRed) r = F::kRed;
    if (g > F::kGreen) g = F::kGreen;
    if (b > F::kBlue) b = F::kBlue;
    return static_cast<u16>(r | g | b);
  } else {
    // Each channel in place, 0 where the texel's channel is not smaller.
    s32 r = s32(d & F::kRed) - (t & F::kRed);
    s32 g = s32(d & F::kGreen) - (t & F::kGreen);
    s32 b = s32(d & F::kBlue) - (t & F::kBlue);
    if (r < 0) r = 0;
    if (g < 0) g = 0;
    if (b < 0) b = 0;
    return static_cast<u16>(r | g | b);
  }
}

// Gouraud translucency: the ramp set of a level carries the texel's weight,
// so only the destination's share is added (the sums never carry).
template <class F, Blend B>
inline u16 BlendLit(u16 lit, u16 d) {
  if constexpr (B == Blend::Copy) {
    return lit;
  } else if constexpr (B == Blend::Quarter) {
    return static_cast<u16>(lit + ((d >> 1) & F::kHalf) + ((d >> 2) & F::kQuarter));
  } else if constexpr (B == Blend::Half) {
    return static_cast<u16>(lit + ((d >> 1) & F::kHalf));
  } else {
    static_assert(B == Blend::ThreeQuarter);
    return static_cast<u16>(lit + ((d >> 2) & F::kQuarter));
  }
}

// The ramp set of a gouraud blend: set k serves level k.
template <Blend B>
constexpr int RampSet() {
  return B == Blend::Quarter ? 1 : B == Blend::Half ? 2 : B == Blend::ThreeQuarter ? 3 : 0;
}

// Texel index forms; both stay inside the page's 65536 texels whatever the
// coordinates (a whole texel coordinate of 0-255 in both directions gives
// texel (u >> 16, v >> 16) either way).
// Row-wrapping: the row taken modulo 256, the column added unwrapped (so a
// column past 255 runs into the next row, and the last row into the first).
inline u32 RowWrapIndex(u32 u, u32 v) {
  return ((((static_cast<s32>(v) >> 8) & 0xFF00) + (static_cast<s32>(u) >> 16)) & 0xFFFF);
}
// Column-wrapping: the column taken modulo 256, the row (v unsigned) modulo
// 256 as well once the index is kept inside the page.
inline u32 ColumnWrapIndex(u32 u, u32 v) { return ((v >> 8) & 0xFF00) | ((u >> 16) & 0xFF); }

}  // namespace tarvex::raster
