// The software drawer of the ambient particles: each live particle becomes
// one sprite record, its rectangle projected from its camera depth, linked
// at the head of bucket depth / 8 + 24; the drops (not in use, at depth 0 or
// behind, past the draw distance, wider on screen than the size cap, off
// the view); far particles half transparent; a full pool stops it. Drawn at
// 15 and 16 bits, a sprite covers its rectangle with the cell's texels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "race/effects/ambient_particles.h"
#include "support/saved_globals.h"
#include "raster/draw_list_walk.h"
#include "softrender/ambient_sprites.h"
#include "softrender/softrender_fixture.h"

namespace tarvex {
namespace {

constexpr u8 kPage = 6;

class AmbientSpritesTest : public testing::SoftRenderTest {
 protected:
  void SetUp() override {
    SoftRenderTest::SetUp();
    saved_.KeepAll(AmbientParticles, CameraMatrix, CameraPos, ViewWidth, ViewHeight, ViewCount, SplitSideBySide,
                   pRender, SWIDTH);
    SWIDTH = 640;
    for (AmbientParticle& p : AmbientParticles) p = AmbientParticle{};
    for (auto& row : CameraMatrix)
      for (s32& m : row) m = 0;
    for (int i = 0; i < 3; ++i) CameraMatrix[i][i] = 4096;
    CameraPos[0] = CameraPos[1] = CameraPos[2] = 0;
    // A 640 x 480 view, the whole game view.
    UseView(0, 0, 640, 480);
    ViewWidth = GameViewWidth = 640;
    ViewHeight = GameViewHeight = 480;
    ViewCount = 1;
    SplitSideBySide = 1;
  }
  void TearDown() override {
    saved_.Restore();
    SoftRenderTest::TearDown();
  }

  // A live sprite particle at camera point (x, y, z) in world units.
  static AmbientParticle& Put(int slot, s32 x, s32 y, s32 z, s16 half = 32, u16 flags = POLY_SPRITE) {
    AmbientParticle& p = AmbientParticles[slot];
    p = AmbientParticle{};
    p.x = x * 256, p.y = y * 256, p.z = z * 256;
    p.halfWidth = p.halfHeight = half;
    p.flags = flags;
    p.life = 5;
    p.active = 1;
    p.u = 32, p.v = 160, p.cellSize = 32;
    p.page = kPage;
    return p;
  }

  testing::SavedGlobals saved_;
};

TEST_F(AmbientSpritesTest, ASpriteProjectsToItsRectangleAndBucket) {
  Put(3, 100, -50, 1000);
  PXL_DrawAmbientParticles();
  ASSERT_EQ(DrawPolyCount, 1);
  // Scale 512: x 100 +- 32 at depth 1000 is 35 to 67 columns right of 320,
  // y -50 -+ 32 is 9 to 41 rows below 240.
  const s32 bucket = (1000 >> 3) + 24;
  ASSERT_EQ(FilledBuckets(), (std::vector<std::pair<int, int>>{{bucket, 1}}));
  const DrawPoly& d = *DrawBuckets[bucket];
  EXPECT_EQ(d.corner[0].x, 320 + 68 * 512 / 1000);
  EXPECT_EQ(d.corner[0].y, 240 - (-18) * 512 / 1000);
  EXPECT_EQ(d.corner[2].x, 320 + 132 * 512 / 1000);
  EXPECT_EQ(d.corner[2].y, 240 - (-82) * 512 / 1000);
  EXPECT_EQ(d.corner[0].u, 32 << 16);
  EXPECT_EQ(d.corner[0].v, 160 << 16);
  EXPECT_EQ(d.corner[2].u, (64 << 16) - 1);
  EXPECT_EQ(d.corner[2].v, (192 << 16) - 1);
  EXPECT_EQ(d.tpage, kPage);
  EXPECT_EQ(d.flags, POLY_SPRITE);
}

TEST_F(AmbientSpritesTest, ParticlesNotInUseOrOutOfReachAreDropped) {
  struct Case {
    const char* what;
    s32 x, y, z;
    s32 scale;       // ViewScaleX and ViewScaleY
    s16 life, active;
    bool drawn;
  };
  const Case cases[] = {
      {"one unit in front", 0, 0, 1, 2, 5, 1, true},
      {"at the eye", 0, 0, 0, 2, 5, 1, false},
      {"behind", 0, 0, -40, 2, 5, 1, false},
      {"no life left", 0, 0, 500, 512, 0, 1, false},
      {"not active", 0, 0, 500, 512, 5, 0, false},
      {"last bucket in reach", 0, 0, (200 - 24) * 8 + 7, 512, 5, 1, true},
      {"past the draw distance", 0, 0, (200 - 24) * 8 + 8, 512, 5, 1, false},
      // 2 x 32 x 512 / 20 = 1638 columns, over the cap of 32 x 5.
      {"too close to the eye", 0, 0, 20, 512, 5, 1, false},
      {"just inside the cap", 0, 0, 205, 512, 5, 1, true},
      {"off the right", 2000, 0, 1000, 512, 5, 1, false},
      {"off the top", 0, 1000, 1000, 512, 5, 1, false},
      // The rectangle's width rounds to nothing.
      {"a point on screen", 0, 0, 5000, 1, 5, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(DrawBuckets, DrawBuckets + DrawBucketsPerView, nullptr);
    DrawPolyCount = 0;
    SetDrawDistance(200);
    ViewScaleX = ViewScaleY = c.scale;
    AmbientParticle& p = Put(0, c.x, c.y, c.z);
    p.life = c.life;
    p.active = c.active;
    PXL_DrawAmbientParticles();
    EXPECT_EQ(DrawPolyCount, c.drawn ? 1 : 0);
  }
}

TEST_F(AmbientSpritesTest, TheSizeCapFollowsTheViewsShareOfTheGameView) {
  // Depth 205 at scale 512: 159 columns wide. The cap is 5 x 32 in the whole
  // game view; a half-width view (two side by side) is measured by its
  // height, a quarter view by its width.
  struct Case {
    const char* what;
    s32 views, sideBySide, width, height;
    bool drawn;
  };
  const Case cases[] = {{"whole", 1, 1, 640, 480, true},
                        {"two side by side", 2, 1, 320, 480, true},
                        {"two stacked", 2, 0, 640, 240, true},
                        {"a quarter", 4, 1, 320, 240, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawPolyCount = 0;
    ViewCount = c.views;
    SplitSideBySide = c.sideBySide;
    ViewWidth = c.width;
    ViewHeight = c.height;
    Put(0, 0, 0, 205);
    PXL_DrawAmbientParticles();
    EXPECT_EQ(DrawPolyCount, c.drawn ? 1 : 0);
  }
  // A game view not sized yet counts as the whole screen.
  DrawPolyCount = 0;
  ViewCount = 1;
  ViewWidth = SWIDTH;
  GameViewWidth = 0;
  PXL_DrawAmbientParticles();
  EXPECT_EQ(DrawPolyCount, 1);
}

TEST_F(AmbientSpritesTest, FarParticlesAreLinkedHalfTransparent) {
  DepthBand[4] = 150;
  Put(0, 0, 0, (150 - 24) * 8, 32, POLY_SPRITE | POLY_ADDITIVE);      // bucket 150
  Put(1, 0, 0, (151 - 24) * 8, 32, POLY_SPRITE | POLY_ADDITIVE);      // bucket 151
  Put(2, 0, 0, (300 - 24) * 8, 32, POLY_SPRITE | POLY_HALFBLEND);     // bucket 300
  PXL_DrawAmbientParticles();
  ASSERT_EQ(DrawPolyCount, 3);
  EXPECT_EQ(DrawBuckets[150]->flags, POLY_SPRITE | POLY_ADDITIVE);
  EXPECT_EQ(DrawBuckets[151]->flags, POLY_SPRITE | POLY_ADDITIVE | POLY_HALFBLEND);
  EXPECT_EQ(DrawBuckets[300]->flags, POLY_SPRITE | POLY_HALFBLEND);
}

TEST_F(AmbientSpritesTest, AFullPoolStopsTheDrawer) {
  UsePool(5);
  DrawPolyCount = 2;
  for (int i = 0; i < AmbientParticleCount; ++i) Put(i, 0, 0, 400 + i * 8);
  PXL_DrawAmbientParticles();
  EXPECT_EQ(DrawPolyCount, 5);
  // Slot order: the first three particles, at the head of their buckets.
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(DrawBuckets[(400 + i * 8) / 8 + 24], nullptr) << i;
    EXPECT_TRUE(InPool(DrawBuckets[(400 + i * 8) / 8 + 24]));
  }
  EXPECT_EQ(DrawBuckets[(400 + 3 * 8) / 8 + 24], nullptr);
}

TEST_F(AmbientSpritesTest, ASpriteCoversItsRectangleWithItsCellAtFifteenAndSixteenBits) {
  testing::Page coords = testing::Page::Coordinates();
  TPageSlot[kPage] = coords.texels.data();
  // The raster fixture's 32 x 16 screen as the view and the game view.
  UseView(0, 0, testing::kWidth, testing::kHeight);  // scales 25 and 17, centre (16, 8)
  ViewWidth = GameViewWidth = testing::kWidth;
  ViewHeight = GameViewHeight = testing::kHeight;
  // Half size 20 at depth 100: columns 16 - 5 to 16 + 5, rows 8 - 3 to 8 + 3.
  Put(0, 0, 0, 100, 20);
  for (s32 bpp : {15, 16}) {
    SCOPED_TRACE(std::to_string(bpp) + " bits");
    SetDepth(bpp);
    pRender = bpp == 15 ? &PolygonFunctions15 : &PolygonFunctions16;
    std::fill(DrawBuckets, DrawBuckets + DrawBucketsPerView, nullptr);
    DrawPolyCount = 0;
    PXL_DrawAmbientParticles();
    ASSERT_EQ(DrawPolyCount, 1);
    testing::Surface16 screen(testing::kBackground, testing::kSentinel);
    Lock(screen);
    PXL_RenderDrawList(DrawDistance, 0);
    std::vector<std::string> rect(5, "");
    for (int y = 5; y <= 11; ++y) rect.push_back(std::string(11, '.') + std::string(11, '#'));
    EXPECT_EQ(screen.Mask(), rect);
    // The cell's first texel top left, its last bottom right.
    EXPECT_EQ(screen.At(11, 5), 160 << 8 | 32);
    EXPECT_EQ(screen.At(21, 11), (160 + 31) << 8 | (32 + 31));
    EXPECT_TRUE(screen.SentinelsIntact());
  }
}

}  // namespace
}  // namespace tarvex
