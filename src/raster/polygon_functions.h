// The rasteriser's polygon-function tables, one per colour depth, and the
// pointer to the active one.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct DrawPoly;
struct DrawVertex;
struct ViewHorizon;

// Fifteen drawing entry points in a fixed slot order; every slot draws at once
// into the locked back buffer, inside the current view, and returns nothing.
struct PolygonFunctions {
  void (*Sprite3D)(DrawPoly* poly);
  // Four corners (each an s32 x followed by an s32 y) filled with one ready
  // pixel colour (the 16-bit pixel in both halves; a palette index at 8 bits).
  void (*FlatQuad)(DrawVertex* c0, DrawVertex* c1, DrawVertex* c2, DrawVertex* c3, u32 colour);
  void (*TexPolyAdd)(DrawPoly* poly);
  void (*TexPolySubtract)(DrawPoly* poly);
  void (*GouraudTexPoly)(DrawPoly* poly);
  void (*GouraudTexPolyQuarter)(DrawPoly* poly);
  void (*GouraudTexPolyHalf)(DrawPoly* poly);
  void (*GouraudTexPolyThreeQuarter)(DrawPoly* poly);
  void (*TexPoly)(DrawPoly* poly);
  void (*TexPolyQuarter)(DrawPoly* poly);
  void (*TexPolyHalf)(DrawPoly* poly);
  void (*TexPolyThreeQuarter)(DrawPoly* poly);
  void (*DrawParallax)(ViewHorizon* horizon);
  void (*DrawParallaxReflection)(ViewHorizon* horizon);
  void (*DrawPlayfieldSpans)(s32 firstRow, s32 rowCount);
};

extern PolygonFunctions* pRender;

// Points pRender at the table of the current colour depth.
void InitPolygonPointers();
// Blending or stipple members in the translucent slots, by the setting.
void ResetPolygonFunctionPointers();

}  // namespace tarvex
