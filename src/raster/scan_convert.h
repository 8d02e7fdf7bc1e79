// The scan conversion every polygon member (15, 16 and 8 bits) shares: row set-up,
// the edge walk into SpanTable (closed or half-open), and the span fill that
// hands each visible run of pixels to the member's pixel operation.
//
// Numbers: screen x in 22.10 with the half-pixel bias (+512), texel
// coordinates and light in 16.16, every division truncating toward zero,
// arithmetic right shifts (floor for negatives). Attributes wrap in 32 bits
// (two's complement, modulo 2^32); edge x is kept in 64 bits.
#pragma once

#include <algorithm>

#include "assets/texture_pages.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "display/view_clip.h"
#include "platform/types.h"
#include "raster/divide.h"
#include "raster/overdraw.h"
#include "raster/pixel_ops.h"
#include "raster/spans.h"
#include "raster/surface.h"
#include "base/settings.h"

namespace tarvex::raster {

enum class Convention {
  Closed,    // edges cover their top and bottom rows; spans both end pixels
  HalfOpen,  // edges leave their bottom row, spans their right end pixel
  Stipple,   // closed, drawing only the pixels whose column + row is even
};

// Interpolated attributes: u and v, then r, g and b for the lit members
// (NA, the attribute count of a member, is 0, 2 or 5). Each is a field of
// its own, so that the edge walk and the span fill keep them in registers.
struct Attrs {
  u32 u, v, r, g, b;
};

// Corner coordinates beyond this (in pixels, either way) are outside what the
// emitters produce; they are held at it, which keeps x * 1024 in 32 bits and
// every product of a step and a row or column count in 64 bits.
inline constexpr s32 kCoordLimit = 2097151;

inline s32 ClampCoord(s32 c) { return std::clamp(c, -kCoordLimit, kCoordLimit); }

// One corner as the edge walk reads it.
struct EdgeCorner {
  s32 x, y;
  Attrs a;
};

// The page of a polygon or sprite, or null when the page number is not a
// software page or the page is not loaded (nothing is drawn then).
template <class Pixel = u16>
inline const Pixel* PageOf(u8 tpage) {
  return tpage < TPageSlotCount ? static_cast<const Pixel*>(TPageSlot[tpage]) : nullptr;
}

// The current view's rows, kept inside SpanTable. Empty when top > bottom.
struct RowClip {
  s32 top, bottom;
};
inline RowClip CurrentRowClip() {
  return {std::max(ViewClipTop, 0), std::min(ViewClipBottom, SpanTableRows - 1)};
}

template <int NA>
inline void SetLeft(SpanRow& row, s32 x, Attrs a) {
  row.xl = x;
  if constexpr (NA >= 2) {
    row.ul = static_cast<s32>(a.u);
    row.vl = static_cast<s32>(a.v);
  }
  if constexpr (NA == 5) {
    row.rl = static_cast<s32>(a.r);
    row.gl = static_cast<s32>(a.g);
    row.bl = static_cast<s32>(a.b);
  }
}

template <int NA>
inline void SetRight(SpanRow& row, s32 x, Attrs a) {
  row.xr = x;
  if constexpr (NA >= 2) {
    row.ur = static_cast<s32>(a.u);
    row.vr = static_cast<s32>(a.v);
  }
  if constexpr (NA == 5) {
    row.rr = static_cast<s32>(a.r);
    row.gr = static_cast<s32>(a.g);
    row.br = static_cast<s32>(a.b);
  }
}

template <int NA>
inline Attrs LeftAttrs(const SpanRow& row) {
  Attrs a{};
  if constexpr (NA >= 2) {
    a.u = static_cast<u32>(row.ul);
    a.v = static_cast<u32>(row.vl);
  }
  if constexpr (NA == 5) {
    a.r = static_cast<u32>(row.rl);
    a.g = static_cast<u32>(row.gl);
    a.b = static_cast<u32>(row.bl);
  }
  return a;
}

template <int NA>
inline Attrs RightAttrs(const SpanRow& row) {
  Attrs a{};
  if constexpr (NA >= 2) {
    a.u = static_cast<u32>(row.ur);
    a.v = static_cast<u32>(row.vr);
  }
  if constexpr (NA == 5) {
    a.r = static_cast<u32>(row.rr);
    a.g = static_cast<u32>(row.gr);
    a.b = static_cast<u32>(row.br);
  }
  return a;
}

// (b - a) / n truncated toward zero, modulo 2^32.
inline u32 Step(s32 a, s32 b, const Divisor& n) { return static_cast<u32>(n.Quotient(s64(b) - a)); }

// The attribute steps from a to b over n > 0 rows or columns.
template <int NA>
inline Attrs Steps(Attrs a, Attrs b, const Divisor& n) {
  Attrs d{};
  if constexpr (NA >= 2) {
    d.u = Step(static_cast<s32>(a.u), static_cast<s32>(b.u), n);
    d.v = Step(static_cast<s32>(a.v), static_cast<s32>(b.v), n);
  }
  if constexpr (NA == 5) {
    d.r = Step(static_cast<s32>(a.r), static_cast<s32>(b.r), n);
    d.g = Step(static_cast<s32>(a.g), static_cast<s32>(b.g), n);
    d.b = Step(static_cast<s32>(a.b), static_cast<s32>(b.b), n);
  }
  return d;
}

// a advanced by one step d (modulo 2^32).
template <int NA>
inline void Add(Attrs& a, Attrs d) {
  if constexpr (NA >= 2) {
    a.u += d.u;
    a.v += d.v;
  }
  if constexpr (NA == 5) {
    a.r += d.r;
    a.g += d.g;
    a.b += d.b;
  }
}

// a advanced by k steps d: the 64-bit product of k and the signed step,
// taken modulo 2^32, as k single steps would give.
inline u32 StepsOf(s64 k, u32 d) { return static_cast<u32>(k * static_cast<s32>(d)); }
template <int NA>
inline void Advance(Attrs& a, Attrs d, s64 k) {
  if constexpr (NA >= 2) {
    a.u += StepsOf(k, d.u);
    a.v += StepsOf(k, d.v);
  }
  if constexpr (NA == 5) {
    a.r += StepsOf(k, d.r);
    a.g += StepsOf(k, d.g);
    a.b += StepsOf(k, d.b);
  }
}

// Writes one crossing of an edge with row y: the first crossing sets both
// ends, a later one moves the left end left or the right end right.
template <int NA>
inline void WriteRow(SpanRow& row, s32 x, Attrs a) {
  if (row.touched == 0) {
    row.touched = 1;
    SetLeft<NA>(row, x, a);
    SetRight<NA>(row, x, a);
  } else if (x < row.xl) {
    SetLeft<NA>(row, x, a);
  } else if (x > row.xr) {
    SetRight<NA>(row, x, a);
  }
}

// Walks the edge A-B into SpanTable. Closed: rows from the top corner's row
// to the bottom corner's row; half-open: the bottom row is left out, except
// that the first row written (the top row, or the clip top) always is.
// Odd rows are left alone while interlace is on. x, the attributes and their
// steps are locals (registers), stored only into the rows they reach.
template <int NA, bool HalfOpen>
inline void WalkEdge(const EdgeCorner& A, const EdgeCorner& B, RowClip clip, bool interlace) {
  if (A.y == B.y) return;  // horizontal: its rows come from the neighbours
  const EdgeCorner& T = A.y < B.y ? A : B;
  const EdgeCorner& U = A.y < B.y ? B : A;
  if (T.y > clip.bottom || U.y < clip.top) return;

  const Divisor dy(U.y - T.y);  // coordinates are held inside kCoordLimit
  const s64 dx = dy.Quotient((s64(U.x) - T.x) * 1024);
  s64 x = s64(T.x) * 1024 + 512;
  const Attrs da = Steps<NA>(T.a, U.a, dy);
  Attrs a = T.a;
  s32 y = T.y;
  if (y < clip.top) {
    const s64 k = s64(clip.top) - y;
    x += k * dx;
    Advance<NA>(a, da, k);
    y = clip.top;
  }
  // The last row written: the bottom corner's (closed) or the one above it
  // (half-open, the first row always), and never below the clip.
  const s32 last = std::min(HalfOpen ? std::max(U.y - 1, y) : U.y, clip.bottom);
  SpanRow* row = &SpanTable[y];
  for (;;) {
    if (!(interlace && (y & 1))) WriteRow<NA>(*row, static_cast<s32>(x), a);
    if (y == last) break;
    x += dx;
    Add<NA>(a, da);
    ++y;
    ++row;
  }
}

// Loads the corners in use (3, or 4 for a quad), with coordinates held inside
// kCoordLimit and, for the lit members, light inside 0.0-32.0 (so every ramp
// index stays inside its table; interpolation never leaves the corners'
// range; LightMax, the highest light the member's lighting takes). Returns
// the corner count.
template <int NA, s32 LightMax = kLightMax>
inline int LoadCorners(const DrawPoly& poly, EdgeCorner* c) {
  const int n = (poly.flags & POLY_QUAD) ? 4 : 3;
  for (int i = 0; i < n; ++i) {
    const DrawVertex& v = poly.corner[i];
    c[i].x = ClampCoord(v.x);
    c[i].y = ClampCoord(v.y);
    c[i].a.u = static_cast<u32>(v.u);
    c[i].a.v = static_cast<u32>(v.v);
    if constexpr (NA == 5) {
      c[i].a.r = static_cast<u32>(ClampLight<LightMax>(v.r));
      c[i].a.g = static_cast<u32>(ClampLight<LightMax>(v.g));
      c[i].a.b = static_cast<u32>(ClampLight<LightMax>(v.b));
    } else {
      c[i].a.r = c[i].a.g = c[i].a.b = 0;
    }
  }
  return n;
}

// Row set-up and edge walk over n corners (edges 0-1, 1-2, then 2-3 and 3-0
// or 2-0). Returns false when no row of the polygon lies in the view.
template <int NA, bool HalfOpen>
inline bool ScanEdges(const EdgeCorner* c, int n, RowClip clip, s32& ymin, s32& ymax) {
  if (clip.top > clip.bottom) return false;
  ymin = c[0].y;
  ymax = c[0].y;
  for (int i = 1; i < n; ++i) {
    ymin = std::min(ymin, c[i].y);
    ymax = std::max(ymax, c[i].y);
  }
  ymin = std::max(ymin, clip.top);
  ymax = std::min(ymax, clip.bottom);
  if (ymin > ymax) return false;
  for (s32 y = ymin; y <= ymax; ++y) SpanTable[y].touched = 0;
  const bool interlace = GameSettings.Interlace != 0;
  for (int i = 0; i < n; ++i) WalkEdge<NA, HalfOpen>(c[i], c[i + 1 < n ? i + 1 : 0], clip, interlace);
  return true;
}

// The span fill, FillRows (its own file: the AVX2 span loops have it
// compiled once more for AVX2, lit_spans.cpp).
#include "raster/fill_rows.inc"

// The solid quad: edges 0-1, 1-2, 2-3, 3-0 walked for x alone under the
// closed convention, one-pixel rows skipped, every other row handed to
// fill(line, first, last) clipped to the view, pixels first..last
// inclusive.
template <class Pixel, class Fill>
inline void DrawFlatQuad(DrawVertex* c0, DrawVertex* c1, DrawVertex* c2, DrawVertex* c3, const Fill& fill) {
  if (SurfacePtr == nullptr) return;
  EdgeCorner c[4] = {};
  const DrawVertex* in[4] = {c0, c1, c2, c3};
  for (int i = 0; i < 4; ++i) {
    c[i].x = ClampCoord(in[i]->x);
    c[i].y = ClampCoord(in[i]->y);
  }
  s32 ymin = 0, ymax = 0;
  if (!ScanEdges<0, false>(c, 4, CurrentRowClip(), ymin, ymax)) return;
  Pixel* const surface = static_cast<Pixel*>(SurfacePtr);
  for (s32 y = ymin; y <= ymax; ++y) {
    const SpanRow& row = SpanTable[y];
    if (row.touched == 0 || row.xl > ViewClipRightFx || row.xr < ViewClipLeftFx) continue;
    s32 xL = row.xl >> 10;
    s32 xR = row.xr >> 10;
    if (xL == xR) continue;  // one-pixel rows are not drawn
    xL = std::max(xL, ViewClipLeft);
    xR = std::min(xR, ViewClipRight);
    if (xL > xR) continue;
    fill(surface + std::ptrdiff_t(y) * TWIDTH, xL, xR);
  }
}

// A polygon member's set-up and edges into SpanTable; false when there is
// nothing to fill (no surface, or no row of the polygon in the view).
template <int NA, Convention C, s32 LightMax = kLightMax>
inline bool ScanPolygon(const DrawPoly& poly, s32& ymin, s32& ymax) {
  if (SurfacePtr == nullptr) return false;
  EdgeCorner c[4];
  const int n = LoadCorners<NA, LightMax>(poly, c);
  return ScanEdges<NA, C == Convention::HalfOpen>(c, n, CurrentRowClip(), ymin, ymax);
}

// One polygon member: set-up, edges, fill. Keyed selects the fill loop with
// the key test, decided once per polygon.
template <int NA, Convention C, class Op, s32 LightMax = kLightMax>
inline void DrawPolygon(const DrawPoly& poly, const Op& op, bool keyed) {
  s32 ymin = 0, ymax = 0;
  if (!ScanPolygon<NA, C, LightMax>(poly, ymin, ymax)) return;
  if (keyed) {
    FillRows<NA, C, true>(op, ymin, ymax);
  } else {
    FillRows<NA, C, false>(op, ymin, ymax);
  }
}

}  // namespace tarvex::raster
