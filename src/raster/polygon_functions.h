// The rasteriser's polygon-function tables, one per colour depth, and the
// pointer to the active one.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct DrawPoly;
struct DrawVertex;
struct ViewHorizon;

struct PolygonFunctions {
  void (*Sprite3D)(DrawPoly* poly);
  void (*FlatQuad)(DrawVertex* c0, DrawVertex* c1, DrawVertex* c2, DrawVertex* c3, u16 colour);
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
