#include "softrender/emblem.h"

#include <algorithm>
#include <cstdlib>

#include "assets/level_start.h"
#include "assets/texture_pages.h"
#include "display/framework.h"
#include "race/cameras/cameras.h"
#include "race/race_math.h"
#include "shell/tables.h"
#include "softrender/draw_list.h"

namespace tarvex {

s32 EmblemColours[EmblemRow0Vertices][3];
s32 EmblemColoursD3D[EmblemRow0Vertices][3];

void SetEmblemColours(s32 r1, s32 g1, s32 b1, s32 r2, s32 g2, s32 b2) {
  const EmblemRow& row = EmblemRows[0];
  const s32 face[3] = {r1, g1, b1}, rim[3] = {r2, g2, b2};
  const bool software = RenderMode == RENDER_SOFT;
  for (s32 i = 0; i < row.vertexCount && i < EmblemRow0Vertices; ++i) {
    // A vertex facing sideways belongs to the rim.
    const s32* c = std::abs(row.vertices[i].nz) <= 4000 ? rim : face;
    for (int k = 0; k < 3; ++k) {
      if (software) {
        EmblemColours[i][k] = c[k] * 8192 + 4096;
      } else {
        EmblemColoursD3D[i][k] = c[k] * 128 / 256 + 128;
      }
    }
  }
}

namespace {

s32 Mul(s32 a, s32 b) { return static_cast<s32>((s64{a} * b) >> 12); }

// The model axes in camera space: axis[0] where the model's x axis goes,
// axis[1] its y, axis[2] its z. Column c of these rows gives camera x, y or
// depth of a model point.
struct EmblemTurn {
  s32 axis[3][3];
  s32 Apply(const s32 (&p)[3], int column) const {
    return static_cast<s32>((s64{p[0]} * axis[0][column] + s64{p[1]} * axis[1][column] +
                             s64{p[2]} * axis[2][column]) /
                            4096);
  }
};

EmblemTurn MakeTurn(s32 angleA, s32 angleB, s32 angleC) {
  const s32 sA = TableSinShifted(angleA, 2), cA = TableCosShifted(angleA, 2);
  const s32 sB = TableSinShifted(angleB, 2), cB = TableCosShifted(angleB, 2);
  const s32 sC = TableSinShifted(angleC, 2), cC = TableCosShifted(angleC, 2);
  EmblemTurn t{};
  t.axis[0][0] = Mul(cB, cC);
  t.axis[0][1] = Mul(Mul(cA, cB), sC) + Mul(sA, sB);
  t.axis[0][2] = Mul(Mul(sA, cB), sC) - Mul(cA, sB);
  t.axis[1][0] = -sC;
  t.axis[1][1] = Mul(cA, cC);
  t.axis[1][2] = Mul(sA, cC);
  t.axis[2][0] = Mul(sB, cC);
  t.axis[2][1] = Mul(Mul(cA, sB), sC) - Mul(sA, cB);
  t.axis[2][2] = Mul(Mul(sA, sB), sC) + Mul(cA, cB);
  return t;
}

// What one call works out for a vertex.
struct ProjectedVertex {
  s32 depth;
  s32 sx, sy;
  s32 u, v;         // environment-map texel, 16.16
  bool mapped;      // u and v hold this call's values
};

// The environment-map texel of a turned normal: the centre of the map (64,
// 64) for a normal facing the viewer, moving out as the normal turns away.
void MapVertex(const EmblemVertex& in, const EmblemTurn& turn, ProjectedVertex& out) {
  const s32 n[3] = {in.nx, in.ny, in.nz};
  const s64 nx = turn.Apply(n, 0), ny = turn.Apply(n, 1), nz = turn.Apply(n, 2);
  const s64 k = std::max<s64>(4096 - 0x800000 / (2 * nz + 10448), 0);
  const s64 m = IntSqrt(nx * nx + ny * ny) + 1;
  out.u = static_cast<s32>(std::clamp<s64>(k * ((nx * 4096) / m) / 4 + 0x400000, 0, 0x7FFFFF));
  out.v = static_cast<s32>(std::clamp<s64>(k * ((ny * 4096) / m) / 4 + 0x400000, 0, 0x7FFFFF));
  out.mapped = true;
}

// The overlay projection for the length of one drawing: the screen centre
// and the game view's scales, the current view's put back afterwards.
class OverlayProjection {
 public:
  OverlayProjection()
      : centreX_(ViewCentreX),
        centreY_(ViewCentreY),
        radiusScale_(ViewRadiusScale),
        scaleX_(ViewScaleX),
        scaleY_(ViewScaleY) {
    ViewCentreX = ScreenCentreX;
    ViewCentreY = ScreenCentreY;
    ViewRadiusScale = GameViewScaleX;
    ViewScaleX = GameViewScaleX;
    ViewScaleY = GameViewScaleY;
  }
  ~OverlayProjection() {
    ViewCentreX = centreX_;
    ViewCentreY = centreY_;
    ViewRadiusScale = radiusScale_;
    ViewScaleX = scaleX_;
    ViewScaleY = scaleY_;
  }
  OverlayProjection(const OverlayProjection&) = delete;
  OverlayProjection& operator=(const OverlayProjection&) = delete;

 private:
  s32 centreX_, centreY_, radiusScale_, scaleX_, scaleY_;
};

}  // namespace

void PXL_DrawEmblem(s32 x, s32 y, s32 z, s32 angleA, s32 angleB, s32 angleC, s32 row, s32 bias) {
  // Only the two built-in rows exist.
  if (row < 0 || row >= EmblemRowCount) return;
  const EmblemRow& mesh = EmblemRows[row];
  const OverlayProjection overlay;
  const EmblemTurn turn = MakeTurn(angleA, angleB, angleC);

  // Row 0 is the larger of the two.
  ProjectedVertex projected[EmblemRow0Vertices];
  for (s32 i = 0; i < mesh.vertexCount; ++i) {
    const EmblemVertex& in = mesh.vertices[i];
    const s32 p[3] = {in.x / 8, -in.y / 8, in.z / 8};
    ProjectedVertex& out = projected[i];
    const s32 cx = x + turn.Apply(p, 0), cy = y + turn.Apply(p, 1);
    out.depth = z + turn.Apply(p, 2);
    if (out.depth > 0) {
      out.sx = ProjectColumn(cx, out.depth);
      out.sy = ProjectRow(cy, out.depth);
    }
    out.mapped = false;
  }

  const bool lit = row == 0;
  const u8 page = static_cast<u8>(TPageRole[TPSLOT_EMBLEM]);
  for (s32 t = 0; t < mesh.triangleCount; ++t) {
    DrawPoly* poly = NextDrawPoly();
    if (poly == nullptr) break;
    const s32* v = mesh.triangles[t].v;
    ProjectedVertex* c[3] = {&projected[v[0]], &projected[v[1]], &projected[v[2]]};
    if (c[0]->depth <= 0 || c[1]->depth <= 0 || c[2]->depth <= 0) continue;
    // Facing the viewer: a triangle seen edge-on is dropped too.
    const s64 facing = (s64{c[0]->sy} - c[1]->sy) * (s64{c[2]->sx} - c[1]->sx) -
                       (s64{c[2]->sy} - c[1]->sy) * (s64{c[0]->sx} - c[1]->sx);
    if (facing <= 0) continue;
    for (int k = 0; k < 3; ++k) {
      poly->corner[k].x = c[k]->sx;
      poly->corner[k].y = c[k]->sy;
    }
    if (PolygonOffView(*poly, 3)) continue;
    s32 bucket = PolygonBucket(c[0]->depth, c[2]->depth, bias);
    if (bucket > DrawDistance) continue;
    if (bucket < 0) bucket = 0;
    for (int k = 0; k < 3; ++k) {
      if (!c[k]->mapped) MapVertex(mesh.vertices[v[k]], turn, *c[k]);
      DrawVertex& corner = poly->corner[k];
      corner.u = c[k]->u;
      corner.v = c[k]->v;
      if (lit) {
        corner.r = EmblemColours[v[k]][0];
        corner.g = EmblemColours[v[k]][1];
        corner.b = EmblemColours[v[k]][2];
      }
    }
    poly->flags = lit ? POLY_GOURAUD : 0;
    poly->tpage = page;
    LinkDrawPoly(bucket);
  }
}

}  // namespace tarvex
