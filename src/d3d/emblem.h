// The Direct3D drawer of the emblem.
#pragma once

#include "platform/types.h"

namespace tarvex {

// The emblem of `row` at (x, y, z), turned by the three angles, with its
// triangles' depth biased by `bias`.
void D3D_DrawEmblem(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ, s32 row, s32 bias);

}  // namespace tarvex
