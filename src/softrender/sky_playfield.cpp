#include "softrender/sky_playfield.h"

#include "race/cameras.h"
#include "shell/unbuilt.h"

namespace tarvex {

ViewHorizon ViewHorizons[4];
PlayfieldVertex PlayfieldQuad[4][4];
s32 PlayfieldRowFirst = 0;
s32 PlayfieldRowLast = -1;

void PXL_SetViewportHorizon(s32 view, CameraRecord* /*camera*/) {
  Unbuilt("PXL_SetViewportHorizon", {view});
}
s32 PXL_BuildPlayfieldSpans(s32 view) {
  Unbuilt("PXL_BuildPlayfieldSpans", {view});
  return 0;
}
void PXL_DrawParallax(ViewHorizon*) { Unbuilt("PXL_DrawParallax"); }
void PXL_DrawParallaxReflection(ViewHorizon*) { Unbuilt("PXL_DrawParallaxReflection"); }
void UpdatePlayfieldQuad() { Unbuilt("UpdatePlayfieldQuad"); }

}  // namespace tarvex
