// The 8-bit polygon, sprite and sky members of PolygonFunctions8 (palette
// indices drawn through the colour tables). The 8-bit table has one
// translucent member per kind, reading the level from the flag word itself.
// The sprite member is defined with its 15- and 16-bit twins (sprites.cpp),
// the sky members with theirs (softrender/sky_playfield.cpp).
#pragma once

#include "display/draw_buckets.h"

namespace tarvex {

struct ViewHorizon;

void PXL_Sprite3D8(DrawPoly* poly);
void PXL_FlatQuad8(DrawVertex* c0, DrawVertex* c1, DrawVertex* c2, DrawVertex* c3, u32 colour);
void PXL_TexPolyAdd8(DrawPoly* poly);
void PXL_TexPolySubtract8(DrawPoly* poly);
void PXL_GouraudTexPoly8(DrawPoly* poly);
void PXL_GouraudTexPolyTranslucent8(DrawPoly* poly);
void PXL_GouraudTexPolyStipple8(DrawPoly* poly);
void PXL_TexPoly8(DrawPoly* poly);
void PXL_TexPolyTranslucent8(DrawPoly* poly);
void PXL_TexPolyStipple8(DrawPoly* poly);
void PXL_DrawParallax8(ViewHorizon* horizon);
void PXL_DrawParallaxReflection8(ViewHorizon* horizon);

}  // namespace tarvex
