// The 15- and 16-bit sprite members: a screen-aligned, scaled rectangle from
// corners 0 (top left) and 2 (bottom right, inclusive) of a DrawPoly, clipped
// to the current view, key texels never drawn.
#pragma once

#include "display/draw_buckets.h"

namespace tarvex {

// Slot Sprite3D: copied, or additive, subtractive or half-blended by the
// flags (POLY_ADDITIVE before POLY_SUBTRACTIVE before POLY_HALFBLEND); odd
// rows are left alone while interlace is on.
void PXL_Sprite3D15(DrawPoly* poly);
void PXL_Sprite3D16(DrawPoly* poly);

// The same rectangle copied darkened by the screen fade (FadeLevel), on every
// row whatever the interlace setting; the flags are not read.
void PXL_SpriteFade15(DrawPoly* poly);
void PXL_SpriteFade16(DrawPoly* poly);

}  // namespace tarvex
