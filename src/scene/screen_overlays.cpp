/*
 * Holds the wallpaper's tile layout and the iris ring's points as constant tables, and works out
 * the iris's two rings for the current view. IrisRingsOnScreen reads the fade level, the frame
 * counter and the view's centre and scale on each call and changes none of them, so the view must
 * be set first.
 */
#include "scene/screen_overlays.h"

#include <algorithm>

#include "display/screen_fade.h"
#include "race/cameras/cameras.h"
#include "base/loop_state.h"
#include "base/tables.h"

namespace tarvex {

const GridPoint WallpaperGrid[12] = {{0, 0},     {256, 0},   {512, 0},   {640, 0},
                                     {0, 256},   {256, 256}, {512, 256}, {640, 256},
                                     {0, 480},   {256, 480}, {512, 480}, {640, 480}};
// The grid is numbered row by row, four points to a row: tile 5 {6, 7, 11, 10} spans (512, 256) to
// (640, 480), which is the 128 x 224 of its width and height entries.
const s32 WallpaperTiles[6][4] = {{0, 1, 5, 4}, {1, 2, 6, 5},  {2, 3, 7, 6},
                                  {4, 5, 9, 8}, {5, 6, 10, 9}, {6, 7, 11, 10}};
const s32 WallpaperTileWidth[6] = {256, 256, 128, 256, 256, 128};
const s32 WallpaperTileHeight[6] = {256, 256, 256, 224, 224, 224};

// Points k and 32 + k share one angle, so the two rings pair up index by index.
const IrisPoint IrisWipeRing[64] = {
    // inner ring
    {0, 400}, {-78, 392}, {-153, 369}, {-222, 332}, {-282, 282}, {-332, 222}, {-369, 153},
    {-392, 78}, {-399, 0}, {-392, -78}, {-369, -153}, {-332, -222}, {-282, -282}, {-222, -332},
    {-153, -369}, {-78, -392}, {0, -399}, {78, -392}, {153, -369}, {222, -332}, {282, -282},
    {332, -222}, {369, -153}, {392, -78}, {399, 0}, {392, 78}, {369, 153}, {332, 222},
    {282, 282}, {222, 332}, {153, 369}, {78, 392},
    // outer ring
    {0, 500}, {-97, 490}, {-191, 461}, {-277, 415}, {-353, 353}, {-415, 277}, {-461, 191},
    {-490, 97}, {-499, 0}, {-490, -97}, {-461, -191}, {-415, -277}, {-353, -353}, {-277, -415},
    {-191, -461}, {-97, -490}, {0, -499}, {97, -490}, {191, -461}, {277, -415}, {353, -353},
    {415, -277}, {461, -191}, {490, -97}, {499, 0}, {490, 97}, {461, 191}, {415, 277},
    {353, 353}, {277, 415}, {191, 461}, {97, 490}};

IrisRings IrisRingsOnScreen() {
  // FadeLevel 0 gives s = 0 and scale 256; -128 gives s = 150 and scale 106; from -219 down s is
  // held at 256, and the inner ring collapses onto the view's centre.
  const s32 s = std::min<s32>(-FadeLevel * 300 / 256, 256);
  const s64 scale = 256 - s;
  // The index runs from 4095 down to 31 and so stays inside one turn of the tables.
  const s32 a = 4095 - (FrameCount & 127) * 32;
  const s64 c = CosTable[a];
  const s64 sn = SinTable[a];

  IrisRings rings = {};
  for (int k = 0; k < 32; ++k) {
    s64 ex = (scale * IrisWipeRing[k].x) >> 5;
    ex = ex * 320 / 240;
    const s64 ey = (scale * IrisWipeRing[k].y) >> 5;
    const s64 X = (ex * c - ey * sn) >> 6;
    const s64 Y = (ey * c + ex * sn) >> 6;
    rings.inner[k].x = ViewCentreX + static_cast<s32>((X * ViewScaleX) >> 20);
    rings.inner[k].y = ViewCentreY - static_cast<s32>((Y * ViewScaleY) >> 20);
  }
  for (int k = 0; k < 32; ++k) {
    const s64 x = IrisWipeRing[32 + k].x, y = IrisWipeRing[32 + k].y;
    const s64 X = (x * c - y * sn) / 4096;
    const s64 Y = (y * c + x * sn) / 4096;
    rings.outer[k].x = ViewCentreX + static_cast<s32>(X * ViewScaleX / 512);
    rings.outer[k].y = ViewCentreY - static_cast<s32>(Y * ViewScaleY / 512);
  }
  return rings;
}

}  // namespace tarvex
