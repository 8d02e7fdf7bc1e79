// The rainbow painters of the course light (painted into the sky picture on
// a rainy day). They belong with the course-light code; until it is built
// they stand here as placeholders so the sky loaders can call them.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Paints the rainbow into the software sky picture (width x height pixels of
// 15 or 16 bits).
void PXL_AddRainbow(void* sky, s32 width, s32 height);
// Paints the rainbow into a width x height RGB sky strip.
void D3D_AddRainbow(u8* rgb, s32 width, s32 height);

}  // namespace tarvex
