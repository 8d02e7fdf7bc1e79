#include "d3d/tex_coords.h"

#include "shell/unbuilt.h"

namespace tarvex {

float TexCoordTable[256];

void D3D_InitTexCoordTable() { Unbuilt("D3D_InitTexCoordTable"); }

}  // namespace tarvex
