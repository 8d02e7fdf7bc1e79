#include "raster/polygon_functions.h"

#include "display/framework.h"
#include "raster/members8.h"
#include "raster/playfield_spans.h"
#include "raster/polygon_members.h"
#include "raster/sprites.h"
#include "shell/debug_log.h"
#include "shell/settings.h"
#include "softrender/presentation.h"

namespace tarvex {

PolygonFunctions PolygonFunctions8 = {
    PXL_Sprite3D8,
    PXL_FlatQuad8,
    PXL_TexPolyAdd8,
    PXL_TexPolySubtract8,
    PXL_GouraudTexPoly8,
    PXL_GouraudTexPolyTranslucent8,
    PXL_GouraudTexPolyTranslucent8,
    PXL_GouraudTexPolyTranslucent8,
    PXL_TexPoly8,
    PXL_TexPolyTranslucent8,
    PXL_TexPolyTranslucent8,
    PXL_TexPolyTranslucent8,
    PXL_DrawParallax8,
    PXL_DrawParallaxReflection8,
    PXL_DrawPlayfieldSpans8,
};

PolygonFunctions PolygonFunctions15 = {
    PXL_Sprite3D15,
    PXL_FlatQuad,
    PXL_TexPolyAdd15,
    PXL_TexPolySubtract15,
    PXL_GouraudTexPoly15,
    PXL_GouraudTexPolyQuarter15,
    PXL_GouraudTexPolyHalf15,
    PXL_GouraudTexPolyThreeQuarter15,
    PXL_TexPoly15,
    PXL_TexPolyQuarter15,
    PXL_TexPolyHalf15,
    PXL_TexPolyThreeQuarter15,
    PXL_DrawParallax,
    PXL_DrawParallaxReflection,
    PXL_DrawPlayfieldSpans15,
};

PolygonFunctions PolygonFunctions16 = {
    PXL_Sprite3D16,
    PXL_FlatQuad,
    PXL_TexPolyAdd16,
    PXL_TexPolySubtract16,
    PXL_GouraudTexPoly16,
    PXL_GouraudTexPolyQuarter16,
    PXL_GouraudTexPolyHalf16,
    PXL_GouraudTexPolyThreeQuarter16,
    PXL_TexPoly16,
    PXL_TexPolyQuarter16,
    PXL_TexPolyHalf16,
    PXL_TexPolyThreeQuarter16,
    PXL_DrawParallax,
    PXL_DrawParallaxReflection,
    PXL_DrawPlayfieldSpans16,
};

// Not null before start-up runs InitPolygonPointers: the shell reads a slot
// of it early (the title screen's log line) in runs that skip start-up.
PolygonFunctions* pRender = &PolygonFunctions16;

void InitPolygonPointers() {
  DebugLog("InitPolygonPointers\n");
  if (SBPP == 16) {
    pRender = &PolygonFunctions16;
  } else if (SBPP == 15) {
    pRender = &PolygonFunctions15;
  } else {
    pRender = &PolygonFunctions8;
  }
}

namespace {

using PolyMember = void (*)(DrawPoly*);

void SetLevelSlots(PolygonFunctions& t, PolyMember g1, PolyMember g2, PolyMember g3, PolyMember t1,
                   PolyMember t2, PolyMember t3) {
  t.GouraudTexPolyQuarter = g1;
  t.GouraudTexPolyHalf = g2;
  t.GouraudTexPolyThreeQuarter = g3;
  t.TexPolyQuarter = t1;
  t.TexPolyHalf = t2;
  t.TexPolyThreeQuarter = t3;
}

}  // namespace

void ResetPolygonFunctionPointers() {
  DebugLog("ResetPolygonFunctionPointers\n");
  const bool blend = GameSettings.Translucency != 0;
  if (pRender == &PolygonFunctions8) {
    if (blend) {
      SetLevelSlots(PolygonFunctions8, PXL_GouraudTexPolyTranslucent8,
                    PXL_GouraudTexPolyTranslucent8, PXL_GouraudTexPolyTranslucent8,
                    PXL_TexPolyTranslucent8, PXL_TexPolyTranslucent8, PXL_TexPolyTranslucent8);
    } else {
      SetLevelSlots(PolygonFunctions8, PXL_GouraudTexPolyStipple8, PXL_GouraudTexPolyStipple8,
                    PXL_GouraudTexPolyStipple8, PXL_TexPolyStipple8, PXL_TexPolyStipple8,
                    PXL_TexPolyStipple8);
    }
  } else if (pRender == &PolygonFunctions15) {
    if (blend) {
      SetLevelSlots(PolygonFunctions15, PXL_GouraudTexPolyQuarter15, PXL_GouraudTexPolyHalf15,
                    PXL_GouraudTexPolyThreeQuarter15, PXL_TexPolyQuarter15, PXL_TexPolyHalf15,
                    PXL_TexPolyThreeQuarter15);
    } else {
      SetLevelSlots(PolygonFunctions15, PXL_GouraudTexPolyStipple15, PXL_GouraudTexPolyStipple15,
                    PXL_GouraudTexPolyStipple15, PXL_TexPolyStipple15, PXL_TexPolyStipple15,
                    PXL_TexPolyStipple15);
    }
  } else if (pRender == &PolygonFunctions16) {
    if (blend) {
      SetLevelSlots(PolygonFunctions16, PXL_GouraudTexPolyQuarter16, PXL_GouraudTexPolyHalf16,
                    PXL_GouraudTexPolyThreeQuarter16, PXL_TexPolyQuarter16, PXL_TexPolyHalf16,
                    PXL_TexPolyThreeQuarter16);
    } else {
      SetLevelSlots(PolygonFunctions16, PXL_GouraudTexPolyStipple16, PXL_GouraudTexPolyStipple16,
                    PXL_GouraudTexPolyStipple16, PXL_TexPolyStipple16, PXL_TexPolyStipple16,
                    PXL_TexPolyStipple16);
    }
  }
}

}  // namespace tarvex
