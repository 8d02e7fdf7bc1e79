// The software world pass: the course's objects, rings, effect sprites,
// shadows, footprints and weather marks turned into draw-list records of the
// current view (its camera, clip rectangle and buckets).
//
// Every emitter stops at a full pool and links a record only into a bucket
// from 0 to DrawDistance inside the view's 1024, so nothing past the draw
// distance is drawn and no record lands outside the bucket array.
#pragma once

#include "platform/types.h"
#include "scene/course_shadows.h"

namespace tarvex {

struct DrawPoly;
struct GroundMarkHead;
struct GroundQuad;
struct HomingCollectable;
struct Particle;
struct TrackPolygon;
struct TrackVertex;

// Every track object (sections, scenery, moving objects) with the sections'
// rings. Writes the screen position and camera coordinates of the vertices of
// each object drawn.
void PXL_DrawWorldObjects();
// Up to four quarters of a near track quad whose vertices carry camera
// coordinates; out is the next free record. Returns the next free record
// (null once the pool is full).
DrawPoly* PXL_SubdivideQuad(const TrackPolygon* polygon, const TrackVertex* v0, const TrackVertex* v1,
                            const TrackVertex* v2, const TrackVertex* v3, DrawPoly* out);
// The 16 x 16 ring sprite of the effects page at a world point.
void PXL_DrawWorldSprite(s32 x, s32 y, s32 z);
// The flying rings: each of the 32 entries whose life is not 0.
void PXL_DrawPointSprites(HomingCollectable* list);
// The effect particles: each of the 64 whose life is above 0.
void PXL_DrawAnimSprites(Particle* pool);
// The 80 footprints whose head is in use (corners from GroundMarkQuads).
void PXL_DrawDecalQuads(GroundMarkHead* heads);
// The current course's fixed shadow squares under its pick-ups.
void PXL_DrawCourseQuads();
// One square of four world corners with the shadow cell, subtractive.
void PXL_DrawWorldQuad(const GroundQuad* quad);
// A floor-aligned shadow square of half size `size` world units under the
// point (x, y, z) in 20.12, y up.
void PXL_DrawObjectShadow(s32 x, s32 y, s32 z, s32 size);
// The 16 weather ground effects; an effect of the current view that leaves
// its depth range is freed.
void PXL_DrawGroundQuads();

}  // namespace tarvex
