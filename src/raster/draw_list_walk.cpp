#include "raster/draw_list_walk.h"

#include <algorithm>
#include <set>

#include "raster/overdraw.h"
#include "raster/polygon_functions.h"
#include "base/debug_log.h"
#include "display/draw_buckets.h"

namespace tarvex {

int PolygonSlot(u16 flags) {
  if (flags & POLY_SPRITE) return 0;
  if (flags & POLY_SUBTRACTIVE) return 3;
  if (flags & POLY_ADDITIVE) return 2;
  if (flags & POLY_GOURAUD) return 4 + PolyLevel(flags);
  return 8 + PolyLevel(flags);
}

void DrawThroughSlot(int slot, DrawPoly* poly) {
  const PolygonFunctions& t = *pRender;
  switch (slot) {
    case 0: return t.Sprite3D(poly);
    case 2: return t.TexPolyAdd(poly);
    case 3: return t.TexPolySubtract(poly);
    case 4: return t.GouraudTexPoly(poly);
    case 5: return t.GouraudTexPolyQuarter(poly);
    case 6: return t.GouraudTexPolyHalf(poly);
    case 7: return t.GouraudTexPolyThreeQuarter(poly);
    case 8: return t.TexPoly(poly);
    case 9: return t.TexPolyQuarter(poly);
    case 10: return t.TexPolyHalf(poly);
    case 11: return t.TexPolyThreeQuarter(poly);
    default: break;
  }
  static std::set<int> logged;
  if (logged.insert(slot).second) DebugLog("PXL_RenderDrawList: slot %d draws no polygon; skipped\n", slot);
}

void PXL_RenderDrawList(s32 first, s32 last) {
  // The records' pixels that later opaque records overwrite are left out
  // (raster/overdraw.h): the cover is marked before the first is drawn.
  raster::CoverWalk cover(first, last);
  PXL_RenderDrawList(cover);
}

void PXL_RenderDrawList(raster::CoverWalk& cover) {
  ForEachDrawRecord(cover.First(), cover.Last(), [&cover](DrawPoly* poly) {
    cover.Next();
    // The table is read afresh for every record. No member changes it, nor
    // the buckets: the cover's marks rely on the walk drawing what they saw.
    DrawThroughSlot(PolygonSlot(poly->flags), poly);
  });
}

}  // namespace tarvex
