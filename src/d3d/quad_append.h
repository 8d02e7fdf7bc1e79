// Appending one four-cornered face (a sprite, a rectangle, an overlay quad)
// to a page's draw bucket: two triangles sharing the diagonal from corner 0
// to corner 2.
#pragma once

#include "d3d/buckets.h"
#include "platform/types.h"

namespace tarvex::d3d_quads {

// The most a bucket may hold before a quad is added to it.
inline constexpr s32 QuadFlushAbove = 493;

// A page number that has a bucket.
inline bool BucketPage(s32 page) { return page >= 0 && page < D3DBucketCount; }

// Appends the quad to bucket `page`, flushing the bucket first when it holds
// more than 493 vertices (or, with `checkFull` off, only when the four
// corners would not fit at all). A bucket the flush did not empty leaves the
// quad undrawn rather than writing past its arrays.
inline void AppendQuad(s32 page, const D3DTLVERTEX (&corner)[4], bool checkFull = true) {
  const s32 limit = checkFull ? QuadFlushAbove : D3DBucketVertexMax - 4;
  if (VerticeCount[page] > limit) D3D_FlushTPageBucket(page);
  if (VerticeCount[page] > D3DBucketVertexMax - 4 || IndexCount[page] > D3DBucketIndexMax - 6) return;
  const s32 base = VerticeCount[page];
  u16* const index = &Index[page][IndexCount[page]];
  const u16 b = static_cast<u16>(base);
  index[0] = b;
  index[1] = static_cast<u16>(b + 1);
  index[2] = static_cast<u16>(b + 2);
  index[3] = b;
  index[4] = static_cast<u16>(b + 2);
  index[5] = static_cast<u16>(b + 3);
  IndexCount[page] += 6;
  for (int k = 0; k < 4; ++k) Vertice[page][base + k] = corner[k];
  VerticeCount[page] += 4;
}

}  // namespace tarvex::d3d_quads
