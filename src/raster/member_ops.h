// The pixel operations of the polygon members, in the form the span fill of
// scan_convert.h calls: Single for a one-pixel row, Span for a run of n
// pixels stride apart. Keyed selects the loop with the key test.
#pragma once

#include "raster/pixel_ops.h"
#include "raster/scan_convert.h"

namespace tarvex::raster {

// The unlit opaque copy. Runs of two or more pixels use the column-wrapping
// fetch, one-pixel rows the row-wrapping one.
template <class F>
struct TexCopyOp {
  const u16* page;

  template <bool Keyed>
  void Single(u16* px, const Attrs& a) const {
    const u16 t = page[RowWrapIndex(a.a[0], a.a[1])];
    if (Keyed && t == F::kKey) return;
    *px = t;
  }

  template <bool Keyed>
  void Span(u16* px, int n, int stride, Attrs a, const Attrs& d) const {
    u32 u = a.a[0], v = a.a[1];
    const u32 du = d.a[0], dv = d.a[1];
    for (int i = 0; i < n; ++i, px += stride, u += du, v += dv) {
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
  void Single(u16* px, const Attrs& a) const {
    Span<Keyed>(px, 1, 1, a, Attrs{});
  }

  template <bool Keyed>
  void Span(u16* px, int n, int stride, Attrs a, const Attrs& d) const {
    u32 u = a.a[0], v = a.a[1];
    const u32 du = d.a[0], dv = d.a[1];
    for (int i = 0; i < n; ++i, px += stride, u += du, v += dv) {
      const u16 t = page[RowWrapIndex(u, v)];
      if (Keyed && t == F::kKey) continue;
      *px = BlendTexel<F, B>(t, *px);
    }
  }
};

// Gouraud-lit texels through the ramp set of the blend (set 0 for the opaque
// and stipple members), mixed with the screen for the levels.
template <class F, Blend B>
struct LitOp {
  const u16* page;
  const GouraudRampSet* ramps = &GouraudRamps[RampSet<B>()];

  template <bool Keyed>
  void Single(u16* px, const Attrs& a) const {
    Span<Keyed>(px, 1, 1, a, Attrs{});
  }

  template <bool Keyed>
  void Span(u16* px, int n, int stride, Attrs a, const Attrs& d) const {
    u32 u = a.a[0], v = a.a[1], r = a.a[2], g = a.a[3], b = a.a[4];
    const u32 du = d.a[0], dv = d.a[1], dr = d.a[2], dg = d.a[3], db = d.a[4];
    const GouraudRampSet& s = *ramps;
    for (int i = 0; i < n; ++i, px += stride, u += du, v += dv, r += dr, g += dg, b += db) {
      const u16 t = page[RowWrapIndex(u, v)];
      if (Keyed && t == F::kKey) continue;
      const u16 lit = F::Light(t, s, static_cast<s32>(r), static_cast<s32>(g), static_cast<s32>(b));
      if constexpr (B == Blend::Copy) {
        *px = lit;
      } else {
        *px = BlendLit<F, B>(lit, *px);
      }
    }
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

template <Convention C, class Op>
inline void DrawLit(const DrawPoly* poly) {
  const u16* page = PageOf(poly->tpage);
  if (page == nullptr) return;
  Op op{page};
  DrawPolygon<5, C>(*poly, op, (poly->flags & POLY_COLOURKEY) != 0);
}

}  // namespace tarvex::raster
