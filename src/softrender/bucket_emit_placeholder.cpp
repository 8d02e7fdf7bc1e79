// Stand-in for the draw list's shared emitter rules (bucket_emit.h), so the
// world pass can link records and be tested before the draw list's own
// versions are merged. Delete this file when they arrive.
#include "assets/level_start.h"
#include "race/cameras.h"
#include "race/race_state.h"
#include "softrender/bucket_emit.h"

namespace tarvex {

DrawPoly* NextDrawPoly() {
  if (DrawPolyCount >= DrawPolyMax) return nullptr;
  return DrawList + DrawPolyCount;
}

void LinkDrawPoly(DrawPoly* poly, s32 bucket) {
  // The old head has to go into next before the head is replaced, or the records already in the
  // bucket are lost.
  poly->next = DrawBuckets[bucket];
  DrawBuckets[bucket] = poly;
  ++DrawPolyCount;
}

CameraSpacePoint ToCameraSpace(s32 x, s32 y, s32 z) {
  const s64 dx = s64{x} - CameraPos[0], dy = s64{y} - CameraPos[1], dz = s64{z} - CameraPos[2];
  const auto& m = CameraMatrix;
  // The offset is multiplied with the matrix's columns, not its rows. 4096 stands for 1.0, and a
  // sum of -6000 gives -1, where a shift by 12 would give -2.
  return {static_cast<s32>((m[0][0] * dx + m[1][0] * dy + m[2][0] * dz) / 4096),
          static_cast<s32>((m[0][1] * dx + m[1][1] * dy + m[2][1] * dz) / 4096),
          static_cast<s32>((m[0][2] * dx + m[1][2] * dy + m[2][2] * dz) / 4096)};
}

// Multiplying in 64 bits before dividing keeps the precision: 100 * 320 / 400 is 80, while 100 /
// 400 taken first would be 0.
s32 ProjectColumn(s32 x, s32 z) { return static_cast<s32>(ViewCentreX + s64{x} * ViewScaleX / z); }
s32 ProjectRow(s32 y, s32 z) { return static_cast<s32>(ViewCentreY - s64{y} * ViewScaleY / z); }

bool TriangleFacesViewer(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c) {
  const s64 cross = (s64{a.y} - b.y) * (s64{c.x} - b.x) - (s64{c.y} - b.y) * (s64{a.x} - b.x);
  // Corners (0,0), (10,0), (10,10) give cross = 100, which faces the viewer unless MirrorMode is
  // set. A zero area passes in both modes.
  return MirrorMode ? cross <= 0 : cross >= 0;
}

bool PolygonFacesViewer(const DrawPoly& poly, u16 polygonFlags) {
  if (polygonFlags & 0x0004) return true;
  const DrawVertex* c = poly.corner;
  if (TriangleFacesViewer(c[0], c[1], c[2])) return true;
  return (polygonFlags & 0x0002) && (polygonFlags & POLY_QUAD) && TriangleFacesViewer(c[0], c[2], c[3]);
}

bool PolygonOffScreen(const DrawPoly& poly, int corners) {
  bool left = true, right = true, above = true, below = true;
  for (int i = 0; i < corners; ++i) {
    const DrawVertex& c = poly.corner[i];
    // Each flag survives only while every corner so far lies strictly beyond its edge, so a
    // polygon with corners off different edges is kept.
    left = left && c.x < ViewClipLeft;
    right = right && c.x > ViewClipRight;
    above = above && c.y < ViewClipTop;
    below = below && c.y > ViewClipBottom;
  }
  return left || right || above || below;
}

bool SpriteOffScreen(s32 left, s32 top, s32 right, s32 bottom) {
  return left > ViewClipRight || right < ViewClipLeft || top > ViewClipBottom || bottom < ViewClipTop;
}

u16 DistanceLevelBits(s32 bucket) {
  // The first match wins, so the order of the tests matters; the level is stored from bit 9 up.
  if (bucket > DepthBand[2]) return 1 << 9;
  if (bucket > DepthBand[4]) return 2 << 9;
  if (bucket > DepthBand[6]) return 3 << 9;
  return 0;
}

}  // namespace tarvex
