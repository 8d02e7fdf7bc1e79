// The rules every 3D emitter of the software scene shares: taking and linking
// a record of the draw list, camera space and projection, the facing test,
// screen rejection and the distance translucency.
//
// The draw list provides these; until its own versions are merged,
// bucket_emit_placeholder.cpp stands in for them (that file goes when the
// draw list's arrive).
#pragma once

#include "platform/types.h"
#include "softrender/draw_list.h"

namespace tarvex {

// The next free record of the pool, or null when the pool is full.
DrawPoly* NextDrawPoly();
// Pushes poly (the record NextDrawPoly gave) onto the head of bucket `bucket`
// of the current view and counts it. The bucket must lie in 0..1023.
void LinkDrawPoly(DrawPoly* poly, s32 bucket);

// A point in camera space: x right, y up, z the depth away from the eye.
struct CameraSpacePoint {
  s32 x, y, z;
};
// A world point (world units) relative to CameraPos, turned by CameraMatrix;
// each coordinate divided by 4096 truncating toward zero.
CameraSpacePoint ToCameraSpace(s32 x, s32 y, s32 z);
// The screen column and row of a camera-space point of depth z >= 1.
s32 ProjectColumn(s32 x, s32 z);
s32 ProjectRow(s32 y, s32 z);

// The triangle a-b-c faces the viewer (the test reversed while MirrorMode is
// set).
bool TriangleFacesViewer(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c);
// The facing test of a record copied from a track or model polygon whose
// flag word is polygonFlags: bit 2 two-sided (no test); bit 1 on a quad,
// either of its triangles 0-1-2 and 0-2-3 may face the viewer; otherwise
// triangle 0-1-2.
bool PolygonFacesViewer(const DrawPoly& poly, u16 polygonFlags);
// All `corners` corners lie on the far side of one edge of the view.
bool PolygonOffScreen(const DrawPoly& poly, int corners);
// The sprite rectangle lies wholly outside the view.
bool SpriteOffScreen(s32 left, s32 top, s32 right, s32 bottom);
// The translucency level bits of a record in bucket b: level 1 past
// DepthBand[2], 2 past DepthBand[4], 3 past DepthBand[6], else none.
u16 DistanceLevelBits(s32 bucket);

}  // namespace tarvex
