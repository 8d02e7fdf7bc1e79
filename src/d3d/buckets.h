// The per-page draw buckets of transformed-and-lit vertices, their flush to
// the device, and the brackets of a Direct3D scene.
#pragma once

#include "d3d/tl_vertex.h"

namespace tarvex {

// One bucket per texture page.
inline constexpr int D3DBucketCount = 52;
inline constexpr int D3DBucketVertexMax = 500;
inline constexpr int D3DBucketIndexMax = 1000;

// Bucket p: the vertices of faces textured from page p, in append order, and
// their triangle-list indices (0 is the bucket's first vertex).
extern D3DTLVERTEX Vertice[D3DBucketCount][D3DBucketVertexMax];
extern u16 Index[D3DBucketCount][D3DBucketIndexMax];
// Vertices and indices in use in each bucket; 0 between scenes.
extern s32 VerticeCount[D3DBucketCount];
extern s32 IndexCount[D3DBucketCount];

// Opens a scene with the standard render states; always 1.
s32 D3D_BeginFrame();
// Flushes buckets 0-51 in page order and closes the scene; always 1.
s32 D3D_EndFrame();
// Draws one page's bucket in one indexed call and empties it; always 1.
s32 D3D_FlushTPageBucket(s32 page);

}  // namespace tarvex
