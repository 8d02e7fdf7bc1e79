/*
 * Hands out pool records and chains the filled ones into the current view's depth buckets. An
 * emitter fills the record at DrawPolyCount and then links it; here only linking raises that
 * count, so asking twice without a link gives the same record.
 */
#include "softrender/draw_list.h"

#include "assets/level_state.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"

namespace tarvex {

DrawPoly* NextDrawPoly() {
  if (DrawList == nullptr || DrawPolyCount < 0 || DrawPolyCount >= DrawPolyMax) return nullptr;
  return &DrawList[DrawPolyCount];
}

bool LinkDrawPoly(s32 bucket) {
  // A bucket index past the view's heads would write into another view's
  // heads or past the array: such a record is dropped.
  if (bucket < 0 || bucket >= DrawBucketsPerView) return false;
  // Finds the emitter's filled record again through the unchanged count, so no other record may be
  // linked between filling and linking.
  DrawPoly* const poly = NextDrawPoly();
  if (poly == nullptr) return false;
  poly->next = DrawBuckets[bucket];
  DrawBuckets[bucket] = poly;
  ++DrawPolyCount;
  return true;
}

bool InDrawDistance(s32 bucket) {
  return bucket >= 0 && bucket <= DrawDistance && bucket < DrawBucketsPerView;
}

bool LinkDepthPoly(s32 bucket) { return InDrawDistance(bucket) && LinkDrawPoly(bucket); }

u16 DistanceLevel(s32 bucket) {
  if (bucket > DepthBand[2]) return 1 << 9;
  if (bucket > DepthBand[4]) return 2 << 9;
  if (bucket > DepthBand[6]) return 3 << 9;
  return 0;
}

// Writes corners 0 and 2 only; the record's flags and page are left to the caller.
void SetSpriteCard(DrawPoly* out, s32 left, s32 top, s32 right, s32 bottom, s32 u0, s32 v0, s32 u1, s32 v1) {
  out->corner[0].x = left;
  out->corner[0].y = top;
  out->corner[0].u = u0;
  out->corner[0].v = v0;
  out->corner[2].x = right;
  out->corner[2].y = bottom;
  out->corner[2].u = u1;
  out->corner[2].v = v1;
}

}  // namespace tarvex
