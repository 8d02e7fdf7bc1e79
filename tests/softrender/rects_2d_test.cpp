// The 2D emitters: 640 x 480 virtual units scaled to each view, the edge of
// the view, the immediate blit and the wallpaper tiles.
#include <gtest/gtest.h>

#include <vector>

#include "assets/texture_pages.h"
#include "softrender/rects_2d.h"
#include "softrender/softrender_fixture.h"

namespace tarvex {
namespace {

using testing::SoftRenderTest;

// Checks rectangle emitters by passing them virtual units and reading back the records they
// produce. Each test sets the view first, because both scale and origin come from it, then
// inspects DrawPolyCount, a bucket's head or DrawList. The blit test swaps in a recording sprite
// function instead, since a blit bypasses the buckets. All of them work on shared globals, and the
// counts they expect assume an empty draw list at the start.
class Rects2DTest : public SoftRenderTest {};

TEST_F(Rects2DTest, VirtualUnitsSpanEveryViewWhateverItsSize) {
  struct Case {
    const char* name;
    s32 viewLeft, viewTop, viewWidth, viewHeight;
    s32 x, y, w, h;
    s32 left, top, right, bottom;
  };
  // Right and bottom are inclusive. In the stacked view, y = 240 lands on 240 + 240 / 2 = 360, and
  // 48 units become 24 rows, ending at 383. Position and size are scaled separately: at 1024 wide,
  // 100 * 819 / 512 gives 159 and 10 * 819 / 512 gives 15, so right is 159 + 15 - 1 = 173, where
  // scaling 110 in one go would give 174.
  const Case cases[] = {
      {"whole 640 x 480 view", 0, 0, 640, 480, 0, 0, 640, 480, 0, 0, 639, 479},
      {"whole 320 x 240 view", 0, 0, 320, 240, 0, 0, 640, 480, 0, 0, 319, 239},
      {"bottom-right quarter view", 320, 240, 320, 240, 0, 0, 640, 480, 320, 240, 639, 479},
      {"centre cell, 640 view", 0, 0, 640, 480, 320, 240, 64, 48, 320, 240, 383, 287},
      {"centre cell, stacked view", 0, 240, 640, 240, 320, 240, 64, 48, 320, 360, 383, 383},
      {"centre cell, quarter view", 320, 0, 320, 240, 320, 240, 64, 48, 480, 120, 511, 143},
      // Scales of 819 (819.2 truncated): each product is truncated too.
      {"1024 x 768 view", 0, 0, 1024, 768, 100, 100, 10, 10, 159, 159, 173, 173},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Heads and count are emptied together for each case, so the head of bucket 7 can only be the
    // record just added.
    std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
    DrawPolyCount = 0;
    UseView(c.viewLeft, c.viewTop, c.viewWidth, c.viewHeight);
    PXL_AddRect2D(c.x, c.y, 7, c.w, c.h, 3, 16, 32, 64, 8, POLY_HALFBLEND);
    ASSERT_EQ(DrawPolyCount, 1);
    const DrawPoly* p = DrawBuckets[7];
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->corner[0].x, c.left);
    EXPECT_EQ(p->corner[0].y, c.top);
    EXPECT_EQ(p->corner[2].x, c.right);
    EXPECT_EQ(p->corner[2].y, c.bottom);
    EXPECT_EQ(p->corner[0].u, 16 << 16);
    EXPECT_EQ(p->corner[0].v, 32 << 16);
    // Texture coordinates are 16.16 fixed point, and the far edge stops one step short of texel 16
    // + 64 = 80, so the neighbouring texel is not reached.
    EXPECT_EQ(p->corner[2].u, (80 << 16) - 1);
    EXPECT_EQ(p->corner[2].v, (40 << 16) - 1);
    EXPECT_EQ(p->flags, POLY_SPRITE | POLY_HALFBLEND);
    EXPECT_EQ(p->tpage, 3);
  }
}

TEST_F(Rects2DTest, ARectangleEndingOnTheViewsLeftColumnIsKeptOnePixelFurtherIsNot) {
  UseView(100, 0, 640, 480);  // one unit is one pixel
  // The left edge is 100 - 10 = 90, so 11 columns end at 90 + 11 - 1 = 100, the view's first
  // column. Ten columns end at 99 and add no record.
  PXL_AddRect2D(-10, 0, 2, 11, 20, 0, 0, 0, 8, 8, 0);  // right = 100
  EXPECT_EQ(DrawPolyCount, 1);
  PXL_AddRect2D(-10, 0, 2, 10, 20, 0, 0, 0, 8, 8, 0);  // right = 99
  EXPECT_EQ(DrawPolyCount, 1);
  // The shaded emitter must apply the same left-edge rule, so the count stays at 1.
  PXL_AddRect2DShaded(-10, 0, 2, 10, 20, 0, 0, 0, 8, 8, 0x49, 1, 2, 3);
  EXPECT_EQ(DrawPolyCount, 1);
  // A rectangle in a bucket outside the view's heads is dropped too.
  PXL_AddRect2D(0, 0, DrawBucketsPerView, 10, 10, 0, 0, 0, 8, 8, 0);
  EXPECT_EQ(DrawPolyCount, 1);
}

TEST_F(Rects2DTest, ShadedRectangleKeepsItsFlagsAndLightsEveryCorner) {
  UseView(0, 0, 640, 480);
  // The three channels differ by one, so swapped channels would show up in the corner checks.
  const s32 light = (40 + 128) * 8192;
  PXL_AddRect2DShaded(10, 20, 4, 30, 40, 5, 8, 16, 32, 64, 0x49, light, light + 1, light + 2);
  const DrawPoly* p = DrawBuckets[4];
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->flags, 0x49);
  const s32 u0 = 8 << 16, u1 = (40 << 16) - 1, v0 = 16 << 16, v1 = (80 << 16) - 1;
  // Corners run clockwise from the top left; 30 units from x = 10 end at 39, and 40 from y = 20
  // end at 59.
  const s32 want[4][4] = {{10, 20, u0, v0}, {39, 20, u1, v0}, {39, 59, u1, v1}, {10, 59, u0, v1}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const DrawVertex& c = p->corner[i];
    EXPECT_EQ(c.x, want[i][0]);
    EXPECT_EQ(c.y, want[i][1]);
    EXPECT_EQ(c.u, want[i][2]);
    EXPECT_EQ(c.v, want[i][3]);
    EXPECT_EQ(c.r, light);
    EXPECT_EQ(c.g, light + 1);
    EXPECT_EQ(c.b, light + 2);
  }
}

std::vector<DrawPoly> Blitted;
// Stores a copy, so the checks do not depend on the record outliving the call.
void Rects2dRecordSprite(DrawPoly* poly) { Blitted.push_back(*poly); }

TEST_F(Rects2DTest, BlitDrawsAtOnceOnlyWhatIsMoreThanOnePixelEachWay) {
  // Only the sprite entry of a copied table is replaced, which leaves the shared 16-bit table
  // unchanged.
  PolygonFunctions recorder = PolygonFunctions16;
  recorder.Sprite3D = Rects2dRecordSprite;
  pRender = &recorder;
  Blitted.clear();
  UseView(0, 0, 320, 240);  // two units a pixel
  PXL_BlitRect2D(10, 10, 2, 40, 0, 0, 0, 8, 8, 0);  // one pixel wide
  PXL_BlitRect2D(10, 10, 40, 3, 0, 0, 0, 8, 8, 0);  // one pixel high
  EXPECT_TRUE(Blitted.empty());
  // Four units make two pixels, the narrowest width that is drawn: columns 5 to 6. Forty units
  // make 20 rows, 5 to 24.
  PXL_BlitRect2D(10, 10, 4, 40, 6, 1, 2, 8, 8, POLY_ADDITIVE);
  ASSERT_EQ(Blitted.size(), 1u);
  EXPECT_EQ(Blitted[0].corner[0].x, 5);
  EXPECT_EQ(Blitted[0].corner[2].x, 6);
  EXPECT_EQ(Blitted[0].corner[0].y, 5);
  EXPECT_EQ(Blitted[0].corner[2].y, 24);
  EXPECT_EQ(Blitted[0].corner[2].u, (9 << 16) - 1);
  EXPECT_EQ(Blitted[0].flags, POLY_ADDITIVE);  // as given: the member reads the mode
  EXPECT_EQ(Blitted[0].tpage, 6);
  // Nothing went into the buckets.
  EXPECT_EQ(DrawPolyCount, 0);
  EXPECT_TRUE(FilledBuckets().empty());
}

TEST_F(Rects2DTest, WallpaperCoversTheGameViewWithSixPages) {
  UseView(0, 0, 640, 480);
  GameViewLeft = 0;
  GameViewTop = 0;
  GameViewWidth = 640;
  GameViewHeight = 480;
  const s32 savedMenu = TPageRole[TPSLOT_MENU];
  TPageRole[TPSLOT_MENU] = 12;
  PXL_DrawWallpaper();
  // The role is put back before the first assertion, because a failing ASSERT leaves the test at
  // once.
  TPageRole[TPSLOT_MENU] = savedMenu;
  ASSERT_EQ(DrawPolyCount, 6);
  const int bucket = DepthBand[8];
  EXPECT_EQ(bucket, 776);
  ASSERT_EQ(FilledBuckets(), (std::vector<std::pair<int, int>>{{bucket, 6}}));
  // Each row holds left, top, right, bottom, then texture width and height. Pages are 256 square,
  // so the third column is cut to 640 - 512 = 128 and the second row to 480 - 256 = 224. Unlike
  // the rectangles above, right and bottom equal the next tile's start.
  const s32 want[6][6] = {{0, 0, 256, 256, 256, 256},   {256, 0, 512, 256, 256, 256},
                          {512, 0, 640, 256, 128, 256}, {0, 256, 256, 480, 256, 224},
                          {256, 256, 512, 480, 256, 224}, {512, 256, 640, 480, 128, 224}};
  for (int t = 0; t < 6; ++t) {
    SCOPED_TRACE(t);
    const DrawPoly& p = DrawList[t];
    EXPECT_EQ(p.corner[0].x, want[t][0]);
    EXPECT_EQ(p.corner[0].y, want[t][1]);
    EXPECT_EQ(p.corner[2].x, want[t][2]);
    EXPECT_EQ(p.corner[2].y, want[t][3]);
    EXPECT_EQ(p.corner[2].u, (want[t][4] << 16) - 1);
    EXPECT_EQ(p.corner[2].v, (want[t][5] << 16) - 1);
    EXPECT_EQ(p.tpage, 12 + t);
    EXPECT_EQ(p.flags, POLY_SPRITE);
  }
}

}  // namespace
}  // namespace tarvex
