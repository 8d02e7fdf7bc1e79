// The software emblem drawer: the row's triangles from the projection both
// renderers share, facing, rejected off the view and past the draw distance,
// mapped from the environment page and gouraud-lit in row 0.
#include "softrender/emblem.h"

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "scene/emblem_projection.h"
#include "softrender/draw_list.h"

namespace tarvex {

using namespace emblem;

void PXL_DrawEmblem(s32 x, s32 y, s32 z, s32 angleA, s32 angleB, s32 angleC, s32 row, s32 bias) {
  // Only the two built-in rows exist.
  if (row < 0 || row >= EmblemRowCount) return;
  const EmblemRow& mesh = EmblemRows[row];
  const OverlayProjection overlay;
  const EmblemTurn turn = MakeTurn(angleA, angleB, angleC);

  // Row 0 is the larger of the two.
  ProjectedVertex projected[EmblemRow0Vertices];
  emblem::ProjectRow(mesh, x, y, z, turn, projected);

  const bool lit = row == 0;
  const u8 page = static_cast<u8>(TPageRole[TPSLOT_EMBLEM]);
  for (s32 t = 0; t < mesh.triangleCount; ++t) {
    DrawPoly* poly = NextDrawPoly();
    if (poly == nullptr) break;
    const s32* v = mesh.triangles[t].v;
    ProjectedVertex* c[3] = {&projected[v[0]], &projected[v[1]], &projected[v[2]]};
    if (c[0]->depth <= 0 || c[1]->depth <= 0 || c[2]->depth <= 0) continue;
    // Facing the viewer: a triangle seen edge-on is dropped too.
    if (FacingArea(*c[0], *c[1], *c[2]) <= 0) continue;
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
