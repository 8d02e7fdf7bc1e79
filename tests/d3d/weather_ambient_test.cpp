// The Direct3D weather and ambient particles: the quad each particle leaves
// in its page's bucket (corners, depth, colour, texels), which ones are left
// out, the distance fade of the weather, the views' shares of the weather's
// pool, and the on-screen marks the weather's update recycles particles by.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "d3d/ambient_sprites.h"
#include "d3d/flat_draw_fixture.h"
#include "d3d/weather_particles.h"
#include "display/draw_buckets.h"
#include "net/network.h"
#include "race/effects/ambient_particles.h"
#include "race/effects/weather.h"
#include "race/race_state.h"

namespace tarvex {
namespace {

using flat_draw_test::Box;
using flat_draw_test::BoxOf;
using flat_draw_test::Quad;
using flat_draw_test::TexelsOf;

// Every drop and sparkle built here carries this page number, and the tests read the bucket and
// the texture status at the same index, so the three have to agree.
constexpr s32 kWeatherAmbientEffects = 32;

// Sets up a view in which nothing is visible by default. A test places particles in chosen slots,
// and whatever reaches the bucket comes from those slots.
class D3DWeatherAmbientTest : public flat_draw_test::FlatDrawTest {
 protected:
  void SetUp() override {
    FlatDrawTest::SetUp();
    // The globals are saved before the lines below overwrite them; saved any later, the test's own
    // values would be the ones put back.
    kept_.KeepAll(WeatherParticles, WeatherSplit, AmbientParticles, Weather, Course, GameMode, SubMode, NetGame,
                  NetRace);
    std::fill(std::begin(WeatherParticles), std::end(WeatherParticles), WeatherParticle{});
    std::fill(std::begin(AmbientParticles), std::end(AmbientParticles), AmbientParticle{});
    // One view: every particle is its; all of them behind the camera.
    const s32 split[5] = {0, 128, 128, 128, 128};
    // View v owns the slots from split[v] up to, not including, split[v + 1]. Here view 0 gets 0
    // to 127 and the other views get empty ranges.
    std::copy(std::begin(split), std::end(split), WeatherSplit);
    // Positions carry 8 fractional bits, so this is 100 units behind the eye. The ambient slots
    // need no such step: zeroed, they are inactive.
    for (WeatherParticle& p : WeatherParticles) p.z = -(100 << 8);
    // These values let rain be drawn. The test of where no weather falls changes them row by row
    // to find what suppresses it.
    Weather = 1;
    Course = 1;
    GameMode = 0;
    SubMode = 0;
    NetGame = 0;
    NetRace = 0;
  }

  // A rain drop of the Direct3D cell at world (x, y, z), y up.
  static WeatherParticle Drop(s32 x, s32 y, s32 z) {
    WeatherParticle p = {};
    p.x = x << 8;
    p.y = y << 8;
    p.z = z << 8;
    // Half sizes are in whole world units, without the 8 fractional bits of the position.
    p.halfWidth = p.halfHeight = 6;
    // 224 + 32 - 1 = 255, so the cell ends exactly on the page's last column; any larger u would
    // run past it.
    p.u = 224;
    p.v = 208;
    p.cellWidth = 32;
    p.cellHeight = 16;
    p.page = kWeatherAmbientEffects;
    p.flags = 0x8020;
    p.onScreen = 7;  // neither 0 nor 1: shows whether the drawing wrote it
    return p;
  }

  // An ambient sparkle of 16 x 16 texels at world (x, y, z).
  static AmbientParticle Sparkle(s32 x, s32 y, s32 z, u16 flags) {
    AmbientParticle p = {};
    p.x = x << 8;
    p.y = y << 8;
    p.z = z << 8;
    p.halfWidth = p.halfHeight = 20;
    p.flags = flags;
    p.u = 64;
    p.v = 96;
    p.cellSize = 16;
    p.page = kWeatherAmbientEffects;
    // Both active and life must be nonzero for the particle to be drawn; the test of left-out
    // particles clears them one at a time.
    p.active = 1;
    p.life = 5;
    return p;
  }
};

// --- weather ------------------------------------------------------------------

TEST_F(D3DWeatherAmbientTest, ADropIsAQuadOfItsCellAtItsDepthThreeQuartersOpaque) {
  WeatherParticles[0] = Drop(0, 0, 512);
  D3D_DrawWeather(0);
  const std::vector<Quad> q = BucketQuads(kWeatherAmbientEffects);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(VerticesQueued(), 4);
  // 6 units either side at depth 512 are 6 pixels.
  EXPECT_EQ(BoxOf(q[0]), (Box{314, 234, 326, 246}));
  // Texel bounds are inclusive: 224 + 32 - 1 = 255 across and 208 + 16 - 1 = 223 down.
  EXPECT_EQ(TexelsOf(q[0]), (Box{224, 208, 255, 223}));
  for (const D3DTLVERTEX& v : q[0]) {
    // Depth is stored as a fraction of the far distance, 8000, while rhw is the plain reciprocal
    // of the depth.
    EXPECT_FLOAT_EQ(v.sz, 512.0f / 8000.0f);
    EXPECT_FLOAT_EQ(v.rhw, 1.0f / 512.0f);
    // Alpha 0xC0 is 192 of 256, the three quarters of the test's name; the drop has no colour of
    // its own, just an even grey.
    EXPECT_EQ(v.color, 0xC0E0E0E0u);
  }
  EXPECT_EQ(WeatherParticles[0].onScreen, 1);
}

TEST_F(D3DWeatherAmbientTest, DropsFadeWithDistanceAndOnlyThoseInFrontOfTheCameraCountAsOnScreen) {
  struct Case {
    const char* what;
    s32 x, y, z;
    s16 onScreen;
    bool drawn;
    u32 alpha;
  };
  // The fade reaches zero at 0.9 of the far distance: 6400 / 8000 is 0.8, and 0.1 x 1275 = 127.5
  // is cut to 127. A fully faded drop is still queued, with alpha 0. The mark follows depth and
  // height, not the view's edges: x = 400 at depth 512 lands at pixel 720, outside the view, yet
  // is marked 1.
  const Case cases[] = {
      {"near", 0, 0, 5600, 1, true, 192},       // depth 0.7 of the far distance
      {"fading", 0, 0, 6400, 1, true, 127},     // 0.8: |trunc(-0.1 x 1275)|
      {"faded", 0, 0, 7600, 1, true, 0},        // 0.95
      {"at the far distance", 0, 0, 8000, 1, true, 0},
      {"past it", 0, 0, 8001, 0, false, 0},
      {"at the eye", 0, 0, 0, 0, false, 0},
      {"behind", 0, 0, -50, 0, false, 0},
      {"under the ground", 0, -1, 512, 0, false, 0},
      {"right of the view", 400, 0, 512, 1, false, 0},  // still counts as on screen
      {"above the view", 0, 300, 512, 1, false, 0},
      {"at the depth of one unit", 0, 0, 1, 1, true, 192},  // no size limit
  };
  for (const Case& c : cases) {
    EmptyBuckets();
    // A fresh drop puts the mark back to 7, so a 0 or 1 left by the previous row cannot pass for
    // this row's result.
    WeatherParticles[5] = Drop(c.x, c.y, c.z);
    D3D_DrawWeather(0);
    EXPECT_EQ(WeatherParticles[5].onScreen, c.onScreen) << c.what;
    // Has to stop the test on a mismatch, since the colour check below reads the bucket's first
    // vertex.
    ASSERT_EQ(VerticeCount[kWeatherAmbientEffects], c.drawn ? 4 : 0) << c.what;
    if (c.drawn) {
      EXPECT_EQ(Vertice[kWeatherAmbientEffects][0].color, c.alpha << 24 | 0xE0E0E0u) << c.what;
    }
  }
}

TEST_F(D3DWeatherAmbientTest, EachViewDrawsItsShareOfTheWeatherAndANetworkGameAllOfIt) {
  const s32 split[5] = {0, 64, 128, 128, 128};
  std::copy(std::begin(split), std::end(split), WeatherSplit);
  // Slot 10 falls in view 0's share and slot 70 in view 1's. Their left edges tell them apart: 320
  // - 100 - 6 = 214 and 320 + 100 - 6 = 414.
  WeatherParticles[10] = Drop(-100, 0, 512);
  WeatherParticles[70] = Drop(100, 0, 512);
  struct Case {
    s32 view;
    s32 net;
    std::vector<float> lefts;
  };
  const Case cases[] = {
      {0, 0, {214}},
      {1, 0, {414}},
      {4, 0, {}},  // no such view
      {1, 1, {214, 414}},
  };
  for (const Case& c : cases) {
    EmptyBuckets();
    // With a network game on, the view's range is ignored: view 1 also draws slot 10, and the
    // quads come out in slot order.
    NetGame = c.net;
    D3D_DrawWeather(c.view);
    std::vector<float> lefts;
    for (const Quad& q : BucketQuads(kWeatherAmbientEffects)) lefts.push_back(BoxOf(q).left);
    EXPECT_EQ(lefts, c.lefts) << "view " << c.view << " net " << c.net;
  }
}

TEST_F(D3DWeatherAmbientTest, NoWeatherIsDrawnWhereNoneFallsOrWithoutTheEffectsPage) {
  struct Case {
    const char* what;
    s32 weather, course, mode, submode;
    bool effectsReady;
    bool drawn;
  };
  // Time attack is mode 2, but the mode alone does not stop the rain: submode 1 does and submode 2
  // does not.
  const Case cases[] = {
      {"rain", 1, 1, 0, 0, true, true},
      {"snow", 2, 4, 0, 0, true, true},
      {"clear", 0, 1, 0, 0, true, false},
      {"the emerald course", 1, 5, 0, 0, true, false},
      {"one-racer time attack", 1, 1, 2, 1, true, false},
      {"time attack against others", 1, 1, 2, 2, true, true},
      {"the effects page not ready", 1, 1, 0, 0, false, false},
  };
  for (const Case& c : cases) {
    EmptyBuckets();
    WeatherParticles[0] = Drop(0, 0, 512);
    Weather = c.weather;
    Course = c.course;
    GameMode = c.mode;
    SubMode = c.submode;
    // A status of LOADED is not enough for drawing; the page must be READY.
    d3dappi.TextureStatus[kWeatherAmbientEffects] =
        c.effectsReady ? D3DTEXTURE_STATUS_READY : D3DTEXTURE_STATUS_LOADED;
    D3D_DrawWeather(0);
    EXPECT_EQ(VerticesQueued(), c.drawn ? 4 : 0) << c.what;
    // Nothing drawn at all leaves the on-screen marks as they were.
    EXPECT_EQ(WeatherParticles[0].onScreen, c.drawn ? 1 : 7) << c.what;
  }
}

TEST_F(D3DWeatherAmbientTest, AWeatherCellPastThePageIsNotDrawn) {
  WeatherParticles[0] = Drop(0, 0, 512);
  // The neighbouring u of 224 fits exactly, so this drop, otherwise in plain view, fails on its
  // texels alone.
  WeatherParticles[0].u = 240;  // 32 texels from 240 pass column 255
  WeatherParticles[1] = Drop(0, 0, 512);
  WeatherParticles[1].page = 60;  // no such bucket
  D3D_DrawWeather(0);
  EXPECT_EQ(VerticesQueued(), 0);
}

// --- ambient particles ------------------------------------------------------------

TEST_F(D3DWeatherAmbientTest, AnAmbientParticleIsAQuadOfItsCellWhoseAlphaComesFromItsBlend) {
  struct Case {
    u16 flags;
    u32 alpha;
  };
  // The additive flag takes precedence: with both blends set the alpha is 0xC0, not 0x80. With
  // neither, the sprite is opaque.
  const Case cases[] = {
      {POLY_SPRITE | POLY_ADDITIVE, 0xC0},
      {POLY_SPRITE | POLY_HALFBLEND, 0x80},
      {POLY_SPRITE | POLY_ADDITIVE | POLY_HALFBLEND, 0xC0},
      {POLY_SPRITE, 0xFF},
  };
  for (const Case& c : cases) {
    EmptyBuckets();
    AmbientParticles[9] = Sparkle(0, 0, 512, c.flags);
    D3D_DrawAmbientParticles();
    const std::vector<Quad> q = BucketQuads(kWeatherAmbientEffects);
    ASSERT_EQ(q.size(), 1u) << c.flags;
    EXPECT_EQ(VerticesQueued(), 4);
    // The half size of 20 units gives 20 pixels at depth 512: 320 - 20 to 340 across, 240 - 20 to
    // 260 down.
    EXPECT_EQ(BoxOf(q[0]), (Box{300, 220, 340, 260}));
    EXPECT_EQ(TexelsOf(q[0]), (Box{64, 96, 79, 111}));
    for (const D3DTLVERTEX& v : q[0]) {
      EXPECT_FLOAT_EQ(v.sz, 512.0f / 8000.0f);
      EXPECT_FLOAT_EQ(v.rhw, 1.0f / 512.0f);
      EXPECT_EQ(v.color, c.alpha << 24 | 0xE0E0E0u) << c.flags;
    }
  }
}

TEST_F(D3DWeatherAmbientTest, AmbientParticlesAreLeftOutByStateDepthViewAndPage) {
  struct Case {
    const char* what;
    s32 z;
    s16 active, life;
    u8 page;
    bool pageReady;
    s32 x;
    bool drawn;
  };
  // Each row after the first two changes one thing about a visible sparkle. At x = -341 the right
  // edge is 320 - 341 + 20 = -1, off the view; at -340 it is 0, which still counts as inside.
  const Case cases[] = {
      {"drawn", 512, 1, 5, 32, true, 0, true},
      {"one unit in front", 1, 1, 5, 32, true, 0, true},
      {"at the eye", 0, 1, 5, 32, true, 0, false},
      {"behind", -10, 1, 5, 32, true, 0, false},
      {"at the far distance, not faded", 8000, 1, 5, 32, true, 0, true},
      {"past it", 8001, 1, 5, 32, true, 0, false},
      {"inactive slot", 512, 0, 5, 32, true, 0, false},
      {"life over", 512, 1, 0, 32, true, 0, false},
      {"page not ready", 512, 1, 5, 32, false, 0, false},
      {"page without a bucket", 512, 1, 5, 200, true, 0, false},
      {"left of the view", 512, 1, 5, 32, true, -341, false},
      {"touching the left edge", 512, 1, 5, 32, true, -340, true},
  };
  for (const Case& c : cases) {
    EmptyBuckets();
    AmbientParticle p = Sparkle(c.x, 0, c.z, POLY_SPRITE | POLY_ADDITIVE);
    p.active = c.active;
    p.life = c.life;
    p.page = c.page;
    // Slot 63 is the last of the 64, so a loop that stopped short would fail the drawn rows.
    AmbientParticles[63] = p;
    d3dappi.TextureStatus[kWeatherAmbientEffects] = c.pageReady ? D3DTEXTURE_STATUS_READY : D3DTEXTURE_STATUS_LOADED;
    D3D_DrawAmbientParticles();
    EXPECT_EQ(VerticesQueued(), c.drawn ? 4 : 0) << c.what;
    if (c.drawn) {
      // The alpha stays 0xC0 even at depth 8000, where a weather drop has already faded to 0.
      EXPECT_EQ(Vertice[kWeatherAmbientEffects][0].color >> 24, 0xC0u) << c.what;
    }
  }
}

TEST_F(D3DWeatherAmbientTest, AFullBucketIsDrawnBeforeTheNextParticleGoesIn) {
  // The title's 64 sparks and the rest of the page's bucket: every sprite is
  // kept, whole, across the flush.
  for (AmbientParticle& p : AmbientParticles) p = Sparkle(0, 0, 512, POLY_SPRITE | POLY_ADDITIVE);
  // Both counts describe the same 120 quads, at 4 vertices and 6 indices each, and must be set
  // together.
  VerticeCount[kWeatherAmbientEffects] = 480;
  IndexCount[kWeatherAmbientEffects] = 720;
  D3D_DrawAmbientParticles();
  // 480 + 4 x 4 = 496 > 493 after four: the fifth starts an empty bucket.
  EXPECT_EQ(VerticeCount[kWeatherAmbientEffects], 60 * 4);
  EXPECT_EQ(IndexCount[kWeatherAmbientEffects], 60 * 6);
  BucketQuads(kWeatherAmbientEffects);
}

}  // namespace
}  // namespace tarvex
