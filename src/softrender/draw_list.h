// The software renderer's draw list: the pool of polygon records
// (display/draw_buckets.h) and how an emitter takes, rejects and links a
// record into the current view's depth buckets. The projection, facing and
// off-view tests its emitters share with the Direct3D ones are in
// scene/projection.h.
#pragma once

#include "display/draw_buckets.h"
#include "platform/types.h"
#include "scene/projection.h"

namespace tarvex {

// Linking. An emitter fills the record NextDrawPoly gives and then links it;
// a record it rejects half-filled is simply not linked, so the next emitter
// reuses the slot.

// The record to fill next (DrawList[DrawPolyCount]), or null while the pool
// is full or not allocated: then nothing more is added this frame.
DrawPoly* NextDrawPoly();
// Links the record NextDrawPoly gave at the head of bucket `bucket` of the
// current view and counts it. A bucket outside the view's 1024 heads, or a
// full pool, links nothing; false then.
bool LinkDrawPoly(s32 bucket);
// The same for the 3D emitters, which also drop every record whose bucket
// lies past DrawDistance (the presenters draw buckets DrawDistance to 0).
bool LinkDepthPoly(s32 bucket);
// True when a 3D record in this bucket would be linked.
bool InDrawDistance(s32 bucket);

// The bucket of a polygon from the camera depths of its corners 0 and 2, and
// of a sprite or a single point from its depth, each plus the bias of its
// kind (a larger bias is drawn earlier, that is further back).
constexpr s32 PolygonBucket(s32 z0, s32 z2, s32 bias) {
  return static_cast<s32>((s64(z0) + z2) >> 4) + bias;
}
constexpr s32 PointBucket(s32 z, s32 bias) { return (z >> 3) + bias; }

// The translucency level bits that fade polygons near the draw distance out
// in three steps: level 1 beyond DepthBand[2], 2 beyond DepthBand[4], 3
// beyond DepthBand[6], else none.
u16 DistanceLevel(s32 bucket);

// Fills a screen-aligned sprite record: corner 0 at (left, top) with texel
// (u0, v0), corner 2 at (right, bottom) with texel (u1, v1), texels 16.16.
void SetSpriteCard(DrawPoly* out, s32 left, s32 top, s32 right, s32 bottom, s32 u0, s32 v0, s32 u1, s32 v1);

}  // namespace tarvex
