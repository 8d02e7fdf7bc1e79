/*
 * Draws the selection screens' rectangles and models at once through whichever renderer
 * UsesSoftwareRenderer reports. Callers pass both renderers' ordering values, and only the active
 * one's are used. The title is built from the same rectangle call, while the texture log does
 * nothing under the software renderer.
 */
#include "frontend/select_draw.h"

#include <functional>

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "d3d/racer_models.h"
#include "d3d/rects_2d.h"
#include "display/framework.h"
#include "frontend/screen_loop.h"
#include "race/racers/racer_animation.h"
#include "base/debug_log.h"
#include "softrender/models_at_place.h"
#include "softrender/rects_2d.h"

namespace tarvex {

namespace {

// Every rectangle of these screens is drawn in light grey at full alpha.
constexpr u32 ScreenRectColour = 0xFFE0E0E0;

}  // namespace

// Direct3D orders by `depth` and ignores `bucket` and `flags`; software orders by `bucket` and
// ignores `depth`.
void AddScreenRect(s32 x, s32 y, s32 w, s32 h, s32 page, s32 u, s32 v, s32 tw, s32 th,
                   s32 bucket, float depth, s32 flags) {
  if (!UsesSoftwareRenderer()) {
    D3D_AddRect2D(x, y, depth, w, h, page, u, v, tw, th, ScreenRectColour);
  } else {
    PXL_AddRect2D(x, y, bucket, w, h, page, u, v, tw, th, flags);
  }
}

void DrawScreenTitle() {
  const s32 page = BackTPage() + 1;
  // The two 160 x 32 strips lie one above the other on the page and are drawn side by side at
  // double size, filling the 640 layout width.
  AddScreenRect(0, 32, 320, 64, page, 0, 0, 160, 32, DepthBand[12], 1000.0f);
  AddScreenRect(320, 32, 320, 64, page, 0, 32, 160, 32, DepthBand[12], 1000.0f);
}

void DrawScreenModel(s32 index, s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ) {
  // The scene must be present before its count means anything; valid indices run from 0 to
  // VisObjCount - 1.
  if (VisObj == nullptr || index < 0 || index >= VisObjCount) return;
  TrackObject* object = &VisObj[index];
  if (!UsesSoftwareRenderer()) {
    D3D_DrawModelAt(x, y, z, angleX, angleY, angleZ, object, 0);
  } else {
    PXL_DrawModelAt(x, y, z, angleX, angleY, angleZ, object, 0, 0, 0);
  }
}

void LogScreenTextureTypes() {
  if (UsesSoftwareRenderer()) return;
  for (s32 page = 0; page <= 20; ++page) {
    switch (d3dappi.TextureType[page]) {
      case D3DTEXTURE_TYPE_8BIT_PALL: DebugLog("%i D3DTEXTURE_TYPE_8BIT_PALL\n", page); break;
      case D3DTEXTURE_TYPE_16BIT_RGB: DebugLog("%i D3DTEXTURE_TYPE_16BIT_RGB\n", page); break;
      // Any type other than the two above is also logged as NULL.
      default: DebugLog("%i D3DTEXTURE_TYPE_NULL\n", page); break;
    }
  }
}

}  // namespace tarvex
