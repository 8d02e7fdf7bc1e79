// The software weather drawing: a view's share of the particles as additive
// sprites in its buckets, and the on-screen word that sends a particle the
// drawing could not place back in front of the camera.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/level_state.h"
#include "display/framework.h"
#include "net/network.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "race/saved_globals.h"
#include "race/effects/weather.h"
#include "softrender/draw_list.h"
#include "softrender/weather_pass.h"

namespace tarvex {
namespace {

// Sets up one full-screen view with a camera at the origin, places particles by hand, calls
// PXL_DrawWeather and checks two results: the sprites linked into the buckets and the onScreen
// word left in each particle. SetUp puts every particle under the ground, so a test sees only the
// drops it places itself. The globals are saved before they are changed, and a test may call SetUp
// again to start a fresh case.
class WeatherPassTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.KeepAll(WeatherParticles, WeatherSplit, DrawList, DrawPolyMax, DrawPolyCount, DrawBucketBase, DrawBuckets,
                   DrawDistance, ViewClipLeft, ViewClipRight, ViewClipTop, ViewClipBottom, ViewCentreX, ViewCentreY,
                   ViewScaleX, ViewScaleY, ViewWidth, SWIDTH, ScreenScale, ViewCount, CameraMatrix, CameraPos,
                   NetGame, Course, GameMode, SubMode, Weather, FarClipZ, FarClipZf, DepthBand, DepthBandScale);
    // Room for 64 sprites, fewer than the 128 particles: a test that expects more drops than this
    // has to enlarge the pool and DrawPolyMax together.
    pool_.assign(64, DrawPoly{});
    DrawList = pool_.data();
    DrawPolyMax = static_cast<s32>(pool_.size());
    DrawPolyCount = 0;
    std::memset(DrawBucketBase, 0, sizeof DrawBucketBase);
    DrawBuckets = DrawBucketBase;
    SetDrawDistance(1023);
    ViewClipLeft = 0, ViewClipRight = 639, ViewClipTop = 0, ViewClipBottom = 479;
    ViewCentreX = 320, ViewCentreY = 240;
    // With this scale a unit at depth z covers 512 / z pixels, so 2 pixels at depth 256.
    ViewScaleX = ViewScaleY = 512;
    ViewWidth = SWIDTH = 640;
    ScreenScale = 2;
    ViewCount = 1;
    NetGame = 0;
    Course = 2, GameMode = 0, SubMode = 0, Weather = 1;
    std::memset(CameraMatrix, 0, sizeof CameraMatrix);
    // 4096 is one in the matrix's fixed point. With this identity and the camera at the origin,
    // the positions given to Drop are already camera-frame positions.
    for (int i = 0; i < 3; ++i) CameraMatrix[i][i] = 4096;
    for (s32& p : CameraPos) p = 0;
    for (WeatherParticle& p : WeatherParticles) p = Drop(0, -100, 0);  // all under the ground
    // The bounds 0, 128, 128, 128, 128 give view 0 all the particles and leave the other views
    // empty ranges.
    for (int i = 0; i < 5; ++i) WeatherSplit[i] = i == 0 ? 0 : 128;
  }

  // A rain drop at whole-unit camera-frame position (x, h, z).
  static WeatherParticle Drop(s32 x, s32 h, s32 z) {
    WeatherParticle p{};
    p.x = x * 256, p.y = h * 256, p.z = z * 256;
    p.flags = 0x8020;
    p.halfWidth = p.halfHeight = 6;
    p.u = 192, p.v = 208;
    p.cellWidth = p.cellHeight = 32;
    p.page = 9;
    p.onScreen = 1;
    return p;
  }

  // Collects the sprites bucket by bucket, following each bucket's list from its head; the order
  // within a bucket is that of the links.
  std::vector<DrawPoly*> Linked() const {
    std::vector<DrawPoly*> out;
    for (int b = 0; b < DrawBucketsPerView; ++b) {
      for (DrawPoly* p = DrawBuckets[b]; p != nullptr; p = p->next) out.push_back(p);
    }
    return out;
  }

  testing::SavedGlobals saved_;
  // DrawList points into this vector, so it must be set again after an assign that may move the
  // storage.
  std::vector<DrawPoly> pool_;
};

TEST_F(WeatherPassTest, ADropAheadIsOneAdditiveSpriteOfItsCellInItsDepthBucket) {
  WeatherParticles[5] = Drop(10, 20, 256);
  PXL_DrawWeather(0);
  const std::vector<DrawPoly*> linked = Linked();
  ASSERT_EQ(linked.size(), 1u);
  const DrawPoly& s = *linked[0];
  // Depth 256 gives bucket 256 / 8 + 32 = 64.
  EXPECT_EQ(DrawBuckets[256 / 8 + 32], &s);
  // Corners (10 -+ 6) and (20 +- 6) at depth 256 with scale 512.
  EXPECT_EQ(s.corner[0].x, 320 + 4 * 512 / 256);
  EXPECT_EQ(s.corner[2].x, 320 + 16 * 512 / 256);
  // Height grows upwards but screen rows grow downwards, so the top corner comes from 20 + 6 = 26:
  // 240 - 52 = 188.
  EXPECT_EQ(s.corner[0].y, 240 - 26 * 512 / 256);
  EXPECT_EQ(s.corner[2].y, 240 - 14 * 512 / 256);
  EXPECT_EQ(s.corner[0].u, 192 << 16);
  EXPECT_EQ(s.corner[0].v, 208 << 16);
  // The last texel of the cell, not the one past it: 192 + 32 - 1 = 223, in 16.16 fixed point.
  EXPECT_EQ(s.corner[2].u, 223 << 16);
  EXPECT_EQ(s.corner[2].v, 239 << 16);
  EXPECT_EQ(s.flags, 0x8020);
  EXPECT_EQ(s.tpage, 9);
  EXPECT_EQ(WeatherParticles[5].onScreen, 1);
  EXPECT_EQ(WeatherParticles[4].onScreen, 0);  // under the ground: not drawn
}

TEST_F(WeatherPassTest, WhatCannotBePlacedIsMarkedOffScreenAndWhatIsOffTheViewIsOnlyLeftOut) {
  struct Case {
    const char* what;
    WeatherParticle p;
    s16 onScreen;
    bool drawn;
  };
  const Case cases[] = {
      {"behind the camera", Drop(0, 10, -50), 0, false},
      {"past the draw distance", Drop(0, 10, 8 * 1000), 0, false},
      {"too far to have a size", Drop(0, 10, 7000), 0, false},
      {"beside the view", Drop(3000, 10, 300), 1, false},
      {"too near: wider than the limit", Drop(0, 10, 20), 1, false},
      {"in the view", Drop(0, 10, 300), 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Empties the buckets and puts all particles back under the ground, so the count below belongs
    // to this case alone.
    SetUp();
    WeatherParticles[0] = c.p;
    PXL_DrawWeather(0);
    EXPECT_EQ(WeatherParticles[0].onScreen, c.onScreen);
    EXPECT_EQ(Linked().size(), c.drawn ? 1u : 0u);
  }
}

TEST_F(WeatherPassTest, EachViewDrawsItsOwnShareAndANetworkRaceAll) {
  ViewCount = 3;
  SplitWeatherParticles();
  for (WeatherParticle& p : WeatherParticles) p = Drop(0, 10, 300);
  // 128 / 3 is 42, and the last view takes the two left over: 42 + 42 + 44 = 128.
  const size_t shares[3] = {42, 42, 44};
  for (s32 v = 0; v < 3; ++v) {
    std::memset(DrawBucketBase, 0, sizeof DrawBucketBase);
    DrawPolyCount = 0;
    pool_.assign(256, DrawPoly{});
    DrawList = pool_.data();
    DrawPolyMax = 256;
    // 7 is a value the drawing does not write, so a particle still holding it was not visited by
    // this view.
    for (WeatherParticle& p : WeatherParticles) p.onScreen = 7;
    PXL_DrawWeather(v);
    EXPECT_EQ(Linked().size(), shares[v]) << v;
    for (int i = 0; i < WeatherParticleCount; ++i) {
      const bool mine = i >= WeatherSplit[v] && i < WeatherSplit[v + 1];
      EXPECT_EQ(WeatherParticles[i].onScreen, mine ? 1 : 7) << v << " " << i;
    }
  }
  // The split still gives view 0 only 42 particles; the network race makes it draw all 128
  // regardless.
  NetGame = 1;
  std::memset(DrawBucketBase, 0, sizeof DrawBucketBase);
  DrawPolyCount = 0;
  PXL_DrawWeather(0);
  EXPECT_EQ(Linked().size(), 128u);
}

TEST_F(WeatherPassTest, AFullPoolStopsTheDrawingAtOnce) {
  for (WeatherParticle& p : WeatherParticles) p = Drop(0, 10, 300);
  for (WeatherParticle& p : WeatherParticles) p.onScreen = 7;
  // Each drop takes one polygon, so particles 0 to 9 fill the pool and the loop ends before
  // particle 10 is marked.
  DrawPolyMax = 10;
  PXL_DrawWeather(0);
  EXPECT_EQ(DrawPolyCount, 10);
  EXPECT_EQ(WeatherParticles[9].onScreen, 1);
  EXPECT_EQ(WeatherParticles[10].onScreen, 7);  // not reached
}

TEST_F(WeatherPassTest, NothingIsDrawnInClearWeatherOnTheEmeraldCourseOrInOneRacerTimeAttack) {
  struct Case {
    s32 weather, course, mode, subMode;
  };
  // In each case a single condition forbids the weather: clear weather, then course 5 in rain,
  // then mode 2 with submode 1 in snow.
  for (const Case& c : {Case{0, 1, 0, 0}, Case{1, 5, 0, 0}, Case{2, 3, 2, 1}}) {
    SetUp();
    Weather = c.weather, Course = c.course, GameMode = c.mode, SubMode = c.subMode;
    WeatherParticles[0] = Drop(0, 10, 300);
    PXL_DrawWeather(0);
    EXPECT_TRUE(Linked().empty()) << c.weather << " " << c.course;
    EXPECT_EQ(WeatherParticles[0].onScreen, 1);
  }
}

}  // namespace
}  // namespace tarvex
