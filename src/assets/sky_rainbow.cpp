#include "assets/sky_rainbow.h"

#include "shell/unbuilt.h"

namespace tarvex {

void PXL_AddRainbow(void* /*sky*/, s32 width, s32 height) { Unbuilt("PXL_AddRainbow", {width, height}); }
void D3D_AddRainbow(u8* /*rgb*/, s32 width, s32 height) { Unbuilt("D3D_AddRainbow", {width, height}); }

}  // namespace tarvex
