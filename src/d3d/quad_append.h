// Appending one four-cornered face (a sprite, a rectangle, an overlay quad)
// to a page's draw bucket: two triangles sharing the diagonal from corner 0
// to corner 2.
#pragma once

#include "d3d/buckets.h"
#include "d3d/texture_pages.h"
#include "display/framework.h"
#include "platform/types.h"

namespace tarvex::d3d_quads {

// A page number that has a bucket.
inline bool BucketPage(s32 page) { return page >= 0 && page < D3DBucketCount; }

// A page with a bucket whose texture is loaded and ready to draw from.
inline bool PageReady(s32 page) { return BucketPage(page) && d3dappi.TextureStatus[page] == D3DTEXTURE_STATUS_READY; }

// Appends the quad to bucket `page` by the buckets' own rule (a bucket
// holding more than 493 vertices is drawn first), or, with `checkFull` off,
// flushing only when the four corners would not fit at all. A bucket the
// flush did not empty leaves the quad undrawn rather than writing past its
// arrays.
inline void AppendQuad(s32 page, const D3DTLVERTEX (&corner)[4], bool checkFull = true) {
  if (checkFull) {
    D3DTLVERTEX* out = D3D_AppendQuad(page);
    if (out != nullptr) {
      for (int k = 0; k < 4; ++k) out[k] = corner[k];
    }
    return;
  }
  if (!BucketPage(page)) return;
  if (VerticeCount[page] > D3DBucketVertexMax - 4 || IndexCount[page] > D3DBucketIndexMax - 6) {
    D3D_FlushTPageBucket(page);
  }
  if (VerticeCount[page] > D3DBucketVertexMax - 4 || IndexCount[page] > D3DBucketIndexMax - 6) return;
  const s32 base = VerticeCount[page];
  u16* const index = &Index[page][IndexCount[page]];
  constexpr u16 kPattern[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) index[i] = static_cast<u16>(base + kPattern[i]);
  IndexCount[page] += 6;
  for (int k = 0; k < 4; ++k) Vertice[page][base + k] = corner[k];
  VerticeCount[page] += 4;
}

}  // namespace tarvex::d3d_quads
