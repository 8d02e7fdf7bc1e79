#include "assets/lighting_tints.h"

#include "shell/unbuilt.h"

namespace tarvex {

void TintTrackGourauds(s32 r, s32 g, s32 b) { Unbuilt("TintTrackGourauds", {r, g, b}); }
void PXL_BuildParallaxReflection() { Unbuilt("PXL_BuildParallaxReflection"); }

}  // namespace tarvex
