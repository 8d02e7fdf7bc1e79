// What both renderers' emitters share to place a polygon record on the
// current view: the camera transform of a world point, the projection of a
// camera-space point, the facing tests and the polygon flags they read, and
// the off-view tests against the view's clip rectangle.
#pragma once

#include "display/draw_buckets.h"
#include "platform/types.h"

namespace tarvex {

// A point turned into camera space (x right, y up, z away from the eye).
struct ViewSpacePoint {
  s32 x, y, z;
};
// The world point (x, y, z) relative to the camera position `pos`, turned by
// the camera matrix (4096 = 1.0; column 0 gives camera x, 1 y, 2 depth),
// each sum divided by 4096 truncating toward zero.
ViewSpacePoint ToCameraSpace(const s32 (&matrix)[4][4], const s32 (&pos)[3], s32 x, s32 y, s32 z);
// The screen column and row of a camera-space point of depth z >= 1 in the
// current view (truncating toward zero).
s32 ProjectColumn(s32 x, s32 z);
s32 ProjectRow(s32 y, s32 z);

// The facing test of triangle a-b-c on the screen, reversed when the
// camera's x axis is `mirrored`; TriangleFacesViewer reverses it while
// MirrorMode is on.
bool TriangleFaces(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c, bool mirrored);
bool TriangleFacesViewer(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c);
// The facing test of a record copied from a track or model polygon whose
// flag word is `trackFlags` (bit 0 quad): bit 2 (two-sided) always passes;
// with bit 1 a quad passes when triangle 0-1-2 or 0-2-3 faces the viewer; otherwise
// triangle 0-1-2 decides. PolygonFacesViewer mirrors the test while
// MirrorMode is on.
bool PolygonFaces(const DrawPoly& poly, u16 trackFlags, bool mirrored);
bool PolygonFacesViewer(const DrawPoly& poly, u16 trackFlags);
inline constexpr u16 TRACKPOLY_TWOSIDED = 0x0004;
inline constexpr u16 TRACKPOLY_EITHERHALF = 0x0002;

// Screen rejection against the current view's clip rectangle: a polygon of
// `corners` corners whose corners all lie beyond one side, a sprite whose
// rectangle lies wholly beyond one.
bool PolygonOffView(const DrawPoly& poly, int corners);
bool SpriteOffView(s32 left, s32 top, s32 right, s32 bottom);

}  // namespace tarvex
