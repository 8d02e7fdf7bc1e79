// The scan conversion every 15- and 16-bit polygon member shares: row set-up,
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
#include "display/framework.h"
#include "platform/types.h"
#include "race/cameras.h"
#include "raster/pixel_ops.h"
#include "raster/spans.h"
#include "shell/settings.h"
#include "softrender/draw_list.h"
#include "softrender/presentation.h"

namespace tarvex::raster {

enum class Convention {
  Closed,    // edges cover their top and bottom rows; spans both end pixels
  HalfOpen,  // edges leave their bottom row, spans their right end pixel
  Stipple,   // closed, drawing only the pixels whose column + row is even
};

// Interpolated attributes: u, v, then r, g, b for the lit members.
struct Attrs {
  u32 a[5];
};

// Corner coordinates beyond this (in pixels, either way) are outside what the
// emitters produce; they are held at it, which keeps x * 1024 in 32 bits and
// every product of a step and a row or column count in 64 bits.
inline constexpr s32 kCoordLimit = 2097151;

inline s32 ClampCoord(s32 c) { return std::clamp(c, -kCoordLimit, kCoordLimit); }

// One corner as the edge walk reads it.
struct EdgeCorner {
  s32 x, y;
  s32 a[5];
};

// The page of a polygon or sprite, or null when the page number is not a
// software page or the page is not loaded (nothing is drawn then).
inline const u16* PageOf(u8 tpage) {
  return tpage < TPageSlotCount ? static_cast<const u16*>(TPageSlot[tpage]) : nullptr;
}

// The current view's rows, kept inside SpanTable. Empty when top > bottom.
struct RowClip {
  s32 top, bottom;
};
inline RowClip CurrentRowClip() {
  return {std::max(ViewClipTop, 0), std::min(ViewClipBottom, SpanTableRows - 1)};
}

template <int NA>
inline void SetLeft(SpanRow& row, s32 x, const u32* a) {
  row.xl = x;
  if constexpr (NA >= 2) {
    row.ul = static_cast<s32>(a[0]);
    row.vl = static_cast<s32>(a[1]);
  }
  if constexpr (NA == 5) {
    row.rl = static_cast<s32>(a[2]);
    row.gl = static_cast<s32>(a[3]);
    row.bl = static_cast<s32>(a[4]);
  }
}

template <int NA>
inline void SetRight(SpanRow& row, s32 x, const u32* a) {
  row.xr = x;
  if constexpr (NA >= 2) {
    row.ur = static_cast<s32>(a[0]);
    row.vr = static_cast<s32>(a[1]);
  }
  if constexpr (NA == 5) {
    row.rr = static_cast<s32>(a[2]);
    row.gr = static_cast<s32>(a[3]);
    row.br = static_cast<s32>(a[4]);
  }
}

template <int NA>
inline Attrs LeftAttrs(const SpanRow& row) {
  Attrs a{};
  if constexpr (NA >= 2) {
    a.a[0] = static_cast<u32>(row.ul);
    a.a[1] = static_cast<u32>(row.vl);
  }
  if constexpr (NA == 5) {
    a.a[2] = static_cast<u32>(row.rl);
    a.a[3] = static_cast<u32>(row.gl);
    a.a[4] = static_cast<u32>(row.bl);
  }
  return a;
}

template <int NA>
inline Attrs RightAttrs(const SpanRow& row) {
  Attrs a{};
  if constexpr (NA >= 2) {
    a.a[0] = static_cast<u32>(row.ur);
    a.a[1] = static_cast<u32>(row.vr);
  }
  if constexpr (NA == 5) {
    a.a[2] = static_cast<u32>(row.rr);
    a.a[3] = static_cast<u32>(row.gr);
    a.a[4] = static_cast<u32>(row.br);
  }
  return a;
}

// (b - a) / n truncated toward zero for n > 0, in 32 bits whenever the
// difference fits (the common case, and a much cheaper division).
inline u32 Step(s32 a, s32 b, s32 n) {
  const s64 diff = s64(b) - a;
  if (diff == s64(static_cast<s32>(diff))) return static_cast<u32>(static_cast<s32>(diff) / n);
  return static_cast<u32>(diff / n);
}

// Writes one crossing of an edge with row y: the first crossing sets both
// ends, a later one moves the left end left or the right end right.
template <int NA>
inline void WriteRow(s32 y, s32 x, const u32* a) {
  SpanRow& row = SpanTable[y];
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
// Odd rows are left alone while interlace is on.
template <int NA, bool HalfOpen>
inline void WalkEdge(const EdgeCorner& A, const EdgeCorner& B, RowClip clip, bool interlace) {
  if (A.y == B.y) return;  // horizontal: its rows come from the neighbours
  const EdgeCorner& T = A.y < B.y ? A : B;
  const EdgeCorner& U = A.y < B.y ? B : A;
  if (T.y > clip.bottom || U.y < clip.top) return;

  const s32 dy = U.y - T.y;  // coordinates are held inside kCoordLimit
  const s64 dx = (s64(U.x) - T.x) * 1024 / dy;
  s64 x = s64(T.x) * 1024 + 512;
  u32 a[NA > 0 ? NA : 1] = {};
  u32 da[NA > 0 ? NA : 1] = {};
  for (int i = 0; i < NA; ++i) {
    da[i] = Step(T.a[i], U.a[i], dy);
    a[i] = static_cast<u32>(T.a[i]);
  }
  s32 y = T.y;
  if (y < clip.top) {
    const s64 k = s64(clip.top) - y;
    x += k * dx;
    for (int i = 0; i < NA; ++i) a[i] += static_cast<u32>(k * static_cast<s32>(da[i]));
    y = clip.top;
  }
  for (;;) {
    if (!(interlace && (y & 1))) WriteRow<NA>(y, static_cast<s32>(x), a);
    x += dx;
    for (int i = 0; i < NA; ++i) a[i] += da[i];
    ++y;
    if (HalfOpen ? y >= U.y : y > U.y) break;
    if (y > clip.bottom) break;
  }
}

// Loads the corners in use (3, or 4 for a quad), with coordinates held inside
// kCoordLimit and, for the lit members, light inside 0.0-32.0 (so every ramp
// index stays inside its table; interpolation never leaves the corners'
// range). Returns the corner count.
template <int NA>
inline int LoadCorners(const DrawPoly& poly, EdgeCorner* c) {
  const int n = (poly.flags & POLY_QUAD) ? 4 : 3;
  for (int i = 0; i < n; ++i) {
    const DrawVertex& v = poly.corner[i];
    c[i].x = ClampCoord(v.x);
    c[i].y = ClampCoord(v.y);
    c[i].a[0] = v.u;
    c[i].a[1] = v.v;
    if constexpr (NA == 5) {
      c[i].a[2] = ClampLight(v.r);
      c[i].a[3] = ClampLight(v.g);
      c[i].a[4] = ClampLight(v.b);
    } else {
      c[i].a[2] = c[i].a[3] = c[i].a[4] = 0;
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
  for (int i = 0; i < n; ++i) WalkEdge<NA, HalfOpen>(c[i], c[(i + 1) % n], clip, interlace);
  return true;
}

// Attribute steps across a span of w > 0 columns, and the advance of k steps.
template <int NA>
inline Attrs SpanSteps(const Attrs& left, const Attrs& right, s32 w) {
  Attrs d{};
  for (int i = 0; i < NA; ++i) {
    d.a[i] = Step(static_cast<s32>(left.a[i]), static_cast<s32>(right.a[i]), w);
  }
  return d;
}
template <int NA>
inline void Advance(Attrs& a, const Attrs& d, s64 k) {
  for (int i = 0; i < NA; ++i) a.a[i] += static_cast<u32>(k * static_cast<s32>(d.a[i]));
}

// The span fill over rows ymin..ymax. Op provides
//   template <bool Keyed> void Single(u16* px, const Attrs& a)   one-pixel rows
//   template <bool Keyed> void Span(u16* px, int n, int stride, Attrs a, const Attrs& d)
// where Span visits n pixels stride apart, stepping a by d after each.
template <int NA, Convention C, bool Keyed, class Op>
inline void FillRows(Op& op, s32 ymin, s32 ymax) {
  u16* const surface = static_cast<u16*>(SurfacePtr);
  const s32 L = ViewClipLeft, R = ViewClipRight;
  for (s32 y = ymin; y <= ymax; ++y) {
    const SpanRow& row = SpanTable[y];
    if (row.touched == 0 || row.xl > ViewClipRightFx || row.xr < ViewClipLeftFx) continue;
    const s32 xL = row.xl >> 10;
    const s32 xR = row.xr >> 10;
    u16* const line = surface + std::ptrdiff_t(y) * TWIDTH;
    if (xL == xR) {
      if constexpr (C == Convention::HalfOpen) continue;  // no one-pixel rows
      if (xL < L || xL > R) continue;  // only with 22.10 bounds that disagree with the view
      if (C == Convention::Stipple && ((xL + y) & 1)) continue;
      op.template Single<Keyed>(line + xL, LeftAttrs<NA>(row));
      continue;
    }
    Attrs a = LeftAttrs<NA>(row);
    Attrs d = SpanSteps<NA>(a, RightAttrs<NA>(row), xR - xL);
    s32 start = xL;
    if (xL < L) {
      Advance<NA>(a, d, s64(L) - xL);
      start = L;
    }
    const s32 end = C == Convention::HalfOpen ? std::min(xR - 1, R) : std::min(xR, R);
    s32 n = end - start + 1;
    if (n < 1) continue;
    int stride = 1;
    if constexpr (C == Convention::Stipple) {
      if ((start + y) & 1) {
        Advance<NA>(a, d, 1);
        ++start;
        --n;
      }
      for (int i = 0; i < NA; ++i) d.a[i] *= 2;
      n = (n + 1) / 2;
      stride = 2;
      if (n < 1) continue;
    }
    op.template Span<Keyed>(line + start, n, stride, a, d);
  }
}

// One polygon member: set-up, edges, fill. Keyed selects the fill loop with
// the key test, decided once per polygon.
template <int NA, Convention C, class Op>
inline void DrawPolygon(const DrawPoly& poly, Op& op, bool keyed) {
  if (SurfacePtr == nullptr) return;
  EdgeCorner c[4];
  const int n = LoadCorners<NA>(poly, c);
  s32 ymin = 0, ymax = 0;
  if (!ScanEdges<NA, C == Convention::HalfOpen>(c, n, CurrentRowClip(), ymin, ymax)) return;
  if (keyed) {
    FillRows<NA, C, true>(op, ymin, ymax);
  } else {
    FillRows<NA, C, false>(op, ymin, ymax);
  }
}

}  // namespace tarvex::raster
