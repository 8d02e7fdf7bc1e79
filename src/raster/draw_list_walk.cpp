#include "raster/draw_list_walk.h"

#include <algorithm>
#include <set>

#include "raster/polygon_functions.h"
#include "shell/debug_log.h"
#include "softrender/draw_list.h"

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
  // A bucket index outside the view's heads (a draw distance past 1023 or
  // below 0) is never read: the walk starts at most at the farthest bucket
  // and stops at the nearest.
  s32 b = std::min(first, DrawBucketsPerView - 1);
  if (b < 0) return;
  const s32 stop = std::max(last, 0);
  do {
    // The table is read afresh for every record: a member may change it.
    for (DrawPoly* poly = DrawBuckets[b]; poly != nullptr; poly = poly->next) {
      DrawThroughSlot(PolygonSlot(poly->flags), poly);
    }
    --b;
  } while (b >= stop);
}

}  // namespace tarvex
