#include "raster/polygon_functions.h"

#include <iterator>

#include "display/framework.h"
#include "raster/members8.h"
#include "raster/playfield_spans.h"
#include "raster/polygon_members.h"
#include "raster/sprites.h"
#include "base/debug_log.h"
#include "base/settings.h"

namespace tarvex {

namespace {

using PolyMember = void (*)(DrawPoly*);

// One row per colour depth: the depth's table, its fifteen members with the
// translucent members in the level slots (the table's contents at start),
// and the stipple member of each kind that serves all three levels while
// translucency is off.
struct DepthRow {
  s32 bpp;
  PolygonFunctions* table;
  PolygonFunctions translucent;
  PolyMember gouraudStipple;
  PolyMember texturedStipple;
};

// The 8-bit row comes last: it also serves any depth not listed.
constexpr DepthRow DepthRows[] = {
    {16,
     &PolygonFunctions16,
     {PXL_Sprite3D16, PXL_FlatQuad, PXL_TexPolyAdd16, PXL_TexPolySubtract16, PXL_GouraudTexPoly16,
      PXL_GouraudTexPolyQuarter16, PXL_GouraudTexPolyHalf16, PXL_GouraudTexPolyThreeQuarter16, PXL_TexPoly16,
      PXL_TexPolyQuarter16, PXL_TexPolyHalf16, PXL_TexPolyThreeQuarter16, PXL_DrawParallax,
      PXL_DrawParallaxReflection, PXL_DrawPlayfieldSpans16},
     PXL_GouraudTexPolyStipple16,
     PXL_TexPolyStipple16},
    {15,
     &PolygonFunctions15,
     {PXL_Sprite3D15, PXL_FlatQuad, PXL_TexPolyAdd15, PXL_TexPolySubtract15, PXL_GouraudTexPoly15,
      PXL_GouraudTexPolyQuarter15, PXL_GouraudTexPolyHalf15, PXL_GouraudTexPolyThreeQuarter15, PXL_TexPoly15,
      PXL_TexPolyQuarter15, PXL_TexPolyHalf15, PXL_TexPolyThreeQuarter15, PXL_DrawParallax,
      PXL_DrawParallaxReflection, PXL_DrawPlayfieldSpans15},
     PXL_GouraudTexPolyStipple15,
     PXL_TexPolyStipple15},
    // One translucent member per kind reads the level from the flag word.
    {8,
     &PolygonFunctions8,
     {PXL_Sprite3D8, PXL_FlatQuad8, PXL_TexPolyAdd8, PXL_TexPolySubtract8, PXL_GouraudTexPoly8,
      PXL_GouraudTexPolyTranslucent8, PXL_GouraudTexPolyTranslucent8, PXL_GouraudTexPolyTranslucent8,
      PXL_TexPoly8, PXL_TexPolyTranslucent8, PXL_TexPolyTranslucent8, PXL_TexPolyTranslucent8,
      PXL_DrawParallax8, PXL_DrawParallaxReflection8, PXL_DrawPlayfieldSpans8},
     PXL_GouraudTexPolyStipple8,
     PXL_TexPolyStipple8},
};

constexpr const DepthRow& RowOfDepth(s32 bpp) {
  for (const DepthRow& row : DepthRows) {
    if (row.bpp == bpp) return row;
  }
  return DepthRows[std::size(DepthRows) - 1];
}

constexpr const DepthRow* RowOfTable(const PolygonFunctions* table) {
  for (const DepthRow& row : DepthRows) {
    if (row.table == table) return &row;
  }
  return nullptr;
}

}  // namespace

constinit PolygonFunctions PolygonFunctions16 = RowOfDepth(16).translucent;
constinit PolygonFunctions PolygonFunctions15 = RowOfDepth(15).translucent;
constinit PolygonFunctions PolygonFunctions8 = RowOfDepth(8).translucent;

// Not null before start-up runs InitPolygonPointers: the shell reads a slot
// of it early (the title screen's log line) in runs that skip start-up.
PolygonFunctions* pRender = &PolygonFunctions16;

void InitPolygonPointers() {
  DebugLog("InitPolygonPointers\n");
  pRender = RowOfDepth(SBPP).table;
}

void ResetPolygonFunctionPointers() {
  DebugLog("ResetPolygonFunctionPointers\n");
  const DepthRow* row = RowOfTable(pRender);
  if (row == nullptr) return;
  PolygonFunctions& t = *row->table;
  if (GameSettings.Translucency != 0) {
    const PolygonFunctions& from = row->translucent;
    t.GouraudTexPolyQuarter = from.GouraudTexPolyQuarter;
    t.GouraudTexPolyHalf = from.GouraudTexPolyHalf;
    t.GouraudTexPolyThreeQuarter = from.GouraudTexPolyThreeQuarter;
    t.TexPolyQuarter = from.TexPolyQuarter;
    t.TexPolyHalf = from.TexPolyHalf;
    t.TexPolyThreeQuarter = from.TexPolyThreeQuarter;
  } else {
    t.GouraudTexPolyQuarter = t.GouraudTexPolyHalf = t.GouraudTexPolyThreeQuarter = row->gouraudStipple;
    t.TexPolyQuarter = t.TexPolyHalf = t.TexPolyThreeQuarter = row->texturedStipple;
  }
}

}  // namespace tarvex
