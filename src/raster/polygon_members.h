// The 15- and 16-bit polygon members of the polygon-function tables. Each
// draws one DrawPoly (corners 0-2, or 0-3 with POLY_QUAD) into the locked
// back buffer, clipped to the current view, with affine texturing from the
// page TPageSlot[tpage]; a page number outside the software pages or a page
// that is not loaded draws nothing.
#pragma once

#include "display/draw_buckets.h"

namespace tarvex {

// Opaque: the texel copied; the texel lit through gouraud ramp set 0.
void PXL_TexPoly16(DrawPoly* poly);
void PXL_TexPoly15(DrawPoly* poly);
void PXL_GouraudTexPoly16(DrawPoly* poly);
void PXL_GouraudTexPoly15(DrawPoly* poly);

// A solid quad of four corners (an s32 x then an s32 y each); colour holds
// the 16-bit pixel in both halves. One function serves both depths.
void PXL_FlatQuad(DrawVertex* c0, DrawVertex* c1, DrawVertex* c2, DrawVertex* c3, u32 colour);

// Lit and translucent, levels 1-3 (a quarter, half, three quarters of the
// texel over the screen); half-open edges and spans, so neighbours blend
// each pixel of a shared edge once.
void PXL_GouraudTexPolyQuarter16(DrawPoly* poly);
void PXL_GouraudTexPolyHalf16(DrawPoly* poly);
void PXL_GouraudTexPolyThreeQuarter16(DrawPoly* poly);
void PXL_GouraudTexPolyQuarter15(DrawPoly* poly);
void PXL_GouraudTexPolyHalf15(DrawPoly* poly);
void PXL_GouraudTexPolyThreeQuarter15(DrawPoly* poly);
// Lit, opaque on the screen pixels whose column + row is even only: the
// members of the level slots while translucency is off.
void PXL_GouraudTexPolyStipple16(DrawPoly* poly);
void PXL_GouraudTexPolyStipple15(DrawPoly* poly);

// Unlit: additive and subtractive per channel (the key texel never drawn),
// the three translucency levels, and the checkerboard stipple.
void PXL_TexPolyAdd16(DrawPoly* poly);
void PXL_TexPolyAdd15(DrawPoly* poly);
void PXL_TexPolySubtract16(DrawPoly* poly);
void PXL_TexPolySubtract15(DrawPoly* poly);
void PXL_TexPolyQuarter16(DrawPoly* poly);
void PXL_TexPolyHalf16(DrawPoly* poly);
void PXL_TexPolyThreeQuarter16(DrawPoly* poly);
void PXL_TexPolyQuarter15(DrawPoly* poly);
void PXL_TexPolyHalf15(DrawPoly* poly);
void PXL_TexPolyThreeQuarter15(DrawPoly* poly);
void PXL_TexPolyStipple16(DrawPoly* poly);
void PXL_TexPolyStipple15(DrawPoly* poly);

}  // namespace tarvex
