#include "d3d/backdrops.h"

#include "shell/unbuilt.h"

namespace tarvex {

void D3D_DrawParallax(ViewHorizon*) { Unbuilt("D3D_DrawParallax"); }
void D3D_DrawParallaxReflection(ViewHorizon*) { Unbuilt("D3D_DrawParallaxReflection"); }
void D3D_DrawPlayfield(PlayfieldVertex*, PlayfieldVertex*, CameraRecord*) {
  Unbuilt("D3D_DrawPlayfield");
}

}  // namespace tarvex
