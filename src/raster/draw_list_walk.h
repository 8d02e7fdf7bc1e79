// The walk of the current view's depth buckets, far to near, handing every
// polygon record to the slot its flag word selects.
#pragma once

#include <algorithm>

#include "platform/types.h"
#include "display/draw_buckets.h"

namespace tarvex {

struct PolygonFunctions;

// The slot (0-14 of PolygonFunctions) that draws a record with these flags:
// sprite 0, subtractive 3, additive 2, gouraud 4 + level, else 8 + level.
int PolygonSlot(u16 flags);

// Hands a record to member `slot` of the current table pRender. A slot that
// draws no polygon record (1, 12-14, or none of the fifteen) draws nothing;
// the first time for each such value it is logged.
void DrawThroughSlot(int slot, DrawPoly* poly);

// Draws buckets first, first - 1, ... down to last (both included), each
// from its head along the next links, through the current table pRender.
// The first bucket is drawn even when first is below last. Buckets outside
// the view's 1024 are not read.
void PXL_RenderDrawList(s32 first, s32 last);

namespace raster {
class CoverWalk;
}
// The same walk of the buckets that cover was made for, culled by it (made
// before the ground under the records was drawn, so that the ground was
// culled by it too).
void PXL_RenderDrawList(raster::CoverWalk& cover);

// Calls visit(poly) for every record of that walk, in its order.
template <class Visit>
void ForEachDrawRecord(s32 first, s32 last, const Visit& visit) {
  // A bucket index outside the view's heads (a draw distance past 1023 or
  // below 0) is never read: the walk starts at most at the farthest bucket
  // and stops at the nearest.
  s32 b = std::min(first, DrawBucketsPerView - 1);
  if (b < 0) return;
  const s32 stop = std::max(last, 0);
  do {
    for (DrawPoly* poly = DrawBuckets[b]; poly != nullptr; poly = poly->next) visit(poly);
    --b;
  } while (b >= stop);
}

}  // namespace tarvex
