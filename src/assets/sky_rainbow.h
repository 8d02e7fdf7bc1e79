// The rainbow of a rainy day, painted into the sky picture as it is loaded
// (courses 1-4 with Weather 1 and TimeOfDay 1): general\rainbow.raw, one half
// of the arc, is laid over the sky twice, mirrored for the left half,
// centred opposite the course's sun.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Paints the rainbow into the software sky picture (width x height pixels of
// the current depth, 15 or 16 bits).
void PXL_AddRainbow(void* sky, s32 width, s32 height);
// Paints the rainbow into a width x height RGB sky strip.
void D3D_AddRainbow(u8* rgb, s32 width, s32 height);

}  // namespace tarvex
