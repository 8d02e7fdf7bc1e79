// The emblem: the turning overlay of the attract demo, the replay and the
// results screen.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Software: emblem row `row` (0 or 1) with its centre at the camera-space
// point (x, y, z) of the overlay projection, turned by three 12-bit angles,
// `bias` added to every bucket index.
void PXL_DrawEmblem(s32 x, s32 y, s32 z, s32 angleA, s32 angleB, s32 angleC, s32 row, s32 bias);
// The emblem's two colours.
void SetEmblemColours(s32 r1, s32 g1, s32 b1, s32 r2, s32 g2, s32 b2);

}  // namespace tarvex
