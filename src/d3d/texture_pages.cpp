#include "d3d/texture_pages.h"

#include "shell/unbuilt.h"

namespace tarvex {

s32 D3D_ProcessTPageStates() { return UnbuiltResult("D3D_ProcessTPageStates", 1); }
void D3D_ReleaseTPages() { Unbuilt("D3D_ReleaseTPages"); }
void D3D_DestroyAllTPages() { Unbuilt("D3D_DestroyAllTPages"); }
void D3D_DestroyAllTextures() { Unbuilt("D3D_DestroyAllTextures"); }
void D3D_DestroyLevelTextures(s32 first) { Unbuilt("D3D_DestroyLevelTextures", {first}); }
void D3DGenerateMaterials() { Unbuilt("D3DGenerateMaterials"); }
s32 RestartD3D() { return UnbuiltResult("RestartD3D", 1); }

}  // namespace tarvex
