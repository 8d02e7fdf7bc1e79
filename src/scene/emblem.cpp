// The emblem's vertex colours for either renderer, and the turn, projection
// and environment-map texels both emblem drawers work out per call.
#include "scene/emblem.h"

#include <algorithm>
#include <cstdlib>

#include "display/framework.h"
#include "race/cameras/cameras.h"
#include "race/race_math.h"
#include "base/tables.h"
#include "scene/emblem_projection.h"
#include "scene/projection.h"

namespace tarvex {

s32 EmblemColours[EmblemRow0Vertices][3];
s32 EmblemColoursD3D[EmblemRow0Vertices][3];

// Fills only the active renderer's table, so after a change of renderer the other one keeps its
// old colours until the next call.
void SetEmblemColours(s32 r1, s32 g1, s32 b1, s32 r2, s32 g2, s32 b2) {
  const EmblemRow& row = EmblemRows[0];
  const s32 face[3] = {r1, g1, b1}, rim[3] = {r2, g2, b2};
  const bool software = UsesSoftwareRenderer();
  for (s32 i = 0; i < row.vertexCount && i < EmblemRow0Vertices; ++i) {
    // A vertex facing sideways belongs to the rim.
    const s32* c = std::abs(row.vertices[i].nz) <= 4000 ? rim : face;
    for (int k = 0; k < 3; ++k) {
      if (software) {
        EmblemColours[i][k] = c[k] * 8192 + 4096;
      } else {
        // For channels of 0-255 this spans 128 to 255: 0 gives 128, and 255 gives 127 + 128.
        EmblemColoursD3D[i][k] = c[k] * 128 / 256 + 128;
      }
    }
  }
}

namespace emblem {
namespace {

// The 64-bit product is shifted, which rounds down: -1 times 1 gives -1, not 0.
s32 Mul(s32 a, s32 b) { return static_cast<s32>((s64{a} * b) >> 12); }

}  // namespace

// A model point turns about y by angleB first, then about z by angleC, then about x by angleA.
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

void ProjectRow(const EmblemRow& mesh, s32 x, s32 y, s32 z, const EmblemTurn& turn, ProjectedVertex* out) {
  for (s32 i = 0; i < mesh.vertexCount; ++i) {
    const EmblemVertex& in = mesh.vertices[i];
    // Mesh y points down and camera y up, hence the sign: in.y = 80 becomes -10.
    const s32 p[3] = {in.x / 8, -in.y / 8, in.z / 8};
    ProjectedVertex& o = out[i];
    const s32 cx = x + turn.Apply(p, 0), cy = y + turn.Apply(p, 1);
    o.depth = z + turn.Apply(p, 2);
    // At or behind the eye the division is skipped, and sx and sy keep what out held.
    if (o.depth > 0) {
      o.sx = tarvex::ProjectColumn(cx, o.depth);
      o.sy = tarvex::ProjectRow(cy, o.depth);
    }
    o.mapped = false;
  }
}

void MapVertex(const EmblemVertex& in, const EmblemTurn& turn, ProjectedVertex& out) {
  const s32 n[3] = {in.nx, in.ny, in.nz};
  const s64 nx = turn.Apply(n, 0), ny = turn.Apply(n, 1), nz = turn.Apply(n, 2);
  // A unit normal straight at the viewer (nz = -4096) still leaves a divisor of 2256; k is 378
  // there and 3294 at nz = 0.
  const s64 k = std::max<s64>(4096 - 0x800000 / (2 * nz + 10448), 0);
  // The added 1 avoids a division by zero when nx and ny are both 0.
  const s64 m = IntSqrt(nx * nx + ny * ny) + 1;
  // With nx = 4096 and ny = nz = 0 the sum is 7566536, about texel 115; the clamp keeps texels
  // within 0-127.
  out.u = static_cast<s32>(std::clamp<s64>(k * ((nx * 4096) / m) / 4 + 0x400000, 0, 0x7FFFFF));
  out.v = static_cast<s32>(std::clamp<s64>(k * ((ny * 4096) / m) / 4 + 0x400000, 0, 0x7FFFFF));
  out.mapped = true;
}

}  // namespace emblem

}  // namespace tarvex
