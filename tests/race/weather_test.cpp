// The weather's simulation: the particles' split among the views, rain drops
// and their splash, snow flakes, lightning, and the ground effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>

#include "assets/playfield_data.h"
#include "assets/texture_pages.h"
#include "net/network.h"
#include "race/cameras/cameras.h"
#include "race/courses/course_effects.h"
#include "race/race_state.h"
#include "race/effects/effect_cells.h"
#include "race/effects/weather.h"
#include "saved_globals.h"
#include "base/tables.h"

namespace tarvex {
namespace {

class WeatherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.KeepAll(WeatherParticles, WeatherSplit, LightningFrames, LightningRGB, LightningFade, LightningLight,
                   CameraRecords, ViewCount, Course, GameMode, SubMode, Weather, NetGame, PlayerSlot, EffectCells,
                   RacerCount, Players, GroundEffects, GroundEffectLife, GroundEffectFrame, GroundEffectTarget,
                   GroundEffectOwner, GroundEffectCursor);
    Course = 1;
    GameMode = 0;
    SubMode = 0;
    NetGame = 0;
    ViewCount = 1;
    // The software pages' cells: drop (192, 208) 32 x 32, splash rows from
    // v 120, snow (96, 208).
    EffectCells = {{192, 208, 32, 32}, 120, 96, 208, 0, 128};
    RacerCount = 5;
    srand(1234);
    for (CameraRecord& c : CameraRecords) c = CameraRecord{};
  }

  // Camera v at whole-unit position (x, h, z) looking along +z.
  static void PlaceCamera(int v, s32 x, s32 h, s32 z) {
    CameraRecord& c = CameraRecords[v];
    const s32 p[3] = {x, h, z};
    for (int k = 0; k < 3; ++k) {
      c.pos[k] = p[k];
      c.posFx[k] = p[k] * 4096;
    }
    c.dir[0] = c.dir[1] = 0;
    c.dir[2] = 4096;
  }

  // Whether a 24.8 point lies in the respawn cube of camera v: +-512 units
  // about the point 768 units ahead.
  static bool InCube(int v, s32 x, s32 y, s32 z) {
    const CameraRecord& c = CameraRecords[v];
    const s32 centre[3] = {c.pos[0] * 256, c.pos[1] * 256, (c.pos[2] + 768) * 256};
    const s32 p[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
      if (std::abs(p[k] - centre[k]) > 512 * 256 + 16) return false;
    }
    return true;
  }

  testing::SavedGlobals saved_;
};

TEST_F(WeatherTest, ParticlesAreSharedAmongTheViews) {
  struct Case {
    s32 views;
    std::array<s32, 5> split;
  };
  const Case cases[] = {{1, {0, 128, 128, 128, 128}},
                        {2, {0, 64, 128, 128, 128}},
                        {3, {0, 42, 84, 128, 128}},
                        {4, {0, 32, 64, 96, 128}}};
  for (const Case& c : cases) {
    ViewCount = c.views;
    LightningFrames = 3;
    SplitWeatherParticles();
    EXPECT_EQ(std::to_array(WeatherSplit), c.split) << c.views << " views";
    EXPECT_EQ(LightningFrames, 0);
  }
}

TEST_F(WeatherTest, EachViewRespawnsItsShareAroundItsOwnCamera) {
  ViewCount = 2;
  Weather = 1;
  PlaceCamera(0, 1000, 50, 2000);
  PlaceCamera(1, -30000, 80, 9000);
  InitWeather();
  for (WeatherParticle& p : WeatherParticles) p.onScreen = 0;  // all off screen
  UpdateRain();
  for (int i = 0; i < WeatherParticleCount; ++i) {
    const WeatherParticle& p = WeatherParticles[i];
    const int view = i < 64 ? 0 : 1;
    EXPECT_TRUE(InCube(view, p.x, p.y, p.z)) << i;
    EXPECT_EQ(p.vy, -5120) << i;
  }
  // In a network race every particle is the local player's.
  NetGame = 1;
  PlayerSlot = 1;
  for (WeatherParticle& p : WeatherParticles) p.onScreen = 0;
  UpdateRain();
  for (const WeatherParticle& p : WeatherParticles) EXPECT_TRUE(InCube(1, p.x, p.y, p.z));
}

TEST_F(WeatherTest, ADropThatReachesTheGroundSplashesForEightFramesThenFallsAgain) {
  Weather = 1;
  PlaceCamera(0, 0, 100, 0);
  InitWeather();
  WeatherParticle& p = WeatherParticles[0];
  p.age = 3;
  p.y = 5000;  // the next frame's fall (5120) takes it below the ground
  p.vy = -5120;
  UpdateRain();
  for (s16 age = 129; age <= 136; ++age) {
    // Ages 128 to 135 were splash frames: still on the ground, the splash
    // size, one of the four cells of its row.
    EXPECT_EQ(p.age, age);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(p.vy, 0);
    EXPECT_EQ(p.halfWidth, 10);
    EXPECT_EQ(p.halfHeight, 8);
    EXPECT_EQ(p.cellWidth, 16);
    EXPECT_EQ(p.cellHeight, 12);
    const s32 shown = age - 1;
    EXPECT_EQ(p.u, (shown & 3) * 16 + 128) << shown;
    EXPECT_EQ(p.v, (shown - 128) / 4 * 12 + 120) << shown;
    UpdateRain();
  }
  // Age 136 respawns it as a falling drop ahead of the camera.
  EXPECT_EQ(p.age, 1);
  EXPECT_EQ(p.vy, -5120);
  EXPECT_EQ(p.halfWidth, 6);
  EXPECT_EQ(p.halfHeight, 6);
  EXPECT_EQ(p.u, 192);
  EXPECT_EQ(p.v, 208);
  EXPECT_EQ(p.cellWidth, 32);
  EXPECT_TRUE(InCube(0, p.x, p.y, p.z));
}

TEST_F(WeatherTest, DropsSplashesAndFlakesTakeTheCellsMadeCurrent) {
  // Another page layout (the Direct3D one without alpha blending): a drop
  // (224, 208) 32 x 16, splash rows from v 96, snow (224, 224).
  EffectCells = {{224, 208, 32, 16}, 96, 224, 224, 64, 192};
  PlaceCamera(0, 0, 100, 0);
  Weather = 1;
  InitWeather();
  WeatherParticle& p = WeatherParticles[0];
  EXPECT_EQ(p.u, 224);
  EXPECT_EQ(p.v, 208);
  EXPECT_EQ(p.cellWidth, 32);
  EXPECT_EQ(p.cellHeight, 16);
  p.age = 3;
  p.y = 5000;
  p.vy = -5120;
  UpdateRain();  // the splash's first frame, age 128
  EXPECT_EQ(p.u, 128);
  EXPECT_EQ(p.v, 96);
  for (int n = 0; n < 4; ++n) UpdateRain();  // age 132: the second row
  EXPECT_EQ(p.v, 108);
  for (int n = 0; n < 4; ++n) UpdateRain();  // age 136: a drop again
  EXPECT_EQ(p.u, 224);
  EXPECT_EQ(p.cellHeight, 16);
  Weather = 2;
  InitWeather();
  EXPECT_EQ(WeatherParticles[5].u, 224);
  EXPECT_EQ(WeatherParticles[5].v, 224);
}

TEST_F(WeatherTest, SnowFlakesSwayAboutTheirSwingPointAndSink) {
  Weather = 2;
  PlaceCamera(0, 500, 60, -700);
  InitWeather();
  EXPECT_EQ(WeatherParticles[0].u, 96);
  EXPECT_EQ(WeatherParticles[0].v, 208);
  for (WeatherParticle& p : WeatherParticles) p.onScreen = 0;
  UpdateSnow();
  for (const WeatherParticle& p : WeatherParticles) {
    // Within 16 units of the swing point (plus the first frame's sway) and
    // sinking 4 to 12 units a frame.
    EXPECT_LE(std::abs(p.x - p.swingX), 16 * 256 + 256);
    EXPECT_LE(std::abs(p.z - p.swingZ), 16 * 256 + 256);
    EXPECT_GE(p.vy, -3072);
    EXPECT_LE(p.vy, -1025);
    EXPECT_EQ(p.age, 1);
  }
  // The sway turns back toward the swing point.
  WeatherParticle& p = WeatherParticles[0];
  p.onScreen = 1;
  p.x = p.swingX - 1;
  p.vx = 0;
  UpdateSnow();
  EXPECT_EQ(p.vx, 256);
  p.x = p.swingX + 1;
  UpdateSnow();
  EXPECT_EQ(p.vx, 0);
}

TEST_F(WeatherTest, NoWeatherFallsOnTheEmeraldCourseOrInOneRacerTimeAttack) {
  struct Case {
    s32 course, mode, subMode;
    bool falls;
  };
  const Case cases[] = {{5, 0, 0, false}, {2, 2, 0, false}, {3, 2, 1, false}, {4, 2, 2, true}, {1, 1, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "course " << c.course << " mode " << c.mode << "/" << c.subMode);
    Course = c.course, GameMode = c.mode, SubMode = c.subMode;
    Weather = 2;
    for (WeatherParticle& p : WeatherParticles) p = WeatherParticle{};
    InitWeather();
    UpdateWeather();
    EXPECT_EQ(WeatherFalls(), c.falls);
    EXPECT_EQ(WeatherParticles[7].age != 0, c.falls);
  }
}

TEST_F(WeatherTest, AStrikeFadesOverFiveFramesAndANewStrikeRestartsIt) {
  for (int i = 0; i < 5; ++i) Players[i].blinkTimer = Players[i].faceState = 0;
  StrikeLightning();
  EXPECT_EQ(LightningFrames, 5);
  EXPECT_TRUE(TintOn());
  const std::array<s32, 3> struck = std::to_array(LightningRGB);
  for (int c = 0; c < 3; ++c) {
    EXPECT_GE(struck[c], 64);
    EXPECT_LE(struck[c], 191);
    EXPECT_EQ(LightningLight[c], struck[c] * 8192 + 4096);
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Players[i].blinkTimer, 5);
    EXPECT_EQ(Players[i].faceState, 3);
  }
  FadeLightning();
  FadeLightning();
  EXPECT_EQ(LightningFrames, 3);
  StrikeLightning();  // during the fade: five frames again, a colour of its own
  EXPECT_EQ(LightningFrames, 5);
  const std::array<s32, 3> again = std::to_array(LightningRGB);
  for (int k = 0; k < 5; ++k) FadeLightning();
  EXPECT_EQ(LightningFrames, 0);
  EXPECT_FALSE(TintOn());
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(LightningRGB[c], again[c] % 5);
    EXPECT_EQ(LightningLight[c], again[c] % 5 * 8192 + 4096);
  }
}

TEST_F(WeatherTest, RainBringsLightningAboutOneFrameInSixtyFourAndSnowNone) {
  for (s32 weather : {1, 2}) {
    Weather = weather;
    InitWeather();
    int strikes = 0;
    for (int frame = 0; frame < 6400; ++frame) {
      const s32 before = LightningFrames;
      UpdateWeather();
      strikes += LightningFrames == 5 && before != 5;
      // Without a strike a flash only fades.
      if (LightningFrames != 5) {
        EXPECT_EQ(LightningFrames, before > 0 ? before - 1 : 0);
      }
    }
    if (weather == 1) {
      EXPECT_GT(strikes, 50);
      EXPECT_LT(strikes, 160);
    } else {
      EXPECT_EQ(strikes, 0);
    }
  }
}

class GroundEffectTest : public WeatherTest {
 protected:
  void SetUp() override {
    WeatherTest::SetUp();
    for (int k = 0; k < GroundEffectCount; ++k) {
      GroundEffectLife[k] = GroundEffectFrame[k] = GroundEffectTarget[k] = 0;
      GroundEffectOwner[k] = -1;
    }
    GroundEffectCursor = 0;
    // A small playfield far from the cameras: every spot is off it (water).
    saved_.KeepAll(PlayfieldBounds, PlayfieldScale);
    PlayfieldBounds[0] = PlayfieldBounds[1] = 0;
    PlayfieldBounds[2] = PlayfieldBounds[3] = 16;
    PlayfieldScale = 1;
    PlaceCamera(0, 5000, 80, -3000);
    PlaceCamera(1, -7000, 80, 4000);
  }
};

TEST_F(GroundEffectTest, ASpawnTakesTheNextFreeSlotAheadOfTheViewsCamera) {
  Weather = 1;
  SpawnGroundEffect(1);
  EXPECT_EQ(GroundEffectCursor, 1);
  EXPECT_EQ(GroundEffectLife[1], 14);
  EXPECT_EQ(GroundEffectFrame[1], 0);
  EXPECT_EQ(GroundEffectOwner[1], 1);
  const GroundEffectQuad::Corner* c = GroundEffects[1].corner;
  const s32 x = c[0].x + 40, z = c[0].z - 40;
  // About 1024 units ahead of camera 1, within 1024 either way.
  EXPECT_LE(std::abs(x - -7000), 1024);
  EXPECT_LE(std::abs(z - (4000 + 1024)), 1024);
  const s32 corners[4][2] = {{x - 40, z + 40}, {x + 40, z + 40}, {x + 40, z - 40}, {x - 40, z - 40}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c[i].x, corners[i][0]) << i;
    EXPECT_EQ(c[i].z, corners[i][1]) << i;
  }
}

TEST_F(GroundEffectTest, WithEverySlotBusyASpawnIsSkipped) {
  for (s32& life : GroundEffectLife) life = 3;
  GroundEffectCursor = 15;
  srand(77);
  const s32 next = rand();
  srand(77);
  SpawnGroundEffect(0);
  EXPECT_EQ(GroundEffectCursor, 0);  // 16 wraps to 0
  for (int k = 0; k < GroundEffectCount; ++k) EXPECT_EQ(GroundEffectOwner[k], -1) << k;
  EXPECT_EQ(rand(), next);  // and no point was drawn
}

TEST_F(GroundEffectTest, RingsSpreadFourteenFramesAndSettlingFlakesStopAtTheirTarget) {
  Weather = 1;
  SpawnGroundEffect(0);
  for (int f = 1; f <= 14; ++f) {
    StepGroundEffects();
    EXPECT_EQ(GroundEffectFrame[1], f);
    EXPECT_EQ(GroundEffectLife[1], 14 - f);
  }
  StepGroundEffects();
  EXPECT_EQ(GroundEffectFrame[1], 14);  // a free slot stays as it is

  Weather = 2;
  std::set<s32> targets;
  for (int n = 0; n < 64; ++n) {
    for (s32& life : GroundEffectLife) life = 0;
    SpawnGroundEffect(0);
    targets.insert(GroundEffectTarget[GroundEffectCursor]);
  }
  EXPECT_EQ(targets, (std::set<s32>{7, 9, 11, 13}));
  const s32 k = GroundEffectCursor, target = GroundEffectTarget[k];
  for (int f = 0; f < 20; ++f) StepGroundEffects();
  EXPECT_EQ(GroundEffectFrame[k], target);
  EXPECT_EQ(GroundEffectLife[k], 14 - target);  // it stays
}

}  // namespace
}  // namespace tarvex
