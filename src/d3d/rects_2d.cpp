/*
 * Turns rectangles and quads already laid out in screen space into transformed-and-lit vertices
 * and appends them to the draw bucket of their texture page, without any camera projection. Two
 * paths lead there: textured rectangles and wallpaper tiles build their corners and append them
 * directly, while the split-screen bars and the iris go through one black-quad routine that uses a
 * single shared page. Pages that are not ready are skipped, not waited for. Only the iris opens
 * and closes a frame itself; the other routines just append.
 */
#include "d3d/rects_2d.h"

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "d3d/buckets.h"
#include "d3d/quad_append.h"
#include "d3d/texture_pages.h"
#include "display/framework.h"
#include "display/screen_fade.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "scene/screen_overlays.h"

namespace tarvex {

using d3d_quads::AppendQuad;
using d3d_quads::BucketPage;

namespace {

using d3d_quads::PageReady;

// The overlay quads sample a few texels in the middle of the first character
// page and are coloured opaque black, so they draw black whatever it holds.
s32 OverlayPage() { return TPageRole[TPSLOT_PLAYER0]; }
constexpr D3DCOLOR kOverlayColour = 0xFF000000u;
constexpr D3DCOLOR kWallpaperColour = 0xFFE0E0E0u;
// Screen-space faces stand at these depths, in front of the scene.
constexpr float kWallpaperDepth = 3000.0f;
constexpr float kDividerDepth = 5.1f;
constexpr float kIrisDepth = 1.1f;

// Depth must not be zero, since it is a divisor. Smaller depths give a smaller sz and a larger
// rhw, which is why the dividers and the iris use values near 1 and the wallpaper a large one.
// Corners that share one depth share one rhw, so their texture is stretched evenly, without
// perspective.
D3DTLVERTEX FlatCorner(float x, float y, float depth, D3DCOLOR colour, float tu, float tv) {
  D3DTLVERTEX c = {};
  c.sx = x;
  c.sy = y;
  c.sz = depth / FarClipZf;
  c.rhw = 1.0f / depth;
  c.color = colour;
  c.tu = tu;
  c.tv = tv;
  return c;
}

// An axis-aligned quad, corners from the top left round clockwise.
void AddOverlayRect(float left, float top, float right, float bottom, float depth) {
  D3D_AddOverlayQuad(left, top, right, top, right, bottom, left, bottom, depth);
}

// The wallpaper's texel extent per tile, as a fraction of its 256 x 256
// page: the right column is 128 texels wide and the lower row 224 high.
float WallpaperExtent(s32 texels) { return static_cast<float>(texels) / 256.0f; }

}  // namespace

s32 D3D_AddRect2D(s32 x, s32 y, float depth, s32 w, s32 h, s32 page, s32 u, s32 v, s32 tw, s32 th,
                  u32 colour) {
  if (!PageReady(page)) return 0;
  // Scales are in 1/512: with ViewScaleX at 256, x = 320 lands 160 pixels right of ViewClipLeft.
  // Results stay in floats and are not rounded to whole pixels.
  const float scaleX = static_cast<float>(ViewScaleX);
  const float scaleY = static_cast<float>(ViewScaleY);
  const float left = static_cast<float>(ViewClipLeft) + scaleX * static_cast<float>(x) / 512.0f;
  const float right = left + scaleX * static_cast<float>(w) / 512.0f;
  const float top = static_cast<float>(ViewClipTop) + scaleY * static_cast<float>(y) / 512.0f;
  const float bottom = top + scaleY * static_cast<float>(h) / 512.0f;
  // The comparisons are strict, so a rectangle that only touches an edge of the view still counts
  // as inside. One that is partly outside is appended whole, not trimmed here.
  if (left > static_cast<float>(ViewClipRight) || right < static_cast<float>(ViewClipLeft) ||
      top > static_cast<float>(ViewClipBottom) || bottom < static_cast<float>(ViewClipTop)) {
    return 0;
  }
  // The far edges lie on the cell's outer boundary: u = 64 with tw = 8 spans 0.25 to 0.28125.
  const float tu0 = static_cast<float>(u) / 256.0f;
  const float tv0 = static_cast<float>(v) / 256.0f;
  const float tu1 = static_cast<float>(u + tw) / 256.0f;
  const float tv1 = static_cast<float>(v + th) / 256.0f;
  const D3DTLVERTEX corner[4] = {FlatCorner(left, top, depth, colour, tu0, tv0),
                                 FlatCorner(right, top, depth, colour, tu1, tv0),
                                 FlatCorner(right, bottom, depth, colour, tu1, tv1),
                                 FlatCorner(left, bottom, depth, colour, tu0, tv1)};
  AppendQuad(page, corner);
  return 1;
}

void D3D_DrawWallpaper() {
  const float toX = static_cast<float>(GameViewWidth) * (1.0f / 640.0f);
  const float toY = static_cast<float>(GameViewHeight) * (1.0f / 480.0f);
  // The six tiles use consecutive pages starting at the menu slot's page. A page that is not ready
  // leaves only its own tile undrawn.
  for (int t = 0; t < 6; ++t) {
    const s32 page = TPageRole[TPSLOT_MENU] + t;
    if (!PageReady(page)) continue;
    // Entries 0 and 2 of a tile are opposite corners, top left and bottom right, which is enough
    // for an axis-aligned rectangle.
    const GridPoint a = WallpaperGrid[WallpaperTiles[t][0]];
    const GridPoint b = WallpaperGrid[WallpaperTiles[t][2]];
    const float left = static_cast<float>(GameViewLeft) + static_cast<float>(a.x) * toX;
    const float right = static_cast<float>(GameViewLeft) + static_cast<float>(b.x) * toX;
    const float top = static_cast<float>(GameViewTop) + static_cast<float>(a.y) * toY;
    const float bottom = static_cast<float>(GameViewTop) + static_cast<float>(b.y) * toY;
    // A tile samples only the used part of its page: 128 texels give 0.5 and 224 give 0.875.
    const float e = WallpaperExtent(WallpaperTileWidth[t]);
    const float f = WallpaperExtent(WallpaperTileHeight[t]);
    const D3DTLVERTEX corner[4] = {FlatCorner(left, top, kWallpaperDepth, kWallpaperColour, 0.0f, 0.0f),
                                   FlatCorner(right, top, kWallpaperDepth, kWallpaperColour, e, 0.0f),
                                   FlatCorner(right, bottom, kWallpaperDepth, kWallpaperColour, e, f),
                                   FlatCorner(left, bottom, kWallpaperDepth, kWallpaperColour, 0.0f, f)};
    AppendQuad(page, corner);
  }
}

void D3D_AddOverlayQuad(float x0, float y0, float x1, float y1, float x2, float y2, float x3, float y3,
                        float depth) {
  const s32 page = OverlayPage();
  if (!BucketPage(page)) return;
  // Its callers add at most 32 quads to a scene of their own, so the bucket
  // is only flushed when the quad would not fit at all.
  const D3DTLVERTEX corner[4] = {FlatCorner(x0, y0, depth, kOverlayColour, 0.5f, 0.5f),
                                 FlatCorner(x1, y1, depth, kOverlayColour, 0.51f, 0.5f),
                                 FlatCorner(x2, y2, depth, kOverlayColour, 0.51f, 0.51f),
                                 FlatCorner(x3, y3, depth, kOverlayColour, 0.5f, 0.51f)};
  AppendQuad(page, corner, false);
}

void D3D_DrawSplitScreenBorders() {
  if (!PageReady(OverlayPage())) return;
  // Two views get one bar, chosen by SplitSideBySide; three or more get both, and a single view
  // gets none.
  const bool horizontal = (ViewCount == 2 && SplitSideBySide == 0) || ViewCount > 2;
  const bool vertical = (ViewCount == 2 && SplitSideBySide == 1) || ViewCount > 2;
  if (horizontal) {
    // The bar is 3 pixels thick on screens wider than 320 and 1 pixel otherwise: with
    // ScreenCentreY at 240 it runs from 238 to 241, or from 239 to 240.
    const s32 top = SWIDTH > 320 ? ScreenCentreY - 2 : ScreenCentreY - 1;
    const s32 bottom = SWIDTH > 320 ? ScreenCentreY + 1 : ScreenCentreY;
    AddOverlayRect(0.0f, static_cast<float>(top), static_cast<float>(SWIDTH), static_cast<float>(bottom),
                   kDividerDepth);
  }
  if (vertical) {
    const s32 left = SHEIGHT > 240 ? ScreenCentreX - 2 : ScreenCentreX - 1;
    const s32 right = SHEIGHT > 240 ? ScreenCentreX + 1 : ScreenCentreX;
    AddOverlayRect(static_cast<float>(left), 0.0f, static_cast<float>(right), static_cast<float>(SHEIGHT),
                   kDividerDepth);
  }
}

void D3D_DrawIrisWipe() {
  // This test comes before D3D_BeginFrame so that returning early never leaves a frame open.
  if (!PageReady(OverlayPage())) return;
  D3D_BeginFrame();
  const IrisRings rings = IrisRingsOnScreen();
  for (int i = 0; i < 32; ++i) {
    // The last segment wraps round to point 0, which closes the ring.
    const int n = (i + 1) % 32;
    const IrisPoint q[4] = {rings.inner[i], rings.outer[i], rings.outer[n], rings.inner[n]};
    bool allLeft = true, allAbove = true, allRight = true, allBelow = true;
    for (const IrisPoint& p : q) {
      allLeft = allLeft && p.x < ViewClipLeft;
      allAbove = allAbove && p.y < ViewClipTop;
      allRight = allRight && p.x > ViewClipRight;
      allBelow = allBelow && p.y > ViewClipBottom;
    }
    // A segment is dropped only when all four corners lie beyond the same edge. Corners outside
    // different edges may still span the view, so that segment is kept.
    if (allLeft || allAbove || allRight || allBelow) continue;
    D3D_AddOverlayQuad(static_cast<float>(q[0].x), static_cast<float>(q[0].y), static_cast<float>(q[1].x),
                       static_cast<float>(q[1].y), static_cast<float>(q[2].x), static_cast<float>(q[2].y),
                       static_cast<float>(q[3].x), static_cast<float>(q[3].y), kIrisDepth);
  }
  D3D_EndFrame();
}

}  // namespace tarvex
