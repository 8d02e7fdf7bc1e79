// The Direct3D emblem: the same turned and projected rows as the software
// drawer, appended as triangles to the emblem page's bucket with the page's
// environment map and, for row 0, the Direct3D vertex colours.
#include "d3d/emblem.h"

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "d3d/buckets.h"
#include "d3d/quad_append.h"
#include "d3d/tex_coords.h"
#include "d3d/texture_pages.h"
#include "display/framework.h"
#include "scene/emblem.h"
#include "scene/emblem_projection.h"
#include "scene/projection.h"

namespace tarvex {

using namespace emblem;

namespace {

// Row 1 is drawn white-grey and opaque.
constexpr D3DCOLOR kPlainColour = 0xFFE0E0E0u;

D3DCOLOR Row0Colour(s32 vertex) {
  const s32* c = EmblemColoursD3D[vertex];
  return 0xFF000000u | static_cast<u32>(c[0]) << 16 | static_cast<u32>(c[1]) << 8 | static_cast<u32>(c[2]);
}

}  // namespace

void D3D_DrawEmblem(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ, s32 row, s32 bias) {
  const s32 page = TPageRole[TPSLOT_EMBLEM];
  if (!d3d_quads::PageReady(page)) return;
  // Only the two built-in rows exist.
  if (row < 0 || row >= EmblemRowCount) return;
  const EmblemRow& mesh = EmblemRows[row];
  const OverlayProjection overlay;
  const EmblemTurn turn = MakeTurn(angleX, angleY, angleZ);

  // Row 0 is the larger of the two.
  ProjectedVertex projected[EmblemRow0Vertices];
  ProjectRow(mesh, x, y, z, turn, projected);

  const float depthScale = static_cast<float>(bias) + FarClipZf;
  DrawPoly scratch{};
  for (s32 t = 0; t < mesh.triangleCount; ++t) {
    const s32* v = mesh.triangles[t].v;
    ProjectedVertex* c[3] = {&projected[v[0]], &projected[v[1]], &projected[v[2]]};
    // A corner with no projection (at or behind the eye) has no screen
    // position to draw at, whatever the bias.
    bool inFront = true;
    for (const ProjectedVertex* corner : c) inFront = inFront && corner->depth > 0 && corner->depth + bias > 0;
    if (!inFront) continue;
    // Facing the viewer or seen edge-on.
    if (FacingArea(*c[0], *c[1], *c[2]) < 0) continue;
    for (int k = 0; k < 3; ++k) {
      scratch.corner[k].x = c[k]->sx;
      scratch.corner[k].y = c[k]->sy;
    }
    if (PolygonOffView(scratch, 3)) continue;
    D3DTLVERTEX* out = D3D_AppendTriangle(page);
    if (out == nullptr) return;
    for (int k = 0; k < 3; ++k) {
      if (!c[k]->mapped) MapVertex(mesh.vertices[v[k]], turn, *c[k]);
      const s32 depth = c[k]->depth + bias;
      D3DTLVERTEX& o = out[k];
      o.sx = static_cast<float>(c[k]->sx);
      o.sy = static_cast<float>(c[k]->sy);
      o.sz = static_cast<float>(depth) / depthScale;
      o.rhw = 1.0f / static_cast<float>(depth);
      o.color = row == 0 ? Row0Colour(v[k]) : kPlainColour;
      o.specular = 0;
      o.tu = TexCoordTable[c[k]->u >> 16];
      o.tv = TexCoordTable[c[k]->v >> 16];
    }
  }
}

}  // namespace tarvex
