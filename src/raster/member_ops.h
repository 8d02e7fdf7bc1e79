// The pixel operations of the polygon members, in the form the span fill of
// scan_convert.h calls: Single for a one-pixel row, Span for a run of n
// pixels stride apart from line[start]. Keyed selects the loop with the key
// test.
#pragma once

#include "raster/lit_spans.h"
#include "raster/pixel_ops.h"
#include "raster/scan_convert.h"

namespace tarvex::raster {

// The unlit opaque copy. Runs of two or more pixels use the column-wrapping
// fetch, one-pixel rows the row-wrapping one.
template <class F>
struct TexCopyOp {
  const u16* page;

  template <bool Keyed>
  void Single(u16* px, Attrs a) const {
    const u16 t = page[RowWrapIndex(a.u, a.v)];
    if (Keyed && t == F::kKey) return;
    *px = t;
  }

  template <bool Keyed>
  void Span(u16* line, s32 start, int n, int stride, Attrs a, Attrs d) const {
    u16* px = line + start;
    u32 u = a.u, v = a.v;
    const u32 du = d.u, dv = d.v;
    // Runs of a few pixels or more in the AVX2 steps where the processor
    // has them, the rest (and every stippled run) one pixel at a time.
    int i = 0;
    if (stride == 1 && n >= kCopyStepsMinPixels && LitSpansAVX2Active()) {
      i = TexCopyStepsAVX2(px, n, u, v, du, dv, page, Keyed, F::kKey);
      px += i;
      u += du * static_cast<u32>(i);
      v += dv * static_cast<u32>(i);
    }
    for (; i < n; ++i, px += stride, u += du, v += dv) {
      const u16 t = page[ColumnWrapIndex(u, v)];
      if (Keyed && t == F::kKey) continue;
      *px = t;
    }
  }
};

// Unlit blends (translucency levels, additive, subtractive), and the stipple
// copy: the row-wrapping fetch for every pixel.
template <class F, Blend B>
struct TexBlendOp {
  const u16* page;

  template <bool Keyed>
  void Single(u16* px, Attrs a) const {
    Span<Keyed>(px, 0, 1, 1, a, Attrs{});
  }

  template <bool Keyed>
  void Span(u16* line, s32 start, int n, int stride, Attrs a, Attrs d) const {
    u16* px = line + start;
    u32 u = a.u, v = a.v;
    const u32 du = d.u, dv = d.v;
    for (int i = 0; i < n; ++i, px += stride, u += du, v += dv) {
      const u16 t = page[RowWrapIndex(u, v)];
      if (Keyed && t == F::kKey) continue;
      *px = BlendTexel<F, B>(t, *px);
    }
  }
};

// Gouraud-lit texels through the ramp set of the blend (set 0 for the opaque
// and stipple members), mixed with the screen for the levels: the plain
// span loop.
template <class F, Blend B>
struct LitOp {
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

// Draws poly with the unlit operation Op<F> under convention C.
template <Convention C, class Op>
inline void DrawTextured(const DrawPoly* poly, bool keyAlways) {
  const u16* page = PageOf(poly->tpage);
  if (page == nullptr) return;
  Op op{page};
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
