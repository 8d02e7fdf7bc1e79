#include "raster/playfield_spans.h"

#include <algorithm>
#include <cmath>

#include "assets/playfield_data.h"
#include "display/framework.h"
#include "race/cameras/cameras.h"
#include "raster/spans.h"
#include "softrender/presentation.h"

namespace tarvex {

namespace {

// The fixed-point coordinate (16.16 in tile units) of one end: (u/z) over
// (1/z) scaled by 2^24 - 1, truncated. False when 1/z is not a positive
// number or the result does not fit in 32 bits (the row is then not drawn).
bool EndCoordinate(float uz, float w, s32& out) {
  if (!(w > 0.0f) || !std::isfinite(w)) return false;
  const double c = double(uz) * (16777215.0 / double(w));
  if (!(c > -2147483649.0 && c < 2147483648.0)) return false;
  out = static_cast<s32>(c);
  return true;
}

template <class T>
void DrawPlayfieldSpans(s32 firstRow, s32 rowCount, const T* tiles, T key) {
  if (SurfacePtr == nullptr || rowCount <= 0) return;
  T* const surface = static_cast<T*>(SurfacePtr);
  const s32 L = ViewClipLeft, R = ViewClipRight;
  // Only the current view's rows: rows below it may hold the spans of an
  // earlier polygon or view, and the surface may end there.
  const s64 first = std::max<s64>({firstRow, ViewClipTop, 0});
  const s64 last = std::min<s64>({s64(firstRow) + rowCount - 1, ViewClipBottom, SpanTableRows - 1});
  for (s64 y = first; y <= last; ++y) {
    const SpanRow& row = SpanTable[y];
    if (row.touched == 0 || row.xl == row.xr || row.xl > R || row.xr < L) continue;
    if (row.xl > row.xr) continue;  // the set-up never leaves the ends crossed

    // Steps per pixel over the unclipped row, then each clipped end moved
    // onto its clip column.
    const float inv = 1.0f / static_cast<float>(s64(row.xr) - row.xl);
    const float dw = (row.wr - row.wl) * inv;
    const float du = (row.uzr - row.uzl) * inv;
    const float dv = (row.vzr - row.vzl) * inv;
    float wl = row.wl, ul = row.uzl, vl = row.vzl;
    float wr = row.wr, ur = row.uzr, vr = row.vzr;
    s32 left = row.xl, right = row.xr;
    if (left < L) {
      const float k = static_cast<float>(s64(L) - left);
      wl = wl + k * dw;
      ul = ul + k * du;
      vl = vl + k * dv;
      left = L;
    }
    if (right > R) {
      const float k = static_cast<float>(s64(right) - R);
      wr = wr - k * dw;
      ur = ur - k * du;
      vr = vr - k * dv;
      right = R;
    }

    s32 uL, vL, uR, vR;
    if (!EndCoordinate(ul, wl, uL) || !EndCoordinate(vl, wl, vL) || !EndCoordinate(ur, wr, uR) ||
        !EndCoordinate(vr, wr, vR)) {
      continue;
    }
    const s32 m = right - left;
    u32 su = 0, sv = 0;
    if (m != 0) {
      su = static_cast<u32>((s64(uR) - uL) / m);
      sv = static_cast<u32>((s64(vR) - vL) / m);
    }

    T* const line = surface + y * TWIDTH + left;
    u32 u = static_cast<u32>(uL), v = static_cast<u32>(vL);
    for (s32 i = 0; i <= m;) {
      const s32 su16 = static_cast<s32>(u), sv16 = static_cast<s32>(v);
      // The tile column is kept on the map like the tile row; every map
      // byte names a tile inside PlayfieldTiles.
      const u32 tile = CourseMap[((sv16 >> 16) & 255) * 256 + ((su16 >> 16) & 255)];
      const T t =
          tiles[tile * PlayfieldTileTexels + ((sv16 >> 11) & 31) * 32 + ((su16 >> 11) & 31)];
      if (t == key) {
        // A key texel leaves this pixel and the next one alone.
        i += 2;
        u += 2 * su;
        v += 2 * sv;
        continue;
      }
      line[i] = t;
      ++i;
      u += su;
      v += sv;
    }
  }
}

}  // namespace

void PXL_DrawPlayfieldSpans15(s32 firstRow, s32 rowCount) {
  DrawPlayfieldSpans<u16>(firstRow, rowCount, PlayfieldTiles, 0x03E0);
}
void PXL_DrawPlayfieldSpans16(s32 firstRow, s32 rowCount) {
  DrawPlayfieldSpans<u16>(firstRow, rowCount, PlayfieldTiles, 0x07C0);
}
void PXL_DrawPlayfieldSpans8(s32 firstRow, s32 rowCount) {
  DrawPlayfieldSpans<u8>(firstRow, rowCount, reinterpret_cast<const u8*>(PlayfieldTiles), 0);
}

}  // namespace tarvex
