// Screen-space quads of the Direct3D renderer: one transformed-and-lit
// corner from its parts, and a camera-facing sprite as one screen-aligned
// quad in its page's draw bucket (corners from the top left clockwise, one
// depth, reciprocal depth and colour for all four, and a cell of texels
// sampled through TexCoordTable).
#pragma once

#include "d3d/quad_append.h"
#include "d3d/tex_coords.h"
#include "platform/types.h"

namespace tarvex::d3d_quads {

// A corner at screen (x, y) with depth sz, reciprocal depth rhw, colour and
// texture coordinates; no specular.
inline D3DTLVERTEX ScreenCorner(float x, float y, float sz, float rhw, D3DCOLOR colour, float tu, float tv) {
  D3DTLVERTEX c = {};
  c.sx = x;
  c.sy = y;
  c.sz = sz;
  c.rhw = rhw;
  c.color = colour;
  c.tu = tu;
  c.tv = tv;
  return c;
}

struct ScreenSprite {
  s32 left, top, right, bottom;  // screen pixels
  float sz, rhw;
  D3DCOLOR colour;
  s32 u, v;           // the cell's top left texel
  s32 width, height;  // the cell's size in texels
};

// Appends the sprite to bucket `page` (flushing a full bucket first); a cell
// that does not lie inside the 256 x 256 page is not drawn. False when
// nothing was appended for that reason.
inline bool AppendScreenSprite(s32 page, const ScreenSprite& s) {
  if (s.width < 1 || s.height < 1 || s.u < 0 || s.v < 0 || s.u + s.width > 256 || s.v + s.height > 256) {
    return false;
  }
  const float uL = TexCoordTable[s.u], uR = TexCoordTable[s.u + s.width - 1];
  const float vT = TexCoordTable[s.v], vB = TexCoordTable[s.v + s.height - 1];
  auto corner = [&](s32 x, s32 y, float tu, float tv) {
    return ScreenCorner(static_cast<float>(x), static_cast<float>(y), s.sz, s.rhw, s.colour, tu, tv);
  };
  const D3DTLVERTEX q[4] = {corner(s.left, s.top, uL, vT), corner(s.right, s.top, uR, vT),
                            corner(s.right, s.bottom, uR, vB), corner(s.left, s.bottom, uL, vB)};
  AppendQuad(page, q);
  return true;
}

}  // namespace tarvex::d3d_quads
