// The Direct3D pass over the course's track objects: the software pass's
// sphere cull and camera transform, moving objects turned about their pivot,
// the emerald course's colour waves, then each face on a ready page either
// packed straight into its page's bucket (wholly in front of the near plane,
// facing the camera and on the view) or handed to the near-plane cutters,
// and last the sections' rings.
#include "d3d/world_objects.h"

#include <algorithm>

#include "assets/level_state.h"
#include "assets/track.h"
#include "d3d/buckets.h"
#include "d3d/floor_square.h"
#include "d3d/near_clip.h"
#include "d3d/quad_append.h"
#include "d3d/sprites.h"
#include "d3d/tex_coords.h"
#include "d3d/texture_pages.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "race/cameras/cameras.h"
#include "race/race_math.h"
#include "race/race_state.h"
#include "scene/projection.h"
#include "scene/track_objects.h"
#include "base/tables.h"

namespace tarvex {
namespace {

using world_pass::SphereCulled;
using world_pass::VertexCameraSpace;
using world_pass::WaveLight;
using d3d_floor::Scaled;
using d3d_floor::Turn3;

// The turn of a moving object, Ry(rotY) . Rz(rotZ) . Rx(rotX), written out
// row by row with each product brought back to 4096 = 1.0 on its own, the
// inner pairs first. The z' row's middle entry takes its inner pair
// unnegated, so the turn is not quite the product of the three turns at
// either rounding.
void MakeObjectTurn(const TrackObject& o, Turn3& row) {
  const s64 sX = TableSinShifted(o.rotX, 2), cX = TableCosShifted(o.rotX, 2);
  const s64 sY = TableSinShifted(o.rotY, 2), cY = TableCosShifted(o.rotY, 2);
  const s64 sZ = TableSinShifted(o.rotZ, 2), cZ = TableCosShifted(o.rotZ, 2);
  row[0][0] = Scaled(cZ, cY);
  row[0][1] = Scaled(sX, sY) + Scaled(cY, Scaled(-cX, sZ));
  row[0][2] = Scaled(cX, sY) + Scaled(cY, Scaled(sZ, sX));
  row[1][0] = sZ;
  row[1][1] = Scaled(cZ, cX);
  row[1][2] = Scaled(-sX, cZ);
  row[2][0] = Scaled(-cZ, sY);
  row[2][1] = Scaled(sX, cY) + Scaled(sY, Scaled(sZ, cX));
  row[2][2] = Scaled(cX, cY) + Scaled(-sY, Scaled(sZ, sX));
}

// The range [first, first + count) of an array of `size` records, cut at
// its end.
u32 RangeEnd(u32 first, u32 count, u32 size) { return std::min(first + count, size); }

// Camera-space and screen positions of the object's vertices (a vertex at
// depth 0 or less keeps its old screen position: only the near-plane
// cutters use it, and they project it themselves), and on the emerald
// course the new colours of those in front of the eye.
void TransformVertices(const TrackObject& o) {
  const bool moving = o.type == 2;
  const bool waves = Course == COURSE_EMERALD;
  Turn3 turn{};
  if (moving) MakeObjectTurn(o, turn);
  const u32 end = RangeEnd(o.firstVertex, o.vertexCount, TrackVertexMax);
  for (u32 i = o.firstVertex; i < end; ++i) {
    TrackVertex& v = TrackVertices[i];
    ViewSpacePoint c;
    if (moving) {
      const s64 p[3] = {v.x, v.y, v.z};
      auto turned = [&](int r) { return (turn[r][0] * p[0] + turn[r][1] * p[1] + turn[r][2] * p[2]) >> 12; };
      c = VertexCameraSpace(o.pivotX + turned(0), o.pivotY + turned(1), o.pivotZ + turned(2));
    } else {
      c = VertexCameraSpace(v.x, v.y, v.z);
    }
    v.camX = c.x;
    v.camY = c.y;
    v.camZ = c.z;
    if (c.z > 0) {
      v.sx = ProjectColumn(c.x, c.z);
      v.sy = ProjectRow(c.y, c.z);
      if (waves) {
        v.r = WaveLight(v.x, CyclePhase[0]);
        v.g = WaveLight(v.y, CyclePhase[1]);
        v.b = WaveLight(v.z, CyclePhase[2]);
      }
    }
  }
}

// The texture coordinate of a 16.16 texel coordinate's whole texel; a
// texel outside the page is taken as its nearest edge texel.
float TexCoord(s32 texel) { return TexCoordTable[std::clamp(texel >> 16, 0, 255)]; }

void PackCorner(D3DTLVERTEX& out, const TrackVertex& v, const PolygonUV& uv) {
  const float z = static_cast<float>(v.camZ);
  out.sx = static_cast<float>(v.sx);
  out.sy = static_cast<float>(v.sy);
  out.sz = z / FarClipZf;
  out.rhw = 1.0f / z;
  out.color = D3D_PackColour(v.r, v.g, v.b, D3D_DepthFadeAlpha(out.sz, 255));
  out.tu = TexCoord(uv.u);
  out.tv = TexCoord(uv.v);
}

// One face of an object: dropped when its page is not ready or a corner lies
// beyond the far clip, cut at the near plane when some corners lie behind
// it, else tested for facing and the view and packed into its page's bucket.
void DrawFace(TrackPolygon& p) {
  if (!d3d_quads::PageReady(p.page)) return;
  for (u16 index : p.vertex) {
    if (index >= TrackVertexMax) return;
  }
  TrackVertex* v[4] = {&TrackVertices[p.vertex[0]], &TrackVertices[p.vertex[1]], &TrackVertices[p.vertex[2]],
                       &TrackVertices[p.vertex[3]]};
  const bool quad = (p.flags & POLY_QUAD) != 0;
  const int corners = quad ? 4 : 3;
  int behind = 0;
  for (int k = 0; k < corners; ++k) {
    if (v[k]->camZ > FarClipZ) return;
    if (v[k]->camZ < 1) ++behind;
  }
  if (behind == corners) return;
  if (behind > 0) {
    if (quad) {
      D3D_AddQuadClipped(&p, v[0], v[1], v[2], v[3]);
    } else {
      D3D_AddTriangleClipped(&p, v[0], v[1], v[2]);
    }
    return;
  }
  DrawPoly screen{};
  for (int k = 0; k < corners; ++k) {
    screen.corner[k].x = v[k]->sx;
    screen.corner[k].y = v[k]->sy;
  }
  if (!PolygonFaces(screen, p.flags, MirrorMode == 1) || PolygonOffView(screen, corners)) return;
  D3DTLVERTEX* out = quad ? D3D_AppendQuad(p.page) : D3D_AppendTriangle(p.page);
  if (out == nullptr) return;
  for (int k = 0; k < corners; ++k) PackCorner(out[k], *v[k], p.uv[k]);
}

}  // namespace

void D3D_DrawWorldObjects() {
  const s32 count = std::clamp<s32>(VisObjCount, 0, VisObjMax);
  for (s32 i = 0; i < count; ++i) {
    const TrackObject& o = VisObj[i];
    const bool section = o.type == 0;
    if (o.radius == -1) {
      // A hidden section still shows its rings.
      if (!section) continue;
    } else {
      if (SphereCulled(o)) continue;
      ++ObjectsDrawnCount;
      TransformVertices(o);
      const u32 end = RangeEnd(o.firstPolygon, o.polygonCount, TrackPolygonMax);
      for (u32 k = o.firstPolygon; k < end; ++k) DrawFace(TrackPolygons[k]);
    }
    world_pass::ForEachStandingRing(o, [](const TrackPoint& ring) { D3D_DrawWorldSprite(ring.x, ring.y, ring.z); });
  }
}

}  // namespace tarvex
