#include "d3d/rects_2d.h"

#include "shell/unbuilt.h"

namespace tarvex {

// No page is ready on the device yet, so nothing is queued.
s32 D3D_AddRect2D(s32, s32, float, s32, s32, s32, s32, s32, s32, s32, u32) {
  return UnbuiltResult("D3D_AddRect2D", 0);
}

void D3D_DrawWallpaper() { Unbuilt("D3D_DrawWallpaper"); }
void D3D_DrawSplitScreenBorders() { Unbuilt("D3D_DrawSplitScreenBorders"); }
void D3D_DrawIrisWipe() { Unbuilt("D3D_DrawIrisWipe"); }

}  // namespace tarvex
