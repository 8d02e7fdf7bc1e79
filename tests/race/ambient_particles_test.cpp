// The ambient particles' set-up and movement on each course and on the
// title screen, checked against the arithmetic of each kind replayed from
// the game's generator: the island's flocks (3 to 5 members about each of
// six centres, swinging without damping) and drifters (seven race words
// each, 750 frames of falling drift, none in the time attack's SubMode 1);
// the factory's vents blowing in turn with twelve-frame puffs; the emerald
// course's sparkles trailing the players; the title sparks. The cursors stay
// inside the pool whatever they held before.
#include "race/effects/ambient_particles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/texture_pages.h"
#include "race/effects/effect_cells.h"
#include "net/network.h"
#include "race/race_state.h"
#include "race/saved_globals.h"
#include "base/tables.h"
#include "softrender/draw_list.h"

namespace tarvex {
namespace {

constexpr u8 kAmbientMiscPage = 11;
constexpr u8 kEffectsPage = 10;

// The island's six flock centres and the factory's five vents (where each
// blows from, then its blow a frame), in world units, typed here so that a
// wrong value in the game's tables shows.
struct Point {
  s32 x, y, z;
};
constexpr Point kFlockCentres[6] = {{-6921, 847, 2731}, {-321, 620, 4500}, {8558, 942, 8689},
                                    {5946, 580, -2515}, {3114, 838, 44},   {-4507, 813, -4079}};
struct Vent {
  s32 x, y, z, vx, vy, vz;
};
constexpr Vent kVents[5] = {{-5572, 521, -499, -40, 0, 0},
                            {-4576, 400, 1035, 0, 0, -40},
                            {-10037, 150, 102, 0, 40, 0},
                            {-5575, 521, -69, -40, 0, 0},
                            {-4152, 400, 1035, 0, 0, -40}};

// The game's generator, replayed on its own: state * 1103515245 + 12345,
// value bits 16-30.
struct Lcg {
  u32 state;
  s32 operator()() {
    state = state * 1103515245u + 12345u;
    return static_cast<s32>((state >> 16) & 0x7FFF);
  }
};

class AmbientParticlesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.KeepAll(AmbientParticles, AmbientCursor, FactoryCursor, Course, GameMode, SubMode, RandomWordPtr,
                   AnimFrame, Players, PlayerCount, NetGame, PlayerSlot, EffectCells, TPageRole);
    InitRandomTables();
    TPageRole[TPSLOT_MISC] = kAmbientMiscPage;
    TPageRole[TPSLOT_EFFECTS] = kEffectsPage;
    GameMode = 0;
    SubMode = 0;
    NetGame = 0;
    // The software pages' cells: sparkles from u 0, title sparks from u 128.
    EffectCells = {{192, 208, 32, 32}, 120, 96, 208, 0, 128};
    RandomWordPtr = 0;
    AnimFrame = 0;
    // Every slot holding something, as a previous course would leave it.
    for (AmbientParticle& p : AmbientParticles) {
      p = AmbientParticle{};
      p.active = 1;
      p.life = 99;
    }
  }
  void TearDown() override { saved_.Restore(); }

  static void Start(s32 course, u32 seed) {
    Course = course;
    srand(seed);
    InitAmbientParticles();
  }
  static int Active() {
    int n = 0;
    for (const AmbientParticle& p : AmbientParticles) n += p.active != 0 && p.life != 0;
    return n;
  }

  testing::SavedGlobals saved_;
};

TEST_F(AmbientParticlesTest, TheIslandSetsUpItsFlocksAndDriftersFromTheGeneratorAndTheRaceWords) {
  for (u32 seed : {1u, 19438u, 777u, 0xDEADBEEFu}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (AmbientParticle& p : AmbientParticles) p = AmbientParticle{};
    RandomWordPtr = 37;
    Start(1, seed);
    Lcg r{seed};
    s32 colour = r() / 8192;
    s32 slot = 0;
    for (const Point& f : kFlockCentres) {
      const s32 members = r() / 10923 + 3;
      ASSERT_GE(members, 3);
      ASSERT_LE(members, 5);
      for (s32 k = 0; k < members; ++k, ++slot) {
        const s32 dz = r() - 16384;
        const AmbientParticle& p = AmbientParticles[slot];
        EXPECT_EQ(p.targetX, f.x * 256);
        EXPECT_EQ(p.targetY, f.y * 256);
        EXPECT_EQ(p.targetZ, f.z * 256 + dz);
        EXPECT_EQ(p.x, p.targetX + 3 * r() - 49151) << slot;
        EXPECT_EQ(p.y, p.targetY + 3 * r() - 49151) << slot;
        EXPECT_EQ(p.z, p.targetZ + 3 * r() - 49151) << slot;
        EXPECT_EQ(p.baseV, colour * 32 + 128);
        EXPECT_EQ(p.life, 1);
        EXPECT_EQ(p.page, kAmbientMiscPage);
        EXPECT_EQ(p.flags, POLY_SPRITE);
        colour = (colour + 1) & 3;
      }
    }
    ASSERT_EQ(AmbientCursor, slot);
    for (s32 i = slot; i < AmbientParticleCount; ++i) {
      const AmbientParticle& p = AmbientParticles[i];
      s32 w[7];
      for (s32 k = 0; k < 7; ++k) w[k] = RandomWord(37 + (i - slot) * 7 + k);
      EXPECT_EQ(p.x, (8128 - (w[0] & 16383)) * 16) << i;
      EXPECT_EQ(p.y, static_cast<s16>(w[1])) << i;
      EXPECT_EQ(p.z, (-4200 - (w[2] & 255)) * 256) << i;
      EXPECT_EQ(p.velX, (w[3] & 127) - 5376);
      EXPECT_EQ(p.velY, (w[4] & 511) + 256);
      EXPECT_EQ(p.velZ, (w[5] & 127) * 20);
      EXPECT_EQ(p.cellPeriod, (w[6] & 1) + 1);
      EXPECT_EQ(p.baseV, (r() / 8192) * 32 + 128) << i;
      EXPECT_EQ(p.life, 750);
      EXPECT_EQ(p.gravity, 3);
    }
    EXPECT_EQ(RandomWordPtr, 37 + 7 * (AmbientParticleCount - slot));
  }
}

TEST_F(AmbientParticlesTest, TheIslandInTheTimeAttacksSubModeOneHasItsFlocksOnly) {
  GameMode = 2;
  SubMode = 1;
  Start(1, 5);
  EXPECT_GE(AmbientCursor, 18);
  EXPECT_LE(AmbientCursor, 30);
  EXPECT_EQ(Active(), AmbientCursor);
  EXPECT_EQ(RandomWordPtr, 0);
}

TEST_F(AmbientParticlesTest, DriftersFallAlongTheirPathForTheirLifeAndFlocksSwingAboutTheirCentre) {
  Start(1, 2024);
  const s32 flock = AmbientCursor;
  ASSERT_LT(flock, AmbientParticleCount);
  const AmbientParticle drifter0 = AmbientParticles[flock];
  std::vector<AmbientParticle> members(AmbientParticles, AmbientParticles + flock);

  for (s32 frame = 1; frame <= 760; ++frame) {
    UpdateAmbientParticles();
    // The first frame moves each member a step of 256 toward its centre.
    if (frame == 1) {
      for (s32 i = 0; i < flock; ++i) {
        const AmbientParticle& m = members[static_cast<std::size_t>(i)];
        const s32 vx = m.targetX > m.x ? 256 : -256;
        EXPECT_EQ(AmbientParticles[i].velX, vx);
        EXPECT_EQ(AmbientParticles[i].x, m.x + vx);
      }
    }
    for (s32 i = 0; i < flock; ++i) {
      const AmbientParticle& p = AmbientParticles[i];
      ASSERT_EQ(p.life, 1);
      // Undamped, they stay within reach of the centre they started about.
      ASSERT_LT(std::abs(p.x - p.targetX), 4 * 49151) << i << " frame " << frame;
      ASSERT_LT(std::abs(p.z - p.targetZ), 4 * 49151) << i << " frame " << frame;
    }
    const AmbientParticle& d = AmbientParticles[flock];
    const s32 k = std::min(frame, 750);
    ASSERT_EQ(d.life, 750 - k);
    ASSERT_EQ(d.x, drifter0.x + k * drifter0.velX) << frame;
    ASSERT_EQ(d.velY, drifter0.velY + 3 * k);
    ASSERT_EQ(d.y, drifter0.y + k * drifter0.velY + 3 * k * (k + 1) / 2) << frame;
    ASSERT_EQ(d.z, drifter0.z + k * drifter0.velZ);
    // Six 32-texel cells, one every cellPeriod frames.
    ASSERT_EQ(d.u, (k / drifter0.cellPeriod) % 6 * 32) << frame;
    ASSERT_EQ(d.v, drifter0.baseV);
  }
  EXPECT_EQ(Active(), flock);
}

TEST_F(AmbientParticlesTest, TheFactoryVentsBlowInTurnAndTheirPuffsAgeThroughTwelveCells) {
  struct Case {
    s32 animFrame;
    int vent;
  };
  const Case cases[] = {{0, 0}, {29, 0}, {30, 1}, {59, 1}, {60, 2}, {119, 3}, {149, 4}, {150, 0}, {1234, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("AnimFrame " + std::to_string(c.animFrame));
    Start(3, 99);
    EXPECT_EQ(Active(), 0);
    AnimFrame = c.animFrame;
    srand(31337);
    UpdateAmbientParticles();
    Lcg r{31337};
    const Vent& e = kVents[c.vent];
    for (int slot = 0; slot < 2; ++slot) {
      const s32 x = e.x * 256 + r() - 16384, y = e.y * 256 + r() - 16384, z = e.z * 256 + r() - 16384;
      const s32 vx = e.vx * 256 + r() / 15 - 1092, vy = e.vy * 256 + r() / 15 - 1092,
                vz = e.vz * 256 + r() / 15 - 1092;
      const AmbientParticle& p = AmbientParticles[slot];
      EXPECT_EQ(p.x, x + vx);
      EXPECT_EQ(p.y, y + vy);
      EXPECT_EQ(p.z, z + vz);
      EXPECT_EQ(p.life, 11);
      EXPECT_EQ(p.page, 3);
      EXPECT_EQ(p.flags, POLY_SPRITE | POLY_HALFBLEND);
      EXPECT_EQ(p.halfWidth, 64);
    }
    EXPECT_EQ(FactoryCursor, 2);
    EXPECT_EQ(Active(), 2);
  }
  // One puff through its life: the cells of rows 128 and 160, columns 64 to
  // 224; then it stops where it is.
  Start(3, 1);
  UpdateAmbientParticles();
  for (s32 age = 0; age < 12; ++age) {
    const AmbientParticle& p = AmbientParticles[0];
    ASSERT_EQ(p.life, 11 - age);
    EXPECT_EQ(p.u, (age % 6) * 32 + 64) << age;
    EXPECT_EQ(p.v, age < 6 ? 128 : 160) << age;
    if (age < 11) UpdateAmbientParticles();
  }
  const AmbientParticle done = AmbientParticles[0];
  UpdateAmbientParticles();
  EXPECT_EQ(AmbientParticles[0].x, done.x);
  EXPECT_EQ(AmbientParticles[0].u, done.u);
}

TEST_F(AmbientParticlesTest, TheCursorsStayInsideThePool) {
  // The factory's cursor advances by two a frame and wraps at 64.
  Start(3, 4);
  for (int frame = 1; frame <= 40; ++frame) {
    UpdateAmbientParticles();
    ASSERT_EQ(FactoryCursor, (2 * frame) & 63);
  }
  // Twelve-frame puffs at two a frame: never more than 24 at once.
  EXPECT_EQ(Active(), 22);
  // A cursor holding a value past the pool writes a slot inside it.
  FactoryCursor = 1000;
  UpdateAmbientParticles();
  EXPECT_EQ(FactoryCursor, (1000 + 2) & 63);
  InitTitleParticles();
  AmbientCursor = -7;
  UpdateTitleParticles();
  EXPECT_GE(AmbientCursor, 0);
  EXPECT_LT(AmbientCursor, AmbientParticleCount);
  // An island flock count past the pool moves no slot outside it.
  Start(1, 8);
  AmbientCursor = 500;
  UpdateAmbientParticles();
  AmbientCursor = -3;
  UpdateAmbientParticles();
}

TEST_F(AmbientParticlesTest, EmeraldSparklesTrailThePlayersInTurnOrTheLocalPlayer) {
  Players[0].x = 1000 << 12, Players[0].y = -(200 << 12), Players[0].z = -(3000 << 12);
  Players[1].x = -(5000 << 12), Players[1].y = -(50 << 12), Players[1].z = 7000 << 12;
  Players[0].velX = 4096 * 8, Players[0].velY = -4096, Players[0].velZ = -4096 * 16;
  Players[1].velX = -4096 * 3, Players[1].velY = 0, Players[1].velZ = 4096 * 5;
  struct Case {
    u32 netGame;
    u16 slot;
    s32 frame;
    int racer;
  };
  const Case cases[] = {{0, 0, 10, 0}, {0, 0, 11, 1}, {0, 0, 12, 0}, {1, 1, 10, 1}, {1, 1, 11, 1}, {1, 0, 11, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("net " + std::to_string(c.netGame) + " frame " + std::to_string(c.frame));
    Start(5, 3);
    EXPECT_EQ(Active(), 0);
    PlayerCount = 2;
    NetGame = c.netGame;
    PlayerSlot = c.slot;
    AnimFrame = c.frame;
    srand(55);
    UpdateAmbientParticles();
    const Racer& R = Players[c.racer];
    Lcg r{55};
    const s32 x = (R.x >> 4) + 4 * r() - 65534, y = ((-R.y) >> 4) + 2 * r() - 32767, z = (R.z >> 4) + 4 * r() - 65534;
    const AmbientParticle& p = AmbientParticles[c.frame & 63];
    const s32 vx = (R.velX * 12) >> 8, vy = ((-R.velY) * 12) >> 8, vz = (R.velZ * 12) >> 8;
    EXPECT_EQ(p.velX, vx);
    EXPECT_EQ(p.velY, vy);
    EXPECT_EQ(p.velZ, vz);
    EXPECT_EQ(p.x, x + vx);
    EXPECT_EQ(p.y, y + vy);
    EXPECT_EQ(p.z, z + vz);
    EXPECT_EQ(p.life, 13);
    EXPECT_EQ(p.page, kEffectsPage);
    EXPECT_EQ(p.flags, POLY_SPRITE | POLY_ADDITIVE);
    EXPECT_EQ(Active(), 1);
  }
  // Pages that hold the cells elsewhere (the Direct3D ones, from u 64).
  EffectCells.sparkleU = 64;
  EffectCells.titleSparkU = 192;
  Start(5, 3);
  EXPECT_EQ(AmbientParticles[17].baseU, 64);
  InitTitleParticles();
  EXPECT_EQ(AmbientParticles[17].baseU, 192);
}

TEST_F(AmbientParticlesTest, AnEmeraldSparkleAndATitleSparkRunThroughTheirCells) {
  struct Case {
    const char* what;
    bool title;
    std::vector<int> cells;
  };
  const Case cases[] = {{"sparkle", false, {48, 48, 32, 32, 16, 16, 0, 0, 16, 16, 32, 32, 48}},
                        {"spark", true, {0, 0, 16, 16, 32, 32, 48}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlayerCount = 1;
    AnimFrame = 0;
    if (c.title) {
      InitTitleParticles();
      UpdateTitleParticles();
    } else {
      Start(5, 3);
      UpdateAmbientParticles();
    }
    const AmbientParticle first = AmbientParticles[0];
    const u8 baseU = c.title ? 128 : 0, baseV = c.title ? 176 : 96;
    std::vector<int> shown;
    for (int n = 0; n < 40 && AmbientParticles[0].life != 0; ++n) {
      shown.push_back(AmbientParticles[0].u - baseU);
      EXPECT_EQ(AmbientParticles[0].v, baseV);
      // Later frames spawn in other slots.
      AnimFrame = n + 1;
      if (c.title) UpdateTitleParticles(); else UpdateAmbientParticles();
    }
    EXPECT_EQ(shown, c.cells);
    if (c.title) {
      // A spark does not move; it lies in the box the title draws from.
      EXPECT_EQ(AmbientParticles[0].x, first.x);
      EXPECT_GE(first.x, -78590);
      EXPECT_LE(first.x, 3 * 32767 - 78590);
      EXPECT_GE(first.z, 65536);
      EXPECT_EQ(AmbientParticles[0].page, 0);
      EXPECT_EQ(AmbientCursor, 16);  // eight frames of two sparks
    }
  }
}

TEST_F(AmbientParticlesTest, TheCityAndTheRuinHaveNone) {
  for (s32 course : {2, 4}) {
    Start(course, 6);
    EXPECT_EQ(Active(), 0) << course;
    UpdateAmbientParticles();
    EXPECT_EQ(Active(), 0) << course;
  }
}

}  // namespace
}  // namespace tarvex
