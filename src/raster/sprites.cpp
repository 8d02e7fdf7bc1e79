#include "raster/sprites.h"

#include <algorithm>

#include "display/screen_fade.h"
#include "raster/member_ops.h"
#include "raster/members8.h"
#include "raster/palette.h"
#include "raster/pixel_ops.h"
#include "raster/scan_convert.h"

namespace tarvex {

namespace {

using raster::Blend;
using raster::Rgb555;
using raster::Rgb565;

// A sprite reduced to its visible rectangle, with the texel coordinates of
// the rectangle's top-left pixel and the steps per column and per row.
struct SpriteRect {
  s32 x0, x1, y0, y1;
  u32 u0, v0, du, dv;
};

// Steps from the unclipped corners, then the clip: the visible part samples
// the page exactly as the whole sprite would. False when nothing is visible,
// also for a rectangle whose corner 2 lies left of or above corner 0.
bool ClipSprite(const DrawPoly& poly, SpriteRect& s) {
  const DrawVertex& a = poly.corner[0];
  const DrawVertex& b = poly.corner[2];
  const s32 xa = raster::ClampCoord(a.x), ya = raster::ClampCoord(a.y);
  const s32 xb = raster::ClampCoord(b.x), yb = raster::ClampCoord(b.y);
  if (xb < xa || yb < ya) return false;
  const s64 w = std::max<s64>(s64(xb) - xa, 1);
  const s64 h = std::max<s64>(s64(yb) - ya, 1);
  const s32 du = static_cast<s32>((s64(b.u) - a.u) / w);
  const s32 dv = static_cast<s32>((s64(b.v) - a.v) / h);
  s.du = static_cast<u32>(du);
  s.dv = static_cast<u32>(dv);
  s.u0 = static_cast<u32>(a.u);
  s.v0 = static_cast<u32>(a.v);
  s.x0 = xa;
  s.y0 = ya;
  if (ya < ViewClipTop) {
    s.v0 += static_cast<u32>((s64(ViewClipTop) - ya) * dv);
    s.y0 = ViewClipTop;
  }
  if (xa < ViewClipLeft) {
    s.u0 += static_cast<u32>((s64(ViewClipLeft) - xa) * du);
    s.x0 = ViewClipLeft;
  }
  s.x1 = std::min(xb, ViewClipRight);
  s.y1 = std::min(yb, ViewClipBottom);
  return s.x0 <= s.x1 && s.y0 <= s.y1;
}

// mix(t, d): the new pixel of texel t over pixel d. Each row is a keyed
// span of the unlit blends' operation, u stepping and v held.
template <class F, class Mix>
void DrawSprite(const DrawPoly& poly, const typename F::Pixel* page, bool interlace, Mix mix) {
  using Pixel = typename F::Pixel;
  SpriteRect s;
  if (!ClipSprite(poly, s)) return;
  Pixel* const surface = static_cast<Pixel*>(SurfacePtr);
  const raster::TexMixOp<F, Mix> op{page, mix};
  const raster::Attrs step{s.du, 0, 0, 0, 0};
  const int n = s.x1 - s.x0 + 1;
  u32 v = s.v0;
  for (s32 y = s.y0; y <= s.y1; ++y, v += s.dv) {
    if (interlace && (y & 1)) continue;
    Pixel* const line = surface + std::ptrdiff_t(y) * TWIDTH;
    const raster::Attrs a{s.u0, v, 0, 0, 0};
    // The pixels that a later opaque record overwrites are left out
    // (raster/overdraw.h).
    if (const s16* cover = raster::CoverOf(y, s.x0, s.x1); cover != nullptr) {
      raster::ShownRuns<2, true>(op, line, cover + s.x0, s.x0, n, 1, a, step);
    } else {
      op.template Span<true>(line, s.x0, n, 1, a, step);
    }
  }
}

// The mode, chosen once per sprite: POLY_ADDITIVE, then POLY_SUBTRACTIVE,
// then POLY_HALFBLEND, else a copy; add, subtract, half and copy are the
// mixes of each.
template <class F, class Add, class Subtract, class Half, class Copy>
void Sprite3D(const DrawPoly* poly, Add add, Subtract subtract, Half half, Copy copy) {
  const auto* page = raster::PageOf<typename F::Pixel>(poly->tpage);
  if (page == nullptr || SurfacePtr == nullptr) return;
  const bool interlace = GameSettings.Interlace != 0;
  const u16 flags = poly->flags;
  if (flags & POLY_ADDITIVE) {
    DrawSprite<F>(*poly, page, interlace, add);
  } else if (flags & POLY_SUBTRACTIVE) {
    DrawSprite<F>(*poly, page, interlace, subtract);
  } else if (flags & POLY_HALFBLEND) {
    DrawSprite<F>(*poly, page, interlace, half);
  } else {
    DrawSprite<F>(*poly, page, interlace, copy);
  }
}

template <class F>
void Sprite3D(const DrawPoly* poly) {
  using raster::ChannelMix;
  Sprite3D<F>(poly, ChannelMix<F, Blend::Add>{}, ChannelMix<F, Blend::Subtract>{}, ChannelMix<F, Blend::Half>{},
              ChannelMix<F, Blend::Copy>{});
}

// The texel with every channel lowered by k (green of RGB565 by kg), each
// stopping at 0.
inline u16 Darken565(u16 t, s32 k, s32 kg) {
  const s32 r = std::max((t >> 11) - k, 0);
  const s32 g = std::max(((t >> 5) & 63) - kg, 0);
  const s32 b = std::max((t & 31) - k, 0);
  return static_cast<u16>(r << 11 | g << 5 | b);
}
inline u16 Darken555(u16 t, s32 k, s32 /*kg*/) {
  const s32 r = std::max(((t >> 10) & 31) - k, 0);
  const s32 g = std::max(((t >> 5) & 31) - k, 0);
  const s32 b = std::max((t & 31) - k, 0);
  return static_cast<u16>(r << 10 | g << 5 | b);
}

template <class F, u16 (*Darken)(u16, s32, s32)>
void SpriteFade(const DrawPoly* poly) {
  const u16* page = raster::PageOf(poly->tpage);
  if (page == nullptr || SurfacePtr == nullptr) return;
  SpriteRect s;
  if (!ClipSprite(*poly, s)) return;
  // A fade level outside -256..0 would give steps below 0 (borrowing across
  // channels) or past black; hold them at no change and at black.
  const s64 level = -s64(FadeLevel);
  const s32 k = static_cast<s32>(std::clamp<s64>(level / 8, 0, 32));
  const s32 kg = static_cast<s32>(std::clamp<s64>(level / 4, 0, 64));
  u16* const surface = static_cast<u16*>(SurfacePtr);
  u32 v = s.v0;
  for (s32 y = s.y0; y <= s.y1; ++y, v += s.dv) {
    u16* px = surface + std::ptrdiff_t(y) * TWIDTH + s.x0;
    u32 u = s.u0;
    for (s32 x = s.x0; x <= s.x1; ++x, ++px, u += s.du) {
      const u16 t = page[raster::RowWrapIndex(u, v)];
      if (t == F::kKey) continue;
      *px = Darken(t, k, kg);
    }
  }
}

}  // namespace

void PXL_Sprite3D15(DrawPoly* poly) { Sprite3D<Rgb555>(poly); }
void PXL_Sprite3D16(DrawPoly* poly) { Sprite3D<Rgb565>(poly); }

// At 8 bits the blends are the add, subtract and half mix tables (add and
// half indexed with the texel first); a blended sprite is not drawn while
// its table is missing.
void PXL_Sprite3D8(DrawPoly* poly) {
  const u8* add = ColourTables8[4];
  const u8* subtract = ColourTables8[5];
  const u8* half = ColourTables8[2];
  const u16 flags = poly->flags;
  const u8* blend = (flags & POLY_ADDITIVE)      ? add
                    : (flags & POLY_SUBTRACTIVE) ? subtract
                    : (flags & POLY_HALFBLEND)   ? half
                                                 : nullptr;
  if (blend == nullptr && (flags & (POLY_ADDITIVE | POLY_SUBTRACTIVE | POLY_HALFBLEND)) != 0) return;
  using raster::TableMix;
  Sprite3D<raster::Indexed8>(poly, TableMix<true>{add}, TableMix<false>{subtract}, TableMix<true>{half},
                             raster::CopyMix{});
}
void PXL_SpriteFade15(DrawPoly* poly) { SpriteFade<Rgb555, Darken555>(poly); }
void PXL_SpriteFade16(DrawPoly* poly) { SpriteFade<Rgb565, Darken565>(poly); }

}  // namespace tarvex
