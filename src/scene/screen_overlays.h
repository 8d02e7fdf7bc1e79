// The screen overlays both renderers draw from the same numbers: the
// wallpaper's tiles over the 640 x 480 virtual screen and the iris wipe's
// two turning rings.
#pragma once

#include "platform/types.h"

namespace tarvex {

// The wallpaper's grid points, its tiles (grid indices top-left, top-right,
// bottom-right, bottom-left) and the texels each tile uses of its page.
struct GridPoint {
  s32 x, y;
};
extern const GridPoint WallpaperGrid[12];
extern const s32 WallpaperTiles[6][4];
extern const s32 WallpaperTileWidth[6];
extern const s32 WallpaperTileHeight[6];

// The iris ring: 32 points of the inner ring (radius 400) then 32 of the
// outer ring (radius 500), counter-clockwise from straight up.
struct IrisPoint {
  s32 x, y;
};
extern const IrisPoint IrisWipeRing[64];
// The iris's two rings in screen pixels of the current view: the inner ring
// scaled down as FadeLevel falls, both turning one turn every 128 frames of
// FrameCount. Segment k of the black band is inner k, outer k, outer k + 1,
// inner k + 1 (mod 32).
struct IrisRings {
  IrisPoint inner[32];
  IrisPoint outer[32];
};
IrisRings IrisRingsOnScreen();

}  // namespace tarvex
