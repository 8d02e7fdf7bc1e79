// The software emblem drawer (the meshes and colours are in scene/emblem.h).
#pragma once

#include "platform/types.h"
#include "scene/emblem.h"

namespace tarvex {

// Software: emblem row `row` (0 or 1) with its centre at the camera-space
// point (x, y, z) of the overlay projection (the screen centre and the game
// view's scales, whatever view is current; y up), turned by three 12-bit
// angles, `bias` added to every bucket index. Row 0 is drawn gouraud-lit by
// its colours, row 1 plain; both from the environment map in texels 0-127
// of the emblem page.
void PXL_DrawEmblem(s32 x, s32 y, s32 z, s32 angleA, s32 angleB, s32 angleC, s32 row, s32 bias);

}  // namespace tarvex
