// The opaque polygon members: unlit and gouraud-lit textured polygons, and
// the solid quad of the iris wipe.
#include <cstring>

#include "raster/member_ops.h"
#include "raster/polygon_members.h"

namespace tarvex {

using raster::Blend;
using raster::Convention;

void PXL_TexPoly16(DrawPoly* poly) {
  raster::DrawTextured<Convention::Closed, raster::TexCopyOp<raster::Rgb565>>(poly, false);
}
void PXL_TexPoly15(DrawPoly* poly) {
  raster::DrawTextured<Convention::Closed, raster::TexCopyOp<raster::Rgb555>>(poly, false);
}

void PXL_GouraudTexPoly16(DrawPoly* poly) {
  raster::DrawLit<Convention::Closed, raster::Rgb565, Blend::Copy>(poly);
}
void PXL_GouraudTexPoly15(DrawPoly* poly) {
  raster::DrawLit<Convention::Closed, raster::Rgb555, Blend::Copy>(poly);
}

namespace {

// Fills pixels first..last of one row with the colour: a leading 16-bit pixel
// up to a 4-byte boundary, then pixel pairs as 32-bit stores of the whole
// colour value, then a trailing 16-bit pixel.
void FillFlatRow(u16* line, s32 first, s32 last, u32 colour) {
  u16* p = line + first;
  s32 n = last - first + 1;
  const u16 low = static_cast<u16>(colour);
  if (n > 0 && (reinterpret_cast<std::uintptr_t>(p) & 3) != 0) {
    *p++ = low;
    --n;
  }
  for (; n >= 2; n -= 2, p += 2) std::memcpy(p, &colour, sizeof colour);
  if (n == 1) *p = low;
}

}  // namespace

void PXL_FlatQuad(DrawVertex* c0, DrawVertex* c1, DrawVertex* c2, DrawVertex* c3, u32 colour) {
  if (SurfacePtr == nullptr) return;
  raster::EdgeCorner c[4] = {};
  const DrawVertex* in[4] = {c0, c1, c2, c3};
  for (int i = 0; i < 4; ++i) {
    c[i].x = raster::ClampCoord(in[i]->x);
    c[i].y = raster::ClampCoord(in[i]->y);
  }
  s32 ymin = 0, ymax = 0;
  if (!raster::ScanEdges<0, false>(c, 4, raster::CurrentRowClip(), ymin, ymax)) return;
  u16* const surface = static_cast<u16*>(SurfacePtr);
  for (s32 y = ymin; y <= ymax; ++y) {
    const SpanRow& row = SpanTable[y];
    if (row.touched == 0 || row.xl > ViewClipRightFx || row.xr < ViewClipLeftFx) continue;
    s32 xL = row.xl >> 10;
    s32 xR = row.xr >> 10;
    if (xL == xR) continue;  // one-pixel rows are not drawn
    xL = std::max(xL, ViewClipLeft);
    xR = std::min(xR, ViewClipRight);
    if (xL > xR) continue;
    FillFlatRow(surface + std::ptrdiff_t(y) * TWIDTH, xL, xR, colour);
  }
}

}  // namespace tarvex
