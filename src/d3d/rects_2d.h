// Flat drawing on the screen: textured 2D rectangles, the wallpaper picture
// and the black overlays (split-screen dividers, the closing iris).
#pragma once

#include "platform/types.h"

namespace tarvex {

// A textured rectangle in the current view's 640 x 480 virtual units, the
// texel cell (u, v, tw, th) of page, at a fixed depth, in an ARGB colour.
// 0 when the page is not ready or the rectangle lies wholly outside the view.
s32 D3D_AddRect2D(s32 x, s32 y, float depth, s32 w, s32 h, s32 page, s32 u, s32 v, s32 tw,
                  s32 th, u32 colour);
// The 640 x 480 picture of the wallpaper pages over the game view.
void D3D_DrawWallpaper();
// One opaque black quad with the screen corners (x0, y0) .. (x3, y3), in
// that order, in the overlay page's bucket.
void D3D_AddOverlayQuad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                        float depth);
// The dividers between split-screen views.
void D3D_DrawSplitScreenBorders();
// One whole scene holding the closing iris for the current FadeLevel.
void D3D_DrawIrisWipe();

}  // namespace tarvex
