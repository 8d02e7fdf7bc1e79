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
  raster::DrawFlatQuad<u16>(c0, c1, c2, c3, [colour](u16* line, s32 first, s32 last) {
    FillFlatRow(line, first, last, colour);
  });
}

}  // namespace tarvex
