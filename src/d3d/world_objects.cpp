#include "d3d/world_objects.h"

#include "shell/unbuilt.h"

namespace tarvex {

void D3D_DrawWorldObjects() { Unbuilt("D3D_DrawWorldObjects"); }

}  // namespace tarvex
