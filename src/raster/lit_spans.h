// Span loops of the gouraud-lit members, of the unlit copy and of the unlit
// blends (the sprites' rows among them) written for AVX2, beside the plain
// loops (LitSpanPlain, TexCopyOp's, TexMixOp's). Where the processor has
// AVX2 they are chosen at run time; they give the same pixels as the plain
// loops, byte for byte.
#pragma once

#include <algorithm>

#include "platform/types.h"
#include "raster/pixel_ops.h"
#include "raster/scan_convert.h"
#include "base/tables.h"

namespace tarvex::raster {

// The plain loop of every lit member: n pixels stride apart from px, the
// attributes a stepping by d after each (also past a key texel that is not
// drawn); each drawn pixel becomes shade(t, r, g, b, px) of its texel t and
// light r, g, b.
template <bool Keyed, class Pixel, class Shade>
inline void ShadedSpan(Pixel* px, int n, int stride, Attrs a, Attrs d, const Pixel* page, Pixel key,
                       const Shade& shade) {
  u32 u = a.u, v = a.v, r = a.r, g = a.g, b = a.b;
  const u32 du = d.u, dv = d.v, dr = d.r, dg = d.g, db = d.b;
  for (int i = 0; i < n; ++i, px += stride, u += du, v += dv, r += dr, g += dg, b += db) {
    const Pixel t = page[RowWrapIndex(u, v)];
    if (Keyed && t == key) continue;
    *px = shade(t, static_cast<s32>(r), static_cast<s32>(g), static_cast<s32>(b), px);
  }
}

// The 15- and 16-bit lit pixel: the texel through the ramps, mixed with the
// screen for the levels.
template <class F, Blend B, bool Keyed>
inline void LitSpanPlain(u16* px, int n, int stride, Attrs a, Attrs d, const u16* page,
                         const GouraudRampSet& s) {
  ShadedSpan<Keyed>(px, n, stride, a, d, page, F::kKey, [&s](u16 t, s32 r, s32 g, s32 b, const u16* at) {
    const u16 lit = F::Light(t, s, r, g, b);
    if constexpr (B == Blend::Copy) {
      return lit;
    } else {
      return BlendLit<F, B>(lit, *at);
    }
  });
}

// Whether the processor has AVX2 (false off x86); safe in static
// initialisers of any file.
inline bool ProcessorHasAVX2() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
#else
  return false;
#endif
}

// Whether this processor (and build) has the AVX2 loops.
bool HaveLitSpansAVX2();
// Whether the lit members run the AVX2 loops: at start, when the processor
// has them.
bool LitSpansAVX2Active();
// Makes the lit members run the AVX2 loops (on, where the processor has
// them) or the plain loop (off, or no AVX2). Returns LitSpansAVX2Active().
bool UseLitSpansAVX2(bool on);

// The span fill of the 8-bit lit members (FillRows over rows ymin..ymax of
// SpanTable, as FillRows<5, C, keyed> with Lit8Op{page, shade, mix} draws
// them) with the AVX2 span loop: spans (stride 1) of kLitSpan8MinPixels or
// more eight pixels a step, the texel indices and shade entries worked out
// together, the rest with Lit8Op's plain loop. Only where
// LitSpansAVX2Active().
template <Convention C>
void FillLit8RowsAVX2(s32 ymin, s32 ymax, bool keyed, const u8* page, const u8* shade, const u8* mix);
// 8-bit spans shorter than this stay with the plain loop.
inline constexpr int kLitSpan8MinPixels = 8;

// The 8-bit unlit table blends and the copy (TexMixOp with TableMix or
// CopyMix: texels at RowWrapIndex, stride 1) eight pixels a step with AVX2:
// order 0 copies the texel, 1 takes table[d x 256 + t], 2 table[t x 256 +
// d]; keyed, a key texel (index 0) leaves its pixel. Returns the pixels
// drawn, the whole steps in n from px, or 0 without AVX2; the caller draws
// the rest.
int TableMixSteps8AVX2(u8* px, int n, u32 u, u32 v, u32 du, u32 dv, const u8* page, const u8* table, int order,
                       bool keyed);
// 8-bit spans of fewer pixels are blended by the single steps alone.
inline constexpr int kMixSteps8MinPixels = 16;

// Spans of fewer pixels than these (drawn pixels: the stipple's are two
// apart) are drawn by the plain loop in the AVX2 fill as well, where it is
// the quicker; a polygon whose spans are all shorter is filled by the plain
// loops outright.
inline constexpr int kLitStepsMinPixels = 8;
inline constexpr int kLitStippleStepsMinPixels = 10;

// Whether the AVX2 fill is worth its set-up for poly: some span may reach
// the length its steps take.
template <Convention C>
inline bool LitStepsCanTake(const DrawPoly& poly) {
  const int n = (poly.flags & POLY_QUAD) ? 4 : 3;
  s64 left = poly.corner[0].x, right = left;
  for (int i = 1; i < n; ++i) {
    left = std::min<s64>(left, poly.corner[i].x);
    right = std::max<s64>(right, poly.corner[i].x);
  }
  // A row's ends lie in the columns of the corners' x range.
  const s64 widest = right - left + 1;
  return C == Convention::Stipple ? (widest + 1) / 2 >= kLitStippleStepsMinPixels : widest >= kLitStepsMinPixels;
}

// The span fill of a lit member (FillRows over rows ymin..ymax of
// SpanTable, as FillRows<5, C, Keyed> with LitOp<F, B> draws them) with the
// AVX2 span loops: spans of a few pixels or more sixteen pixels a step, the
// rest with LitSpanPlain. A step reads and writes back the 16 x stride
// pixels from its first one: those that are not its own (between the
// stipple's, past the span's end) are written back unchanged, and a step is
// taken only while all of them lie inside the view's row. Only where the
// processor has AVX2 (LitSpansAVX2Active()).
template <class F, Blend B, Convention C>
void FillLitRowsAVX2(s32 ymin, s32 ymax, bool keyed, const u16* page, const GouraudRampSet& s);

// The unlit copy's span loop in AVX2 steps of eight pixels (stride 1, the
// texels at ColumnWrapIndex, a key texel leaving its pixel when keyed): the
// pixels it drew, the whole steps in n from px, or 0 without AVX2. The
// caller draws the rest. The same pixels as the single steps, byte for byte.
int TexCopyStepsAVX2(u16* px, int n, u32 u, u32 v, u32 du, u32 dv, const u16* page, bool keyed, u16 key);
// Spans of fewer pixels are copied by the single steps alone.
inline constexpr int kCopyStepsMinPixels = 8;

// The unlit blends' span loop (BlendTexel<F, B> of each texel at
// RowWrapIndex and its pixel, stride 1, a key texel leaving its pixel when
// keyed) in AVX2 steps of sixteen pixels: the pixels it drew, the whole
// steps in n from px, or 0 without AVX2. The caller draws the rest. The
// same pixels as the single steps, byte for byte.
template <class F, Blend B>
int TexMixStepsAVX2(u16* px, int n, u32 u, u32 v, u32 du, u32 dv, const u16* page, bool keyed);
// Spans of fewer pixels are blended by the single steps alone.
inline constexpr int kMixStepsMinPixels = 16;

}  // namespace tarvex::raster
