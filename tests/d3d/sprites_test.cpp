// The Direct3D sprite emitters: where each one's quad lands on the screen,
// the texels it samples, its depth, reciprocal depth and colour, and the
// sprites each one refuses (behind the camera, beyond the far distance, off
// the view, on a page that is not ready, or a cell past the page).
#include "d3d/sprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "d3d/flat_draw_fixture.h"
#include "display/draw_buckets.h"
#include "race/effects/racer_effects.h"
#include "race/items/collectables.h"
#include "race/race_state.h"

namespace tarvex {
namespace {

using flat_draw_test::Box;
using flat_draw_test::BoxOf;
using flat_draw_test::Quad;
using flat_draw_test::TexelsOf;

class D3DSpritesTest : public flat_draw_test::FlatDrawTest {
 protected:
  // A racer at world (x, y, z), y pointing down, in 20.12.
  static Racer RacerAt(s32 x, s32 y, s32 z) {
    Racer r = {};
    r.x = x << 12;
    r.y = y << 12;
    r.z = z << 12;
    return r;
  }
  // The one quad the call left, on `page`; an empty quad when there is none
  // or more than one anywhere.
  static Quad OnlyQuad(s32 page) {
    const std::vector<Quad> quads = BucketQuads(page);
    EXPECT_EQ(VerticesQueued(), 4) << "one sprite, on page " << page;
    return quads.size() == 1 ? quads[0] : Quad(4, D3DTLVERTEX{});
  }
};

TEST_F(D3DSpritesTest, AWorldSpriteIsA24UnitSquareOfTheRingCellForThisFrame) {
  EffectCycle16 = 15;
  D3D_DrawWorldSprite(100, 50, 500);
  const Quad q = OnlyQuad(32);
  // 320 + 512 * (100 -+ 12) / 500 and 240 - 512 * (50 +- 12) / 500, truncated.
  EXPECT_EQ(BoxOf(q), (Box{410, 177, 434, 202}));
  EXPECT_EQ(TexelsOf(q), (Box{0.9375f, 0.0f, 1.0f, 0.0625f}));
  for (const D3DTLVERTEX& v : q) {
    EXPECT_FLOAT_EQ(v.sz, 500.0f / 8000.0f);
    EXPECT_FLOAT_EQ(v.rhw, 8000.0f / 500.0f);  // 1 / sz
    EXPECT_EQ(v.color, 0xFFE0E0E0u);
    EXPECT_EQ(v.specular, 0u);
  }

  // At depth 1 the square is 24 x ViewScaleX pixels wide.
  std::fill(std::begin(VerticeCount), std::end(VerticeCount), 0);
  std::fill(std::begin(IndexCount), std::end(IndexCount), 0);
  EffectCycle16 = 0;
  D3D_DrawWorldSprite(0, 0, 1);
  const Box b = BoxOf(OnlyQuad(32));
  EXPECT_EQ(b.right - b.left, 24.0f * 512.0f);
  EXPECT_EQ(TexelsOf(OnlyQuad(32)), (Box{0.0f, 0.0f, 0.0625f, 0.0625f}));
}

TEST_F(D3DSpritesTest, SpritesFadeWithDepthAndStopAtTheFarDistance) {
  struct Case {
    s32 z;
    bool drawn;
    u32 alpha;
  };
  const Case cases[] = {
      {0, false, 0},    {-5, false, 0},  {8001, false, 0},
      {5600, true, 255},  // sz 0.7: still its own alpha
      {6400, true, 127},  // sz 0.8: |trunc(-0.1 x 1275)|
      {7600, true, 0},    // sz 0.95
      {8000, true, 0},
  };
  for (const Case& c : cases) {
    std::fill(std::begin(VerticeCount), std::end(VerticeCount), 0);
    std::fill(std::begin(IndexCount), std::end(IndexCount), 0);
    D3D_DrawWorldSprite(0, 0, c.z);
    ASSERT_EQ(VerticeCount[32], c.drawn ? 4 : 0) << "depth " << c.z;
    if (c.drawn) {
      EXPECT_EQ(Vertice[32][0].color >> 24, c.alpha) << "depth " << c.z;
    }
  }
}

TEST_F(D3DSpritesTest, SpritesOffTheViewOrOnAPageNotReadyAreNotDrawn) {
  // At depth 512 one unit is one pixel: the square spans x - 12 .. x + 12.
  struct Case {
    s32 x, y;
    bool drawn;
  };
  const Case cases[] = {
      {319 + 12, 0, true},  {320 + 12, 0, false},    // left edge at column 639, then 640
      {-320 - 12, 0, true}, {-321 - 12, 0, false},   // right edge at column 0, then -1
      {0, 240 + 12, true},  {0, 241 + 12, false},    // bottom at row 0, then -1
      {0, -239 - 12, true}, {0, -240 - 12, false},   // top at row 479, then 480
  };
  for (const Case& c : cases) {
    std::fill(std::begin(VerticeCount), std::end(VerticeCount), 0);
    std::fill(std::begin(IndexCount), std::end(IndexCount), 0);
    D3D_DrawWorldSprite(c.x, c.y, 512);
    EXPECT_EQ(VerticeCount[32], c.drawn ? 4 : 0) << c.x << ", " << c.y;
  }
  d3dappi.TextureStatus[32] = D3DTEXTURE_STATUS_LOADED;
  D3D_DrawWorldSprite(0, 0, 512);
  EXPECT_EQ(VerticesQueued(), 0);
}

TEST_F(D3DSpritesTest, PointSpritesDrawTheHomingRingsInUseFromTheirFixedPointPositions) {
  HomingCollectable list[HomingCollectableCount] = {};
  // Two rings in use, y pointing down in 1/256 unit; the rest free.
  list[3] = {100 << 8, -(50 << 8), 500 << 8, 0, 0, 0, 7, 1};
  // y 0x80 down is world y -1 (an arithmetic shift, not a truncation to 0).
  list[30] = {0, 0x80, 512 << 8, 0, 0, 0, -1, 1};
  D3D_DrawPointSprites(list);
  const std::vector<Quad> quads = BucketQuads(32);
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(BoxOf(quads[0]), (Box{410, 177, 434, 202}));
  EXPECT_EQ(BoxOf(quads[1]), (Box{308, 229, 332, 253}));
}

TEST_F(D3DSpritesTest, TheItemIconTakesItsItemsCellAndIsPulledInFrontOfTheRacer) {
  Racer racer = RacerAt(0, 0, 200);
  D3D_DrawRacerItemIcon(&racer, 0, 5);
  Quad q = OnlyQuad(32);
  // 64 x 32 units at depth 200: 320 -+ 81, 240 -+ 40.
  EXPECT_EQ(BoxOf(q), (Box{239, 200, 401, 280}));
  EXPECT_EQ(TexelsOf(q), (Box{0, 176, 63, 207}));  // the table's entries
  EXPECT_FLOAT_EQ(q[0].sz, 128.0f / (8000.0f - 72.0f));
  EXPECT_FLOAT_EQ(q[0].rhw, 1.0f / 128.0f);
  EXPECT_EQ(q[0].color, 0xFFE0E0E0u);

  std::fill(std::begin(VerticeCount), std::end(VerticeCount), 0);
  std::fill(std::begin(IndexCount), std::end(IndexCount), 0);
  // height lifts the icon: y grows downward, so a negative height is higher.
  racer = RacerAt(0, 0, 512);
  D3D_DrawRacerItemIcon(&racer, -(100 << 12), 4);
  q = OnlyQuad(32);
  EXPECT_EQ(BoxOf(q), (Box{288, 124, 352, 156}));
  EXPECT_EQ(TexelsOf(q), (Box{192, 144, 255, 175}));
}

TEST_F(D3DSpritesTest, TheItemIconIsRefusedNearTheCameraAndForACellPastThePage) {
  struct Case {
    s32 z, item;
    bool drawn;
  };
  const Case cases[] = {
      {72, 1, false}, {73, 1, true},   // the pulled depth must stay 1 or more
      {400, 12, true},                  // the last row of cells that fits: v 208..239
      {400, 13, false},                 // its cell would reach past the page
      {400, 1000, false},
  };
  for (const Case& c : cases) {
    std::fill(std::begin(VerticeCount), std::end(VerticeCount), 0);
    std::fill(std::begin(IndexCount), std::end(IndexCount), 0);
    Racer racer = RacerAt(0, 0, c.z);
    D3D_DrawRacerItemIcon(&racer, 0, c.item);
    EXPECT_EQ(VerticesQueued(), c.drawn ? 4 : 0) << "depth " << c.z << ", item " << c.item;
  }
}

TEST_F(D3DSpritesTest, TheMagnetAuraGrowsWithItsSizeAndTakesItsCellAlphaAndPage) {
  Racer racer = RacerAt(0, 0, 512);
  AuraPhase = 6;
  D3D_DrawRacerStatusSprite(&racer, 0, -1, 8);
  Quad q = OnlyQuad(32);
  // 80 x 112 units at depth 512 are 80 x 112 pixels.
  EXPECT_EQ(BoxOf(q), (Box{280, 184, 360, 296}));
  EXPECT_EQ(TexelsOf(q), (Box{128, 176, 191, 239}));
  EXPECT_EQ(q[0].color, 0x80E0E0E0u);
  EXPECT_FLOAT_EQ(q[0].sz, 440.0f / (8000.0f - 24.0f));

  struct Case {
    s32 count, parity, alphaCaps;
    s32 page;  // -1: nothing drawn
    Box texels;
    u32 alpha;
  };
  const Case cases[] = {
      {-1, 1, 0, 32, {128, 176, 191, 239}, 255},  // no alpha blending on the device
      {300, 1, 1, 33, {128, 64, 191, 127}, 96},   // AuraPhase 6: the cell (128, 64)
      {60, 1, 1, 33, {128, 64, 191, 127}, 96},
      {59, 1, 1, -1, {}, 0},  // the last 59 frames blink
      {30, 1, 1, -1, {}, 0},
      {30, 0, 1, 33, {128, 64, 191, 127}, 96},
      {1, 0, 1, 33, {128, 64, 191, 127}, 96},
  };
  for (const Case& c : cases) {
    std::fill(std::begin(VerticeCount), std::end(VerticeCount), 0);
    std::fill(std::begin(IndexCount), std::end(IndexCount), 0);
    FrameCounters[1] = c.parity;
    d3d_alpha = c.alphaCaps;
    D3D_DrawRacerStatusSprite(&racer, 0, c.count, 0);
    if (c.page < 0) {
      EXPECT_EQ(VerticesQueued(), 0) << "count " << c.count;
      continue;
    }
    q = OnlyQuad(c.page);
    EXPECT_EQ(BoxOf(q), (Box{272, 192, 368, 288})) << "count " << c.count;
    EXPECT_EQ(TexelsOf(q), c.texels) << "count " << c.count;
    EXPECT_EQ(q[0].color >> 24, c.alpha) << "count " << c.count;
  }
}

TEST_F(D3DSpritesTest, TheSurfaceSpriteTakesItsCharactersCell) {
  struct Case {
    s32 type;
    bool drawn;
    Box texels;
  };
  const Case cases[] = {
      {0, true, {96, 48, 143, 95}},
      {2, true, {192, 48, 239, 95}},
      {9, true, {192, 96, 239, 143}},
      {4, false, {}},  // a cell past the page's right edge
  };
  Racer racer = RacerAt(0, 0, 512);
  for (const Case& c : cases) {
    std::fill(std::begin(VerticeCount), std::end(VerticeCount), 0);
    std::fill(std::begin(IndexCount), std::end(IndexCount), 0);
    D3D_DrawRacerSurfaceSprite(&racer, 0, c.type);
    if (!c.drawn) {
      EXPECT_EQ(VerticesQueued(), 0) << "type " << c.type;
      continue;
    }
    const Quad q = OnlyQuad(32);
    EXPECT_EQ(BoxOf(q), (Box{280, 200, 360, 280})) << "type " << c.type;
    EXPECT_EQ(TexelsOf(q), c.texels) << "type " << c.type;
    EXPECT_FLOAT_EQ(q[0].sz, 488.0f / (8000.0f - 24.0f));
    EXPECT_FLOAT_EQ(q[0].rhw, 1.0f / 488.0f);
  }
}

TEST_F(D3DSpritesTest, ParticlesDrawTheirAnimationCellsWithTheirFlagsAlpha) {
  Particle pool[ParticleCount] = {};
  auto particle = [](s32 x, u16 flags, s32 frame, s16 step, s16 size, u8 u, u8 v, u8 page) {
    Particle p = {};
    p.x = x << 8;
    p.z = 512 << 8;
    p.life = 5;
    p.flags = flags;
    p.frame = frame;
    p.frameStep = step;
    p.halfSize = 8;
    p.cellSize = size;
    p.firstU = u;
    p.rowV = v;
    p.page = page;
    return p;
  };
  pool[0] = particle(-200, POLY_SPRITE, 32, 16, 16, 32, 208, 32);        // third cell: u 64
  pool[1] = particle(-100, POLY_SPRITE | POLY_HALFBLEND, 0, 16, 16, 0, 224, 33);
  pool[2] = particle(0, POLY_SPRITE | POLY_ADDITIVE, 16, 16, 16, 0, 96, 32);  // a spark: 64 further
  pool[3] = particle(100, POLY_HALFBLEND | POLY_ADDITIVE, 48, 0, 16, 192, 128, 33);  // its first animation cell
  pool[4] = particle(0, 0, 0, 16, 16, 0, 0, 32);
  pool[4].life = 0;  // free
  pool[5] = particle(0, 0, 16, 16, 16, 240, 0, 32);  // the next cell would lie past the page
  pool[6] = particle(0, 0, 0, 16, 16, 0, 0, 200);    // a page without a bucket
  pool[7] = particle(0, 0, 0, 16, 0, 0, 0, 32);      // an empty cell
  pool[63] = particle(200, 0, 0, 16, 32, 224, 224, 32);  // the last entry, the page's last cell
  D3D_DrawAnimSprites(pool);

  const std::vector<Quad> effects = BucketQuads(32);
  const std::vector<Quad> misc = BucketQuads(33);
  ASSERT_EQ(effects.size(), 3u);
  ASSERT_EQ(misc.size(), 2u);
  EXPECT_EQ(VerticesQueued(), 20);
  // Half size 8 at depth 512: 16 pixels square around x.
  EXPECT_EQ(BoxOf(effects[0]), (Box{112, 232, 128, 248}));
  EXPECT_EQ(TexelsOf(effects[0]), (Box{64, 208, 79, 223}));
  EXPECT_EQ(effects[0][0].color, 0xFFE0E0E0u);
  EXPECT_EQ(TexelsOf(misc[0]), (Box{0, 224, 15, 239}));
  EXPECT_EQ(misc[0][0].color, 0x80E0E0E0u);
  EXPECT_EQ(TexelsOf(effects[1]), (Box{80, 96, 95, 111}));
  EXPECT_EQ(effects[1][0].color, 0xC0E0E0E0u);
  EXPECT_EQ(TexelsOf(misc[1]), (Box{192, 128, 207, 143}));
  EXPECT_EQ(misc[1][0].color, 0x80E0E0E0u);  // half-transparent wins
  EXPECT_EQ(TexelsOf(effects[2]), (Box{224, 224, 255, 255}));
  EXPECT_FLOAT_EQ(effects[2][0].sz, 440.0f / (8000.0f - 72.0f));
  EXPECT_FLOAT_EQ(effects[2][0].rhw, 1.0f / 440.0f);
}

}  // namespace
}  // namespace tarvex
