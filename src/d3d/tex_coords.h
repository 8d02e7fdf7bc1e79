// The Direct3D renderer's texel-to-coordinate table.
#pragma once

namespace tarvex {

void D3D_InitTexCoordTable();

}  // namespace tarvex
