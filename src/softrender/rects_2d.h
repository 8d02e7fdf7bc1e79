// The 2D emitters of the screens, the race HUD and the title and credits
// screens: textured rectangles in the view's 640 x 480 virtual units, linked
// into the current view's buckets or drawn at once, and the full-screen
// wallpaper picture.
//
// Virtual units: left = ViewClipLeft + x * ViewScaleX / 512, top =
// ViewClipTop + y * ViewScaleY / 512, right = left + w * ViewScaleX / 512 - 1,
// bottom = top + h * ViewScaleY / 512 - 1. A view's scales are its width x
// 256 / 320 and height x 256 / 240, so every view spans 640 x 480 units.
#pragma once

#include "platform/types.h"
#include "scene/screen_overlays.h"

namespace tarvex {

// A sprite record of the texel cell (u, v, tw, th) of page `page` over the
// rectangle (x, y, w, h), in bucket `bucket` of the current view; `flags` may
// add POLY_HALFBLEND, POLY_ADDITIVE or POLY_SUBTRACTIVE. A rectangle wholly
// outside the view, a full pool or a bucket outside the view's heads adds
// nothing.
void PXL_AddRect2D(s32 x, s32 y, s32 bucket, s32 w, s32 h, s32 page, s32 u, s32 v, s32 tw, s32 th,
                   s32 flags);
// The same as a four-corner record with `flags` kept as given and every
// corner lit by (r, g, b).
void PXL_AddRect2DShaded(s32 x, s32 y, s32 bucket, s32 w, s32 h, s32 page, s32 u, s32 v, s32 tw,
                         s32 th, s32 flags, s32 r, s32 g, s32 b);
// Draws the rectangle at once into the locked back buffer through the
// current table's sprite member (which clips it to the view), when it is
// more than one pixel wide and high.
void PXL_BlitRect2D(s32 x, s32 y, s32 w, s32 h, s32 page, s32 u, s32 v, s32 tw, s32 th, s32 flags);
// The 640 x 480 picture over the game view as six sprites of the six pages
// from the menu page on, in bucket DepthBand[8].
void PXL_DrawWallpaper();

}  // namespace tarvex
