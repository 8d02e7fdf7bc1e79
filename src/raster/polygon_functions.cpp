#include "raster/polygon_functions.h"

#include "shell/unbuilt.h"

namespace tarvex {

namespace {

// Stand-ins for the slots until the rasteriser's members exist.
void Sprite3D(DrawPoly*) { Unbuilt("Sprite3D"); }
void FlatQuad(DrawVertex*, DrawVertex*, DrawVertex*, DrawVertex*, u32) { Unbuilt("FlatQuad"); }
void TexPolyAdd(DrawPoly*) { Unbuilt("TexPolyAdd"); }
void TexPolySubtract(DrawPoly*) { Unbuilt("TexPolySubtract"); }
void GouraudTexPoly(DrawPoly*) { Unbuilt("GouraudTexPoly"); }
void GouraudTexPolyQuarter(DrawPoly*) { Unbuilt("GouraudTexPolyQuarter"); }
void GouraudTexPolyHalf(DrawPoly*) { Unbuilt("GouraudTexPolyHalf"); }
void GouraudTexPolyThreeQuarter(DrawPoly*) { Unbuilt("GouraudTexPolyThreeQuarter"); }
void TexPoly(DrawPoly*) { Unbuilt("TexPoly"); }
void TexPolyQuarter(DrawPoly*) { Unbuilt("TexPolyQuarter"); }
void TexPolyHalf(DrawPoly*) { Unbuilt("TexPolyHalf"); }
void TexPolyThreeQuarter(DrawPoly*) { Unbuilt("TexPolyThreeQuarter"); }
void DrawParallax(ViewHorizon*) { Unbuilt("DrawParallax"); }
void DrawParallaxReflection(ViewHorizon*) { Unbuilt("DrawParallaxReflection"); }
void DrawPlayfieldSpans(s32 firstRow, s32 rowCount) {
  Unbuilt("DrawPlayfieldSpans", {firstRow, rowCount});
}

PolygonFunctions EmptyFunctions = {
    Sprite3D,
    FlatQuad,
    TexPolyAdd,
    TexPolySubtract,
    GouraudTexPoly,
    GouraudTexPolyQuarter,
    GouraudTexPolyHalf,
    GouraudTexPolyThreeQuarter,
    TexPoly,
    TexPolyQuarter,
    TexPolyHalf,
    TexPolyThreeQuarter,
    DrawParallax,
    DrawParallaxReflection,
    DrawPlayfieldSpans,
};

}  // namespace

PolygonFunctions* pRender = &EmptyFunctions;

void InitPolygonPointers() { Unbuilt("InitPolygonPointers"); }
void ResetPolygonFunctionPointers() { Unbuilt("ResetPolygonFunctionPointers"); }

}  // namespace tarvex
