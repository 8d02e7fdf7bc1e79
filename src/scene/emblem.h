// The emblem: a small built-in badge of two meshes with a shiny,
// environment-mapped look, turning over the scene in the attract demo and
// the replay and on the title and results screens. Its meshes and vertex
// colours, which both renderers' drawers read.
#pragma once

#include "platform/types.h"

namespace tarvex {

// One vertex of an emblem mesh: its position in eighths of the overlay
// projection's units (x right, y down, z away from the viewer) and its unit
// normal in the same axes (4096 = 1.0).
struct EmblemVertex {
  s32 x, y, z;
  s32 nx, ny, nz;
};

// Three vertex numbers into its mesh's vertex list.
struct EmblemTriangle {
  s32 v[3];
};

// One mesh (a row of EmblemRows).
struct EmblemRow {
  const EmblemTriangle* triangles;
  s32 triangleCount;
  const EmblemVertex* vertices;
  s32 vertexCount;
};

// Row 0, the coloured badge: a coin with a rounded rim and a four-pointed
// star raised on its face, 198 triangles over 188 vertices. Row 1, the plain
// chrome one: a ring round a pentagonal frame, 190 triangles over 110.
inline constexpr int EmblemRowCount = 2;
inline constexpr int EmblemRow0Vertices = 188;
inline constexpr int EmblemRow0Triangles = 198;
inline constexpr int EmblemRow1Vertices = 110;
inline constexpr int EmblemRow1Triangles = 190;
extern const EmblemRow EmblemRows[EmblemRowCount];

// The vertex colours of row 0: in the software light format (channel x 8192
// + 4096) and in the Direct3D one (channel x 128 / 256 + 128), each written
// only while its renderer is the active one.
extern s32 EmblemColours[EmblemRow0Vertices][3];
extern s32 EmblemColoursD3D[EmblemRow0Vertices][3];

// Colours row 0 for the active renderer: the vertices facing sideways (the
// rim, |nz| <= 4000) take (r2, g2, b2), the front and back faces (r1, g1, b1).
void SetEmblemColours(s32 r1, s32 g1, s32 b1, s32 r2, s32 g2, s32 b2);

}  // namespace tarvex
