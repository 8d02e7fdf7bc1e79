/*
 * Turns world points into camera space, projects them to the screen, and rejects polygons and
 * sprites that face away or lie off the view. Projection takes the depth that ToCameraSpace
 * yields, and the tests then work on screen coordinates alone. Both stages read the current view's
 * globals, so centre, scales and clip rectangle must belong to the same view.
 */
#include "scene/projection.h"

#include <algorithm>

#include "race/cameras/cameras.h"
#include "race/race_state.h"

namespace tarvex {

ViewSpacePoint ToCameraSpace(const s32 (&m)[4][4], const s32 (&pos)[3], s32 x, s32 y, s32 z) {
  const s64 dx = s64(x) - pos[0];
  const s64 dy = s64(y) - pos[1];
  const s64 dz = s64(z) - pos[2];
  auto axis = [&](int c) {
    return static_cast<s32>((m[0][c] * dx + m[1][c] * dy + m[2][c] * dz) / 4096);
  };
  return ViewSpacePoint{axis(0), axis(1), axis(2)};
}

s32 ProjectColumn(s32 x, s32 z) { return ViewCentreX + static_cast<s32>(s64(x) * ViewScaleX / z); }
// Subtracted because camera y points up while rows grow downward.
s32 ProjectRow(s32 y, s32 z) { return ViewCentreY - static_cast<s32>(s64(y) * ViewScaleY / z); }

bool TriangleFaces(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c, bool mirrored) {
  const s64 cross = (s64(a.y) - b.y) * (s64(c.x) - b.x) - (s64(c.y) - b.y) * (s64(a.x) - b.x);
  // A triangle of zero area passes either way, so one seen edge-on is kept.
  return mirrored ? cross <= 0 : cross >= 0;
}

bool TriangleFacesViewer(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c) {
  return TriangleFaces(a, b, c, MirrorMode != 0);
}

bool PolygonFaces(const DrawPoly& poly, u16 trackFlags, bool mirrored) {
  if (trackFlags & TRACKPOLY_TWOSIDED) return true;
  const DrawVertex* c = poly.corner;
  if (TriangleFaces(c[0], c[1], c[2], mirrored)) return true;
  return (trackFlags & TRACKPOLY_EITHERHALF) && (trackFlags & POLY_QUAD) && TriangleFaces(c[0], c[2], c[3], mirrored);
}

bool PolygonFacesViewer(const DrawPoly& poly, u16 trackFlags) { return PolygonFaces(poly, trackFlags, MirrorMode != 0); }

bool PolygonOffView(const DrawPoly& poly, int corners) {
  const DrawVertex* c = poly.corner;
  // At least one corner is read, since with none all four flags would stay true and reject the
  // polygon.
  const int n = std::clamp(corners, 1, 4);
  bool left = true, right = true, above = true, below = true;
  for (int i = 0; i < n; ++i) {
    left = left && c[i].x < ViewClipLeft;
    right = right && c[i].x > ViewClipRight;
    above = above && c[i].y < ViewClipTop;
    below = below && c[i].y > ViewClipBottom;
  }
  // Corners beyond different sides do not reject, as the polygon may still cross the view.
  return left || right || above || below;
}

bool SpriteOffView(s32 left, s32 top, s32 right, s32 bottom) {
  return left > ViewClipRight || right < ViewClipLeft || top > ViewClipBottom ||
         bottom < ViewClipTop;
}

}  // namespace tarvex
