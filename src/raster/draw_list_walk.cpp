#include "raster/draw_list_walk.h"

#include <algorithm>

#include "raster/polygon_functions.h"
#include "softrender/draw_list.h"

namespace tarvex {

int PolygonSlot(u16 flags) {
  if (flags & POLY_SPRITE) return 0;
  if (flags & POLY_SUBTRACTIVE) return 3;
  if (flags & POLY_ADDITIVE) return 2;
  if (flags & POLY_GOURAUD) return 4 + PolyLevel(flags);
  return 8 + PolyLevel(flags);
}

namespace {

void DrawRecord(DrawPoly* poly) {
  const PolygonFunctions& t = *pRender;  // read afresh for every record
  switch (PolygonSlot(poly->flags)) {
    case 0:
      t.Sprite3D(poly);
      break;
    case 2:
      t.TexPolyAdd(poly);
      break;
    case 3:
      t.TexPolySubtract(poly);
      break;
    case 4:
      t.GouraudTexPoly(poly);
      break;
    case 5:
      t.GouraudTexPolyQuarter(poly);
      break;
    case 6:
      t.GouraudTexPolyHalf(poly);
      break;
    case 7:
      t.GouraudTexPolyThreeQuarter(poly);
      break;
    case 8:
      t.TexPoly(poly);
      break;
    case 9:
      t.TexPolyQuarter(poly);
      break;
    case 10:
      t.TexPolyHalf(poly);
      break;
    default:
      t.TexPolyThreeQuarter(poly);
      break;
  }
}

}  // namespace

void PXL_RenderDrawList(s32 first, s32 last) {
  // A bucket index outside the view's heads (a draw distance past 1023 or
  // below 0) is never read: the walk starts at most at the farthest bucket
  // and stops at the nearest.
  s32 b = std::min(first, DrawBucketsPerView - 1);
  if (b < 0) return;
  const s32 stop = std::max(last, 0);
  do {
    for (DrawPoly* poly = DrawBuckets[b]; poly != nullptr; poly = poly->next) DrawRecord(poly);
    --b;
  } while (b >= stop);
}

}  // namespace tarvex
