// The Direct3D renderer's texel-to-coordinate table.
#pragma once

namespace tarvex {

// The texture coordinate of texel column or row 0-255 of a 256 x 256 page,
// inset a little from the texel's edge.
extern float TexCoordTable[256];

// Fills TexCoordTable; once at start-up in Direct3D mode.
void D3D_InitTexCoordTable();

}  // namespace tarvex
