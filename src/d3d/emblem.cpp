#include "d3d/emblem.h"

#include "shell/unbuilt.h"

namespace tarvex {

void D3D_DrawEmblem(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ, s32 row, s32 bias) {
  Unbuilt("D3D_DrawEmblem", {x, y, z, angleX, angleY, angleZ, row, bias});
}

}  // namespace tarvex
