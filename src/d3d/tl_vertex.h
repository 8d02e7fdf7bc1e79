// The transformed-and-lit vertex that the draw buckets hand to the device:
// screen position, depth, reciprocal depth, colours and texture coordinates.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct D3DTLVERTEX {
  float sx;       // screen x, pixels
  float sy;       // screen y, pixels
  float sz;       // depth: camera z / far clip distance
  float rhw;      // 1 / camera z
  u32 color;      // alpha << 24 | red << 16 | green << 8 | blue
  u32 specular;   // never written; stays 0
  float tu;       // texture u, 0..1 across the page
  float tv;       // texture v, 0..1 across the page
};
static_assert(sizeof(D3DTLVERTEX) == 32, "a transformed-and-lit vertex is 32 bytes");

}  // namespace tarvex
