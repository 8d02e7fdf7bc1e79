#include "d3d/buckets.h"

#include "shell/unbuilt.h"

namespace tarvex {

D3DTLVERTEX Vertice[D3DBucketCount][D3DBucketVertexMax];
u16 Index[D3DBucketCount][D3DBucketIndexMax];
s32 VerticeCount[D3DBucketCount];
s32 IndexCount[D3DBucketCount];

s32 D3D_BeginFrame() { return UnbuiltResult("D3D_BeginFrame", 1); }
s32 D3D_EndFrame() { return UnbuiltResult("D3D_EndFrame", 1); }

s32 D3D_FlushTPageBucket(s32 page) {
  Unbuilt("D3D_FlushTPageBucket", {page});
  return 1;
}

}  // namespace tarvex
