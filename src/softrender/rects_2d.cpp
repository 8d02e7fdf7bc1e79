/*
 * Turns textured rectangles into DrawPoly data on one of two paths. The PXL_AddRect2D pair and the
 * wallpaper fill the record from NextDrawPoly and link it into a bucket; an early return links
 * nothing. PXL_BlitRect2D fills the shared ScratchPoly and draws at once, so its call order
 * decides what covers what. Virtual units go through VirtualToView and so depend on the current
 * view's clip origin and scales, while the wallpaper is placed from the game view.
 */
#include "softrender/rects_2d.h"

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "race/cameras/cameras.h"
#include "raster/polygon_functions.h"
#include "softrender/draw_list.h"

namespace tarvex {

namespace {

// A whole texel coordinate in 16.16 (wrapping as a 32-bit shift does).
constexpr s32 Fx(s32 t) { return static_cast<s32>(static_cast<u32>(t) << 16); }
// The last 16.16 coordinate inside a cell that ends before texel t.
constexpr s32 FxEnd(s32 t) { return WrapSub(Fx(t), 1); }

// A value in virtual units scaled to the view (truncating toward zero).
s32 Scaled(s32 value, s32 scale) { return static_cast<s32>(s64(value) * scale / 512); }

struct ScreenRect {
  s32 left, top, right, bottom;
};

// Right and bottom are inclusive, hence the - 1. Size is scaled apart from position, so a
// rectangle keeps its pixel size wherever it stands: at scale 256, x 11 and w 16 put left 5 pixels
// in and right 7 further on, 8 pixels in all. A width that scales to 0 leaves right one less than
// left.
ScreenRect VirtualToView(s32 x, s32 y, s32 w, s32 h) {
  ScreenRect r;
  r.left = ViewClipLeft + Scaled(x, ViewScaleX);
  r.top = ViewClipTop + Scaled(y, ViewScaleY);
  r.right = r.left + Scaled(w, ViewScaleX) - 1;
  r.bottom = r.top + Scaled(h, ViewScaleY) - 1;
  return r;
}

// Corners 0 and 3 on the left, 1 and 2 on the right; 0 and 1 on top.
void SetCornerPositions(DrawPoly& p, const ScreenRect& r) {
  p.corner[0].x = p.corner[3].x = r.left;
  p.corner[1].x = p.corner[2].x = r.right;
  p.corner[0].y = p.corner[1].y = r.top;
  p.corner[2].y = p.corner[3].y = r.bottom;
}

// Writes corners 0 and 2 alone; corners 1 and 3 keep whatever texels they had. With u 64 and tw 8
// the cell runs from 64 << 16 to (72 << 16) - 1, which still lies in texel 71.
void SetSpriteTexels(DrawPoly& p, s32 u, s32 v, s32 tw, s32 th) {
  p.corner[0].u = Fx(u);
  p.corner[0].v = Fx(v);
  p.corner[2].u = FxEnd(WrapAdd(u, tw));
  p.corner[2].v = FxEnd(WrapAdd(v, th));
}

}  // namespace

void PXL_AddRect2D(s32 x, s32 y, s32 bucket, s32 w, s32 h, s32 page, s32 u, s32 v, s32 tw, s32 th,
                   s32 flags) {
  DrawPoly* const p = NextDrawPoly();
  if (p == nullptr) return;
  const ScreenRect r = VirtualToView(x, y, w, h);
  SetCornerPositions(*p, r);
  if (SpriteOffView(r.left, r.top, r.right, r.bottom)) return;
  SetSpriteTexels(*p, u, v, tw, th);
  p->tpage = static_cast<u8>(page);
  p->flags = static_cast<u16>(flags | POLY_SPRITE);
  LinkDrawPoly(bucket);
}

void PXL_AddRect2DShaded(s32 x, s32 y, s32 bucket, s32 w, s32 h, s32 page, s32 u, s32 v, s32 tw,
                         s32 th, s32 flags, s32 r, s32 g, s32 b) {
  DrawPoly* const p = NextDrawPoly();
  if (p == nullptr) return;
  const ScreenRect rect = VirtualToView(x, y, w, h);
  SetCornerPositions(*p, rect);
  if (SpriteOffView(rect.left, rect.top, rect.right, rect.bottom)) return;
  const s32 u0 = Fx(u), u1 = FxEnd(WrapAdd(u, tw));
  const s32 v0 = Fx(v), v1 = FxEnd(WrapAdd(v, th));
  // POLY_SPRITE is not added on this path, so all four corners get texels and a colour, in the
  // corner order of SetCornerPositions.
  for (int i = 0; i < 4; ++i) {
    DrawVertex& c = p->corner[i];
    c.u = (i == 0 || i == 3) ? u0 : u1;
    c.v = (i < 2) ? v0 : v1;
    c.r = r;
    c.g = g;
    c.b = b;
  }
  p->tpage = static_cast<u8>(page);
  p->flags = static_cast<u16>(flags);
  LinkDrawPoly(bucket);
}

void PXL_BlitRect2D(s32 x, s32 y, s32 w, s32 h, s32 page, s32 u, s32 v, s32 tw, s32 th, s32 flags) {
  const ScreenRect r = VirtualToView(x, y, w, h);
  SetCornerPositions(ScratchPoly, r);
  // The edges are inclusive, so equal ones mean a single pixel: w 3 at scale 256 scales to 1,
  // right equals left and nothing is drawn.
  if (!(r.left < r.right && r.top < r.bottom)) return;
  SetSpriteTexels(ScratchPoly, u, v, tw, th);
  ScratchPoly.tpage = static_cast<u8>(page);
  ScratchPoly.flags = static_cast<u16>(flags);
  pRender->Sprite3D(&ScratchPoly);
}

void PXL_DrawWallpaper() {
  const s32 bucket = DepthBand[8];
  for (int t = 0; t < 6; ++t) {
    DrawPoly* const p = NextDrawPoly();
    if (p == nullptr) return;
    // Entries 0 and 2 of a tile index its top-left and bottom-right grid points.
    const GridPoint a = WallpaperGrid[WallpaperTiles[t][0]];
    const GridPoint b = WallpaperGrid[WallpaperTiles[t][2]];
    const s32 left = GameViewLeft + a.x * GameViewWidth / 640;
    const s32 top = GameViewTop + a.y * GameViewHeight / 480;
    const s32 right = GameViewLeft + b.x * GameViewWidth / 640;
    const s32 bottom = GameViewTop + b.y * GameViewHeight / 480;
    // The tiles are laid out left to right, top to bottom; the first one
    // outside the view ends the picture.
    if (SpriteOffView(left, top, right, bottom)) return;
    p->corner[0].x = left;
    p->corner[0].y = top;
    p->corner[0].u = 0;
    p->corner[0].v = 0;
    p->corner[2].x = right;
    p->corner[2].y = bottom;
    p->corner[2].u = FxEnd(WallpaperTileWidth[t]);
    p->corner[2].v = FxEnd(WallpaperTileHeight[t]);
    p->flags = POLY_SPRITE;
    p->tpage = static_cast<u8>(TPageRole[TPSLOT_MENU] + t);
    LinkDrawPoly(bucket);
  }
}

}  // namespace tarvex
