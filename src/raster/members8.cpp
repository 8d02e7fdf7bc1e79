#include "raster/members8.h"

#include "shell/unbuilt.h"

namespace tarvex {

void PXL_Sprite3D8(DrawPoly*) { Unbuilt("PXL_Sprite3D8"); }
void PXL_FlatQuad8(DrawVertex*, DrawVertex*, DrawVertex*, DrawVertex*, u32) {
  Unbuilt("PXL_FlatQuad8");
}
void PXL_TexPolyAdd8(DrawPoly*) { Unbuilt("PXL_TexPolyAdd8"); }
void PXL_TexPolySubtract8(DrawPoly*) { Unbuilt("PXL_TexPolySubtract8"); }
void PXL_GouraudTexPoly8(DrawPoly*) { Unbuilt("PXL_GouraudTexPoly8"); }
void PXL_GouraudTexPolyTranslucent8(DrawPoly*) { Unbuilt("PXL_GouraudTexPolyTranslucent8"); }
void PXL_GouraudTexPolyStipple8(DrawPoly*) { Unbuilt("PXL_GouraudTexPolyStipple8"); }
void PXL_TexPoly8(DrawPoly*) { Unbuilt("PXL_TexPoly8"); }
void PXL_TexPolyTranslucent8(DrawPoly*) { Unbuilt("PXL_TexPolyTranslucent8"); }
void PXL_TexPolyStipple8(DrawPoly*) { Unbuilt("PXL_TexPolyStipple8"); }
void PXL_DrawParallax8(ViewHorizon*) { Unbuilt("PXL_DrawParallax8"); }
void PXL_DrawParallaxReflection8(ViewHorizon*) { Unbuilt("PXL_DrawParallaxReflection8"); }

}  // namespace tarvex
