// The pixel operations of the polygon members (15, 16 and 8 bits), in the
// form the span fill of scan_convert.h calls: Single for a one-pixel row,
// Span for a run of n pixels stride apart from line[start]. Keyed selects
// the loop with the key test.
#pragma once

#include "raster/lit_spans.h"
#include "raster/pixel_ops.h"
#include "raster/scan_convert.h"

namespace tarvex::raster {

// The unlit opaque copy. Runs of two or more pixels use the column-wrapping
// fetch, one-pixel rows the row-wrapping one.
template <class F>
struct TexCopyOp {
  using Pixel = typename F::Pixel;
  const Pixel* page;

  template <bool Keyed>
  void Single(Pixel* px, Attrs a) const {
    const Pixel t = page[RowWrapIndex(a.u, a.v)];
    if (Keyed && t == F::kKey) return;
    *px = t;
  }

  template <bool Keyed>
  void Span(Pixel* line, s32 start, int n, int stride, Attrs a, Attrs d) const {
    Pixel* px = line + start;
    u32 u = a.u, v = a.v;
    const u32 du = d.u, dv = d.v;
    // Runs of a few pixels or more in the AVX2 steps where the processor
    // has them (16-bit pages), the rest (and every stippled run) one pixel
    // at a time.
    int i = 0;
    if constexpr (sizeof(Pixel) == 2) {
      if (stride == 1 && n >= kCopyStepsMinPixels && LitSpansAVX2Active()) {
        i = TexCopyStepsAVX2(px, n, u, v, du, dv, page, Keyed, F::kKey);
        px += i;
        u += du * static_cast<u32>(i);
        v += dv * static_cast<u32>(i);
      }
    }
    for (; i < n; ++i, px += stride, u += du, v += dv) {
      const Pixel t = page[ColumnWrapIndex(u, v)];
      if (Keyed && t == F::kKey) continue;
      *px = t;
    }
  }
};

// How an unlit texel t meets the destination pixel d: by channel arithmetic
// at 15 and 16 bits, through a 256 x 256 colour table at 8 bits (entry d x
// 256 + t, or t x 256 + d for SourceFirst).
template <class F, Blend B>
struct ChannelMix {
  static constexpr Blend kBlend = B;  // the AVX2 steps' blend
  u16 operator()(u16 t, u16 d) const { return BlendTexel<F, B>(t, d); }
};
// kTableOrder and Table(): how the 8-bit AVX2 steps take the mix
// (TableMixSteps8AVX2).
template <bool SourceFirst = false>
struct TableMix {
  static constexpr int kTableOrder = SourceFirst ? 2 : 1;
  const u8* table;
  u8 operator()(u8 t, u8 d) const { return SourceFirst ? table[t * 256 + d] : table[d * 256 + t]; }
  const u8* Table() const { return table; }
};
struct CopyMix {
  static constexpr int kTableOrder = 0;
  template <class Pixel>
  Pixel operator()(Pixel t, Pixel) const {
    return t;
  }
  const u8* Table() const { return nullptr; }
};

// Unlit blends (translucency levels, additive, subtractive), the stipple
// copy and the sprites' rows: the row-wrapping fetch for every pixel.
template <class F, class Mix>
struct TexMixOp {
  using Pixel = typename F::Pixel;
  const Pixel* page;
  Mix mix;

  template <bool Keyed>
  void Single(Pixel* px, Attrs a) const {
    Span<Keyed>(px, 0, 1, 1, a, Attrs{});
  }

  template <bool Keyed>
  void Span(Pixel* line, s32 start, int n, int stride, Attrs a, Attrs d) const {
    Pixel* px = line + start;
    u32 u = a.u, v = a.v;
    const u32 du = d.u, dv = d.v;
    // The channel blends' runs of a few pixels or more in the AVX2 steps
    // where the processor has them, the rest (and every stippled run) one
    // pixel at a time.
    int i = 0;
    if constexpr (requires { Mix::kBlend; }) {
      if (stride == 1 && n >= kMixStepsMinPixels && LitSpansAVX2Active()) {
        i = TexMixStepsAVX2<F, Mix::kBlend>(px, n, u, v, du, dv, page, Keyed);
      }
    } else if constexpr (sizeof(Pixel) == 1 && requires { Mix::kTableOrder; }) {
      static_assert(F::kKey == 0);
      if (stride == 1 && n >= kMixSteps8MinPixels && LitSpansAVX2Active()) {
        i = TableMixSteps8AVX2(px, n, u, v, du, dv, page, mix.Table(), Mix::kTableOrder, Keyed);
      }
    }
    px += i;
    u += du * static_cast<u32>(i);
    v += dv * static_cast<u32>(i);
    for (; i < n; ++i, px += stride, u += du, v += dv) {
      const Pixel t = page[RowWrapIndex(u, v)];
      if (Keyed && t == F::kKey) continue;
      *px = mix(t, *px);
    }
  }
};
template <class F, Blend B>
using TexBlendOp = TexMixOp<F, ChannelMix<F, B>>;

// Gouraud-lit texels through the ramp set of the blend (set 0 for the opaque
// and stipple members), mixed with the screen for the levels: the plain
// span loop.
template <class F, Blend B>
struct LitOp {
  using Pixel = u16;
  const u16* page;
  const GouraudRampSet* ramps;

  template <bool Keyed>
  void Single(u16* px, Attrs a) const {
    LitSpanPlain<F, B, Keyed>(px, 1, 1, a, Attrs{}, page, *ramps);
  }

  template <bool Keyed>
  void Span(u16* line, s32 start, int n, int stride, Attrs a, Attrs d) const {
    LitSpanPlain<F, B, Keyed>(line + start, n, stride, a, d, page, *ramps);
  }
};

// Gouraud-lit palette indices: the shade table entry of the texel and the
// shade step (light >> 18) of each channel, laid over the screen through a
// mix table when there is one. One-pixel rows take the light of the row's
// right end. The plain span loop (the AVX2 fill, FillLit8RowsAVX2, draws
// its short and stippled spans with it).
struct Lit8Op {
  using Pixel = u8;
  static constexpr bool kOnePixelRightLight = true;
  const u8* page;
  const u8* shade;
  const u8* mix;  // null: opaque

  u8 Lit(u8 t, s32 r, s32 g, s32 b) const {
    return shade[t * 512 + (r >> 18) * 64 + (g >> 18) * 8 + (b >> 18)];
  }

  template <bool Keyed>
  void Single(u8* px, Attrs a) const {
    Span<Keyed>(px, 0, 1, 1, a, Attrs{});
  }

  template <bool Keyed>
  void Span(u8* line, s32 start, int n, int stride, Attrs a, Attrs d) const {
    if (mix == nullptr) {
      ShadedSpan<Keyed>(line + start, n, stride, a, d, page, Indexed8::kKey,
                        [this](u8 t, s32 r, s32 g, s32 b, const u8*) { return Lit(t, r, g, b); });
    } else {
      ShadedSpan<Keyed>(line + start, n, stride, a, d, page, Indexed8::kKey,
                        [this](u8 t, s32 r, s32 g, s32 b, const u8* at) { return mix[*at * 256 + Lit(t, r, g, b)]; });
    }
  }
};

// Draws poly with the unlit operation Op<F> under convention C.
// Mix: the blend's state (a colour table at 8 bits), when it has one.
template <Convention C, class Op, class... Mix>
inline void DrawTextured(const DrawPoly* poly, bool keyAlways, Mix... mix) {
  const auto* page = PageOf<typename Op::Pixel>(poly->tpage);
  if (page == nullptr) return;
  Op op{page, mix...};
  DrawPolygon<2, C>(*poly, op, keyAlways || (poly->flags & POLY_COLOURKEY) != 0);
}

// Draws poly lit through the ramp set of B under convention C, its rows
// filled by the AVX2 loops where they are chosen (and some span may be long
// enough for them), else by LitOp.
template <Convention C, class F, Blend B>
inline void DrawLit(const DrawPoly* poly) {
  const u16* page = PageOf(poly->tpage);
  if (page == nullptr) return;
  s32 ymin = 0, ymax = 0;
  if (!ScanPolygon<5, C>(*poly, ymin, ymax)) return;
  const bool keyed = (poly->flags & POLY_COLOURKEY) != 0;
  const GouraudRampSet& ramps = GouraudRamps[RampSet<B>()];
  if (LitSpansAVX2Active() && LitStepsCanTake<C>(*poly)) {
    FillLitRowsAVX2<F, B, C>(ymin, ymax, keyed, page, ramps);
    return;
  }
  const LitOp<F, B> op{page, &ramps};
  if (keyed) {
    FillRows<5, C, true>(op, ymin, ymax);
  } else {
    FillRows<5, C, false>(op, ymin, ymax);
  }
}

}  // namespace tarvex::raster
