// The rasteriser's polygon-function tables, one per colour depth, and the
// pointer to the active one.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct DrawPoly;
struct DrawVertex;
struct ViewHorizon;

// Fifteen drawing entry points in a fixed slot order (callers index it by
// slot); every slot draws at once into the locked back buffer, inside the
// current view, and returns nothing.
struct PolygonFunctions {
  void (*Sprite3D)(DrawPoly* poly);  // 0
  // Four corners (each an s32 x followed by an s32 y) filled with one ready
  // pixel colour (the 16-bit pixel in both halves; a palette index at 8 bits).
  void (*FlatQuad)(DrawVertex* c0, DrawVertex* c1, DrawVertex* c2, DrawVertex* c3, u32 colour);
  void (*TexPolyAdd)(DrawPoly* poly);                      // 2
  void (*TexPolySubtract)(DrawPoly* poly);                 // 3
  void (*GouraudTexPoly)(DrawPoly* poly);                  // 4: level 0
  void (*GouraudTexPolyQuarter)(DrawPoly* poly);           // 5: level 1
  void (*GouraudTexPolyHalf)(DrawPoly* poly);              // 6: level 2
  void (*GouraudTexPolyThreeQuarter)(DrawPoly* poly);      // 7: level 3
  void (*TexPoly)(DrawPoly* poly);                         // 8: level 0
  void (*TexPolyQuarter)(DrawPoly* poly);                  // 9: level 1
  void (*TexPolyHalf)(DrawPoly* poly);                     // 10: level 2
  void (*TexPolyThreeQuarter)(DrawPoly* poly);             // 11: level 3
  void (*DrawParallax)(ViewHorizon* horizon);              // 12
  void (*DrawParallaxReflection)(ViewHorizon* horizon);    // 13
  void (*DrawPlayfieldSpans)(s32 firstRow, s32 rowCount);  // 14
};

// The sky members of the 15- and 16-bit tables (the 8-bit twins are in
// raster/members8.h). They walk the scene's view horizon, so all four are
// defined with the software sky (softrender/sky_playfield.cpp).
void PXL_DrawParallax(ViewHorizon* horizon);
void PXL_DrawParallaxReflection(ViewHorizon* horizon);

// The three tables, each filled from its depth's row of members; each keeps
// its own level slots (5-7 and 9-11) while another is current.
extern PolygonFunctions PolygonFunctions8;
extern PolygonFunctions PolygonFunctions15;  // RGB555
extern PolygonFunctions PolygonFunctions16;  // RGB565

// The current table. It starts at the 16-bit table (never null), and
// InitPolygonPointers sets it from the colour depth.
extern PolygonFunctions* pRender;

// Logs "InitPolygonPointers\n" and points pRender at the table of SBPP (16,
// 15, anything else 8).
void InitPolygonPointers();
// Logs "ResetPolygonFunctionPointers\n" and puts the translucent members
// (Translucency non-zero) or the stipple members (0) into slots 5-7 and 9-11
// of the current table.
void ResetPolygonFunctionPointers();

}  // namespace tarvex
