// Track objects at a camera-space place: the vertices turned and projected
// without the course's camera, the polygons with the unmirrored facing test
// and the caller's bias, lit by the vertex colours or unlit.
#include "softrender/models_at_place.h"

#include <algorithm>

#include "assets/level_state.h"
#include "assets/track.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "scene/place_rotation.h"
#include "softrender/draw_list.h"

namespace tarvex {

namespace {

// The facing test of the screens' models: always the sign of an unmirrored
// camera, whatever MirrorMode holds.
bool FacesUnmirrored(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c) {
  return (s64(a.y) - b.y) * (s64(c.x) - b.x) - (s64(c.y) - b.y) * (s64(a.x) - b.x) >= 0;
}

bool PolygonFacesUnmirrored(const DrawPoly& poly, u16 flags) {
  if (flags & TRACKPOLY_TWOSIDED) return true;
  const DrawVertex* c = poly.corner;
  if (FacesUnmirrored(c[0], c[1], c[2])) return true;
  return (flags & TRACKPOLY_EITHERHALF) && (flags & POLY_QUAD) && FacesUnmirrored(c[0], c[2], c[3]);
}

void DrawAtPlace(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ, const TrackObject* object,
                 s32 bias, s32 flags, s32 divisor, bool lit) {
  if (object == nullptr) return;
  const TrackObject& o = *object;
  PlaceObjectVertices(o, x, y, z, MakePlaceRotation(angleX, angleY, angleZ), divisor, lit && Course == COURSE_EMERALD);
  for (u32 k = 0; k < o.polygonCount; ++k) {
    DrawPoly* out = NextDrawPoly();
    if (out == nullptr) return;
    const TrackPolygon& p = TrackPolygons[o.firstPolygon + k];
    const TrackVertex* v[4] = {&TrackVertices[p.vertex[0]], &TrackVertices[p.vertex[1]],
                               &TrackVertices[p.vertex[2]], &TrackVertices[p.vertex[3]]};
    if (v[0]->camZ <= 0 || v[1]->camZ <= 0 || v[2]->camZ <= 0) continue;
    const bool quad = (p.flags & POLY_QUAD) != 0;
    if (quad && v[3]->camZ <= 0) continue;
    const int corners = quad ? 4 : 3;
    for (int c = 0; c < corners; ++c) {
      DrawVertex& d = out->corner[c];
      d.x = v[c]->sx;
      d.y = v[c]->sy;
      d.u = p.uv[c].u;
      d.v = p.uv[c].v;
      if (lit) {
        d.r = v[c]->r;
        d.g = v[c]->g;
        d.b = v[c]->b;
      }
    }
    if (!PolygonFacesUnmirrored(*out, p.flags)) continue;
    // The draw distance is tested on the bucket itself; a record nearer than
    // bucket 0 is drawn in bucket 0, after everything else.
    const s64 bucket = PolygonBucket(v[0]->camZ, v[2]->camZ, bias);
    if (bucket > DrawDistance) continue;
    if (PolygonOffView(*out, corners)) continue;
    out->flags = static_cast<u16>(p.flags | flags | (lit ? POLY_GOURAUD : 0));
    out->tpage = p.page;
    LinkDrawPoly(static_cast<s32>(std::max<s64>(bucket, 0)));
  }
}

}  // namespace

void PXL_DrawModelAt(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ, TrackObject* object,
                     s32 bias, s32 flags, s32 divisor) {
  DrawAtPlace(x, y, z, angleX, angleY, angleZ, object, bias, flags, divisor, true);
}

void PXL_DrawModelAtAlt(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ,
                        TrackObject* object, s32 bias, s32 flags, s32 divisor) {
  DrawAtPlace(x, y, z, angleX, angleY, angleZ, object, bias, flags, divisor, false);
}

}  // namespace tarvex
