// Faces that reach behind the camera: cut at the near plane z = 1 and the
// visible part appended to the page's bucket as triangles.
#pragma once

#include "d3d/tl_vertex.h"
#include "platform/types.h"

namespace tarvex {

struct TrackPolygon;
struct TrackVertex;

// A face corner on its way to the near-plane cut.
struct ClipCorner {
  s32 sx, sy;   // projected screen position (meaningful only at camera z >= 1)
  s32 r, g, b;  // colour, 13 fraction bits, with the lightning tint added
  s32 u, v;     // the polygon's 16.16 texel pair for this corner
  s32 x, y, z;  // camera space: x right, y up, z depth (world units)
};

// A quad with one to three corners at camera z below 1.
void D3D_AddQuadClipped(TrackPolygon* polygon, TrackVertex* corner0, TrackVertex* corner1,
                        TrackVertex* corner2, TrackVertex* corner3);
// A triangle with one or two corners at camera z below 1.
void D3D_AddTriangleClipped(TrackPolygon* polygon, TrackVertex* corner0, TrackVertex* corner1,
                            TrackVertex* corner2);

// The finished vertex where the edge from `behind` (z < 1) to `front`
// (z >= 1) crosses z = 1, projected through the current view, with the
// texel coordinates and colour interpolated and alpha `alpha`.
void D3D_ClipEdgeNearZ(const ClipCorner* behind, const ClipCorner* front, D3DTLVERTEX* out, u32 alpha);

// Flags of D3D_AddTriangleMixed: corner a, b or c is a finished D3DTLVERTEX
// (copied as it is); a clear bit means a ClipCorner still to be converted.
inline constexpr u32 MIXED_A_DONE = 1;
inline constexpr u32 MIXED_B_DONE = 2;
inline constexpr u32 MIXED_C_DONE = 4;

// Appends the triangle a-b-c to bucket `page`; converted corners get alpha
// `alpha` through the depth fade.
void D3D_AddTriangleMixed(const void* a, const void* b, const void* c, u32 flags, s32 page, u32 alpha);

}  // namespace tarvex
