#include "raster/draw_list_walk.h"

#include "shell/unbuilt.h"

namespace tarvex {

void PXL_RenderDrawList(s32 first, s32 last) { Unbuilt("PXL_RenderDrawList", {first, last}); }

}  // namespace tarvex
