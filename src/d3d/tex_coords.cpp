#include "d3d/tex_coords.h"

#include "shell/unbuilt.h"

namespace tarvex {

void D3D_InitTexCoordTable() { Unbuilt("D3D_InitTexCoordTable"); }

}  // namespace tarvex
