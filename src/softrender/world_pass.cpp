// The track objects of the world pass: sphere culling, the vertex transform
// (moving objects turned about their pivot), the emerald course's colour
// waves, the polygons with their facing test, lights and distance
// translucency, the splitting of near quads, and the sections' rings.
#include "softrender/world_pass.h"

#include <algorithm>

#include "assets/track.h"
#include "race/cameras/cameras.h"
#include "race/race_math.h"
#include "race/race_state.h"
#include "base/settings.h"
#include "base/tables.h"
#include "softrender/draw_list.h"
#include "softrender/world_pass_internal.h"

namespace tarvex {

using namespace world_pass;

namespace {

using Matrix3 = s64[3][3];

// a = b * c, each entry's sum shifted down by 12 bits.
void Multiply(const Matrix3& b, const Matrix3& c, Matrix3& a) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      a[i][j] = (b[i][0] * c[0][j] + b[i][1] * c[1][j] + b[i][2] * c[2][j]) >> 12;
    }
  }
}

// The rotation of a moving object, Ry(rotY) . Rz(rotZ) . Rx(rotX), built in
// stages from Rx.
void ObjectRotation(const TrackObject& o, Matrix3& rot) {
  const s64 sX = TableSinDivided(o.rotX, 4), cX = TableCosDivided(o.rotX, 4);
  const s64 sY = TableSinDivided(o.rotY, 4), cY = TableCosDivided(o.rotY, 4);
  const s64 sZ = TableSinDivided(o.rotZ, 4), cZ = TableCosDivided(o.rotZ, 4);
  const Matrix3 rx = {{4096, 0, 0}, {0, cX, -sX}, {0, sX, cX}};
  const Matrix3 rz = {{cZ, -sZ, 0}, {sZ, cZ, 0}, {0, 0, 4096}};
  const Matrix3 ry = {{cY, 0, sY}, {0, 4096, 0}, {-sY, 0, cY}};
  Matrix3 zx;
  Multiply(rz, rx, zx);
  Multiply(ry, zx, rot);
}

// Camera coordinates and screen position of the object's vertices; a vertex
// at depth 0 or less keeps its old screen position.
void TransformVertices(const TrackObject& o, bool lit) {
  const bool moving = o.type == 2;
  const bool keepCamXY = !moving && GameSettings.Subdivide == 1;
  const bool waves = Course == COURSE_EMERALD && lit;
  Matrix3 rot{};
  if (moving) ObjectRotation(o, rot);
  TrackVertex* v = TrackVertices + o.firstVertex;
  for (u32 i = 0; i < o.vertexCount; ++i, ++v) {
    ViewSpacePoint c;
    if (moving) {
      const s64 x = v->x, y = v->y, z = v->z;
      c = VertexCameraSpace(o.pivotX + ((rot[0][0] * x + rot[0][1] * y + rot[0][2] * z) >> 12),
                            o.pivotY + ((rot[1][0] * x + rot[1][1] * y + rot[1][2] * z) >> 12),
                            o.pivotZ + ((rot[2][0] * x + rot[2][1] * y + rot[2][2] * z) >> 12));
    } else {
      c = VertexCameraSpace(v->x, v->y, v->z);
    }
    if (keepCamXY) {
      v->camX = c.x;
      v->camY = c.y;
    }
    v->camZ = c.z;
    if (c.z > 0) {
      v->sx = ProjectColumn(c.x, c.z);
      v->sy = ProjectRow(c.y, c.z);
      if (waves) {
        v->r = WaveLight(v->x, CyclePhase[0]);
        v->g = WaveLight(v->y, CyclePhase[1]);
        v->b = WaveLight(v->z, CyclePhase[2]);
      }
    }
  }
}

void SetCorner(DrawVertex& c, const TrackVertex& v, const PolygonUV& uv, bool lit) {
  c.x = v.sx;
  c.y = v.sy;
  c.u = uv.u;
  c.v = uv.v;
  if (lit) {
    c.r = FlashLight(v.r, 0);
    c.g = FlashLight(v.g, 1);
    c.b = FlashLight(v.b, 2);
  }
}

// One polygon of an object into the pool slot `out` (linked or left for the
// next record).
void EmitPolygon(const TrackObject& o, const TrackPolygon& p, s32 bias, bool lit, DrawPoly* out) {
  const TrackVertex* v[4] = {&TrackVertices[p.vertex[0]], &TrackVertices[p.vertex[1]],
                             &TrackVertices[p.vertex[2]], &TrackVertices[p.vertex[3]]};
  const bool quad = (p.flags & POLY_QUAD) != 0;
  const int corners = quad ? 4 : 3;
  s64 bucket;
  if (quad) {
    bucket = PolygonBucket(v[0]->camZ, v[2]->camZ, bias);
    if (!BucketDrawn(bucket)) return;
    if (GameSettings.Subdivide == 1 && bucket < 128 && o.type != 2) {
      PXL_SubdivideQuad(&p, v[0], v[1], v[2], v[3], out);
      return;
    }
    if (v[0]->camZ < 1 || v[1]->camZ < 1 || v[2]->camZ < 1 || v[3]->camZ < 1) return;
    for (int k = 0; k < 4; ++k) SetCorner(out->corner[k], *v[k], p.uv[k], lit);
    if (!PolygonFacesViewer(*out, p.flags)) return;
  } else {
    if (v[0]->camZ < 1 || v[1]->camZ < 1 || v[2]->camZ < 1) return;
    for (int k = 0; k < 3; ++k) SetCorner(out->corner[k], *v[k], p.uv[k], lit);
    if (!PolygonFacesViewer(*out, p.flags)) return;
    bucket = PolygonBucket(v[0]->camZ, v[2]->camZ, bias);
    if (!BucketDrawn(bucket)) return;
  }
  if (PolygonOffView(*out, corners)) return;
  const s32 b = static_cast<s32>(bucket);
  out->flags = static_cast<u16>(p.flags | (lit ? POLY_GOURAUD : 0) | DistanceLevel(b));
  out->tpage = p.page;
  LinkDrawPoly(b);
}

// One point of a split quad: camera depth and position, screen position,
// texture coordinates and lights.
struct SplitPoint {
  s32 camX, camY, camZ;
  s32 sx, sy;
  s32 u, v;
  s32 r, g, b;
};

s32 Half(s32 a, s32 b) { return static_cast<s32>((s64{a} + b) / 2); }

SplitPoint Midpoint(const SplitPoint& a, const SplitPoint& b) {
  SplitPoint m{Half(a.camX, b.camX), Half(a.camY, b.camY), Half(a.camZ, b.camZ), 0, 0,
               Half(a.u, b.u),       Half(a.v, b.v),       Half(a.r, b.r),       Half(a.g, b.g),
               Half(a.b, b.b)};
  if (m.camZ >= 1) {
    m.sx = ProjectColumn(m.camX, m.camZ);
    m.sy = ProjectRow(m.camY, m.camZ);
  }
  return m;
}

}  // namespace

DrawPoly* PXL_SubdivideQuad(const TrackPolygon* polygon, const TrackVertex* v0, const TrackVertex* v1,
                            const TrackVertex* v2, const TrackVertex* v3, DrawPoly* out) {
  if (Half(v0->camZ, v2->camZ) < 1) return out;
  const TrackVertex* v[4] = {v0, v1, v2, v3};
  SplitPoint corner[4];
  for (int k = 0; k < 4; ++k) {
    corner[k] = {v[k]->camX, v[k]->camY, v[k]->camZ, v[k]->sx, v[k]->sy,
                 polygon->uv[k].u, polygon->uv[k].v, v[k]->r, v[k]->g, v[k]->b};
  }
  const SplitPoint centre = Midpoint(corner[0], corner[2]);
  const SplitPoint m01 = Midpoint(corner[0], corner[1]), m12 = Midpoint(corner[1], corner[2]);
  const SplitPoint m23 = Midpoint(corner[2], corner[3]), m30 = Midpoint(corner[3], corner[0]);
  const SplitPoint* quarters[4][4] = {{&m01, &corner[1], &m12, &centre},
                                      {&m12, &corner[2], &m23, &centre},
                                      {&m23, &corner[3], &m30, &centre},
                                      {&m30, &corner[0], &m01, &centre}};
  const bool lit = GouraudFlag != 0;
  for (const auto& q : quarters) {
    if (out == nullptr) break;
    if (q[0]->camZ < 1 || q[1]->camZ < 1 || q[2]->camZ < 1) continue;
    for (int k = 0; k < 4; ++k) {
      DrawVertex& c = out->corner[k];
      c.x = q[k]->sx;
      c.y = q[k]->sy;
      c.u = q[k]->u;
      c.v = q[k]->v;
      if (lit) {
        c.r = FlashLight(q[k]->r, 0);
        c.g = FlashLight(q[k]->g, 1);
        c.b = FlashLight(q[k]->b, 2);
      }
    }
    if (!PolygonFacesViewer(*out, polygon->flags) || PolygonOffView(*out, 4)) continue;
    // The quarter's bucket is that of its two edge midpoints. The quad
    // itself passed the draw-distance test, so the quarters are not tested
    // again: one that lands past DrawDistance is linked and simply not
    // drawn. A bucket past the view's 1024 heads is still dropped.
    const s64 bucket = PolygonBucket(q[0]->camZ, q[2]->camZ, 32);
    if (bucket < 0 || bucket >= DrawBucketsPerView) continue;
    out->flags = static_cast<u16>((GouraudFlag & POLY_GOURAUD) | polygon->flags);
    out->tpage = polygon->page;
    LinkDrawPoly(static_cast<s32>(bucket));
    out = NextDrawPoly();
  }
  return out;
}

void PXL_DrawWorldObjects() {
  for (s32 i = 0; i < VisObjCount; ++i) {
    const TrackObject& o = VisObj[i];
    const bool section = o.type == 0;
    if (o.radius == -1) {
      if (!section) continue;
    } else {
      if (SphereCulled(o)) continue;
      const bool lit = GouraudFlag != 0 || o.type == 2;
      TransformVertices(o, lit);
      const s32 bias = o.type == 2 ? 28 : 32;
      for (u32 k = 0; k < o.polygonCount; ++k) {
        DrawPoly* out = NextDrawPoly();
        if (out == nullptr) return;
        EmitPolygon(o, TrackPolygons[o.firstPolygon + k], bias, lit, out);
      }
    }
    ForEachStandingRing(o, [](const TrackPoint& ring) { PXL_DrawWorldSprite(ring.x, ring.y, ring.z); });
  }
}

}  // namespace tarvex
