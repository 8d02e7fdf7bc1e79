// Track objects at a camera-space place: the vertices turned and projected
// without the course's camera, the polygons with the unmirrored facing test
// and the caller's bias, lit by the vertex colours or unlit.
#include "softrender/models_at_place.h"

#include <algorithm>

#include "assets/track.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "softrender/draw_list.h"
#include "softrender/place_rotation.h"
#include "softrender/world_pass_internal.h"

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

// The model coordinates of a vertex: as stored for a moving object, relative
// to the pivot for an object in world space, relative to the object's
// position for a section; then shrunk by the divisor.
ViewSpacePoint ModelPoint(const TrackObject& o, const TrackVertex& v, s32 divisor) {
  s64 x = v.x, y = v.y, z = v.z;
  if (o.type == 1) {
    x -= o.pivotX, y -= o.pivotY, z -= o.pivotZ;
  } else if (o.type == 0) {
    x -= o.x, y -= o.y, z -= o.z;
  }
  return {Shrink(static_cast<s32>(x), divisor), Shrink(static_cast<s32>(y), divisor),
          Shrink(static_cast<s32>(z), divisor)};
}

void DrawAtPlace(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ, const TrackObject* object,
                 s32 bias, s32 flags, s32 divisor, bool lit) {
  if (object == nullptr) return;
  const TrackObject& o = *object;
  PlaceObjectVertices(o, x, y, z, MakePlaceRotation(angleX, angleY, angleZ), divisor, lit && Course == 5);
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

void PlaceObjectVertices(const TrackObject& o, s32 x, s32 y, s32 z, const PlaceRotation& rotation, s32 divisor,
                         bool waves) {
  if (TrackVertices == nullptr) return;
  // A range read from the course file stops at the end of the vertex array.
  const s32 end = std::min<s32>(s32{o.firstVertex} + o.vertexCount, TrackVertexMax);
  for (s32 i = o.firstVertex; i < end; ++i) {
    TrackVertex* v = &TrackVertices[i];
    const ViewSpacePoint m = ModelPoint(o, *v, divisor);
    const ViewSpacePoint t = Turn(rotation, m.x, m.y, m.z);
    const s32 cx = static_cast<s32>(s64{x} + t.x), cy = static_cast<s32>(s64{y} + t.y);
    v->camZ = static_cast<s32>(s64{z} + t.z);
    if (v->camZ <= 0) continue;
    v->sx = ProjectColumn(cx, v->camZ);
    v->sy = ProjectRow(cy, v->camZ);
    if (waves) {
      v->r = world_pass::WaveLight(v->x, CyclePhase[0]);
      v->g = world_pass::WaveLight(v->y, CyclePhase[1]);
      v->b = world_pass::WaveLight(v->z, CyclePhase[2]);
    }
  }
}

void PXL_DrawModelAt(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ, TrackObject* object,
                     s32 bias, s32 flags, s32 divisor) {
  DrawAtPlace(x, y, z, angleX, angleY, angleZ, object, bias, flags, divisor, true);
}

void PXL_DrawModelAtAlt(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ,
                        TrackObject* object, s32 bias, s32 flags, s32 divisor) {
  DrawAtPlace(x, y, z, angleX, angleY, angleZ, object, bias, flags, divisor, false);
}

}  // namespace tarvex
