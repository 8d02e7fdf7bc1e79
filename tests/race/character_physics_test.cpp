// Every character's row of the physics table, seen through what it does to
// a racer: the speed gained from rest frame by frame and lost coasting, the
// turn per frame, the side speed removed, the top speeds in water, off the
// track, in the special move, rolling and the dash; and the timing of the
// characters' moves in frames: the attack and its cool-down, the homing
// attack's re-fire delay, and which moves a press in the air can start.
// The expected values are the table of the racer control rules, written
// out here, never read from the game.
#include <gtest/gtest.h>

#include <vector>

#include "assets/level_state.h"
#include "devices/input.h"
#include "net/network.h"
#include "race/ground/terrain.h"
#include "race/race_state.h"
#include "race/racers/racer_control.h"
#include "base/settings.h"
#include "base/tables.h"
#include "base/unbuilt.h"

namespace tarvex {
namespace {

// The physics table of the racer control rules, one row per character:
// top speed, acceleration, turn rate, grip, drag, jump power, ability
// speed, roll speed, water speed, off-track speed.
struct PhysicsRow {
  s32 top, accel, turn, grip, drag, jump, ability, roll, water, offTrack;
};
constexpr PhysicsRow kPhysicsRows[10] = {
    {208896, 3584, 35, 4608, 1024, 49, 0, 221184, 98304, 147456},
    {184320, 4096, 45, 2048, 512, 56, 147456, 196608, 98304, 110592},
    {208896, 4608, 35, 3584, 2048, 56, 196608, 196608, 98304, 122880},
    {147456, 5120, 35, 3584, 2560, 0, 221184, 0, 0, 135168},
    {172032, 3584, 40, 3072, 512, 0, 0, 0, 0, 172032},
    {221184, 4096, 35, 2560, 1536, 70, 0, 0, 122880, 0},
    {184320, 3072, 25, 4096, 0, 0, 0, 0, 0, 147456},
    {221184, 5120, 30, 4096, 1536, 70, 208896, 0, 110592, 0},
    {184320, 5120, 35, 4608, 1536, 0, 0, 0, 98304, 0},
    {245760, 5120, 40, 4608, 512, 56, 0, 245760, 98304, 172032},
};

class CharacterPhysicsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitSinTables();
    InitRandomTables();
  }

  void SetUp() override {
    unbuilt::Reset();
    // One-racer time attack on the island in clear weather: no catch-up and
    // no weather grip.
    GameMode = 2;
    SubMode = 0;
    Course = 1;
    Weather = 0;
    PlayState = 0;
    PlayerCount = 1;
    RacerCount = 1;
    GameSettings.CatchUp = 0;
    NetCatchUp = 0;
    MultiplayerRace = 0;
    ResetRaceState();
    RaceCountdown = 0;
    for (Racer& r : Players) r = Racer{};
  }

  void TearDown() override {
    InstallEmptyTerrain();
    GameMode = 0;
    RacerCount = 5;
    MultiplayerRace = 0;
    ResetRaceState();
    for (Racer& r : Players) r = Racer{};
    unbuilt::Reset();
  }

  // A reset racer of the character standing at (0, 0, z) whole units on a
  // flat floor, facing +z (heading 0) unless told otherwise.
  static Racer& PhysicsRacer(int i, s32 type, s32 heading = 0, s32 z = 0) {
    Racer& r = Players[i];
    r = Racer{};
    r.z = z * 4096;
    r.heading = heading;
    ResetRacer(&r, type);
    r.normalY = -4096;
    r.place = 1;
    return r;
  }

  // The top speed in force this frame: a side speed far above every top
  // speed is held to it.
  static s32 TopSpeedSeen(Racer& r, u16 pad) {
    r.velX = 0x7FFFF;
    UpdateRacerControl(&r, pad);
    return r.speedSide;
  }

  // A racer of the character accelerating from rest for 100 frames (long
  // enough for every character to reach its top speed), then coasting for
  // five: drag first each frame, then the step while below the top speed.
  static void ExpectSpeedFromRest(s32 type) {
    const PhysicsRow& row = kPhysicsRows[type];
    const s32 accel = row.accel * 3 / 2;
    const s32 drag = row.drag * 2;
    Racer& r = PhysicsRacer(0, type);
    s32 f = 0;
    s32 z = 0;
    for (int frame = 1; frame <= 100; ++frame) {
      f = f > drag ? f - drag : 0;
      if (f < row.top) f += accel;
      z += f;
      UpdateRacerControl(&r, PAD_UP);
      ASSERT_EQ(r.speedFwd, f) << "frame " << frame;
      ASSERT_EQ(r.z, z) << "frame " << frame;
    }
    EXPECT_GE(r.speedFwd, row.top);
    EXPECT_LT(r.speedFwd, row.top + accel);
    for (int frame = 1; frame <= 5; ++frame) {
      f -= drag;
      UpdateRacerControl(&r, 0);
      ASSERT_EQ(r.speedFwd, f) << "coasting frame " << frame;
    }
  }
};

TEST_F(CharacterPhysicsTest, EachCharacterGainsSpeedFromRestAndCoastsByItsRow) {
  for (s32 type = 0; type < 10; ++type) {
    SCOPED_TRACE(::testing::Message() << "character " << type);
    ExpectSpeedFromRest(type);
  }
}

TEST_F(CharacterPhysicsTest, EachCharacterTurnsByItsTurnRateAndGripsByItsGrip) {
  for (s32 type = 0; type < 10; ++type) {
    SCOPED_TRACE(::testing::Message() << "character " << type);
    const PhysicsRow& row = kPhysicsRows[type];
    Racer& left = PhysicsRacer(0, type, 1000);
    left.speedFwd = 0x10000;
    UpdateRacerControl(&left, PAD_LEFT);
    EXPECT_EQ(left.heading, 1000 - row.turn);

    Racer& right = PhysicsRacer(0, type, 1000);
    right.speedFwd = 0x10000;
    UpdateRacerControl(&right, PAD_RIGHT);
    EXPECT_EQ(right.heading, 1000 + row.turn);

    // Sliding sideways at heading 0: the grip comes off the side speed.
    Racer& slide = PhysicsRacer(0, type);
    slide.velX = 10000;
    UpdateRacerControl(&slide, 0);
    EXPECT_EQ(slide.speedSide, 10000 - row.grip);
  }
}

TEST_F(CharacterPhysicsTest, EachCharacterTopSpeedInWaterAndOffTheTrack) {
  for (s32 type = 0; type < 10; ++type) {
    SCOPED_TRACE(::testing::Message() << "character " << type);
    const PhysicsRow& row = kPhysicsRows[type];
    EXPECT_EQ(TopSpeedSeen(PhysicsRacer(0, type), 0), row.top) << "on the track";

    Racer& sunk = PhysicsRacer(0, type);
    sunk.sinkDepth = 0x60000;
    EXPECT_EQ(TopSpeedSeen(sunk, 0), row.water) << "sunk";

    Racer& sinking = PhysicsRacer(0, type);
    sinking.sinkDepth = 0x30000;
    EXPECT_EQ(TopSpeedSeen(sinking, 0), row.water / 2) << "still sinking";

    Racer& off = PhysicsRacer(0, type);
    off.offTrack = 1;
    EXPECT_EQ(TopSpeedSeen(off, 0), row.offTrack) << "off the track";
  }
}

TEST_F(CharacterPhysicsTest, EachCharacterTopSpeedInItsMove) {
  for (s32 type = 0; type < 10; ++type) {
    SCOPED_TRACE(::testing::Message() << "character " << type);
    const PhysicsRow& row = kPhysicsRows[type];
    // The action pressed again just after a jump: flight (1), glide (2 and
    // 7) and the attack (3, in the air too) go at the ability speed; the
    // others keep their own top speed.
    Racer& air = PhysicsRacer(0, type);
    air.onGround = 0;
    air.airTime = 2;
    air.jumpButton = 2;
    const bool airMove = type == 1 || type == 2 || type == 3 || type == 7;
    EXPECT_EQ(TopSpeedSeen(air, PAD_A), airMove ? row.ability : row.top) << "second press in the air";

    // The action on the ground: character 3's attack goes at the ability
    // speed.
    Racer& ground = PhysicsRacer(0, type);
    EXPECT_EQ(TopSpeedSeen(ground, PAD_A), type == 3 ? row.ability : row.top) << "press on the ground";
  }
}

TEST_F(CharacterPhysicsTest, RollAndDashOfTheCharactersThatCharge) {
  for (s32 type = 0; type < 3; ++type) {
    SCOPED_TRACE(::testing::Message() << "character " << type);
    const PhysicsRow& row = kPhysicsRows[type];
    Racer& rolling = PhysicsRacer(0, type);
    rolling.chargeLevel = 1;
    EXPECT_EQ(TopSpeedSeen(rolling, 0), row.roll) << "rolling";
    EXPECT_EQ(rolling.chargeLevel, 1);

    // Released after four revs: the dash starts at the full roll speed
    // along the heading, less one frame of drag.
    Racer& dash = PhysicsRacer(0, type);
    dash.chargeLevel = 6;
    UpdateRacerControl(&dash, 0);
    EXPECT_EQ(dash.speedFwd, row.roll - 2 * row.drag);
    EXPECT_EQ(dash.z, dash.speedFwd);
    // After one rev, a quarter of it.
    Racer& one = PhysicsRacer(0, type);
    one.chargeLevel = 3;
    UpdateRacerControl(&one, 0);
    EXPECT_EQ(one.speedFwd, row.roll / 4 - 2 * row.drag);
  }
}

// ---------------------------------------------------------------------------
// The timing of the moves

TEST_F(CharacterPhysicsTest, AttackOfCharacterThreeComesBackAfterItsCoolDown) {
  // The action held from the first frame: ninety frames of attack, then
  // three hundred of cool-down before the next attack; the button flag is
  // raised for the frames of the cool-down below 300.
  Racer& r = PhysicsRacer(0, 3);
  std::vector<int> attackStarts;
  int attackFrames = 0;
  int flagFrames = 0;
  bool attacking = false;
  for (int frame = 1; frame <= 800; ++frame) {
    UpdateRacerControl(&r, PAD_A);
    const bool now = r.abilityState == 3;
    if (now && !attacking) attackStarts.push_back(frame);
    attacking = now;
    if (now) ++attackFrames;
    const bool inAttack = (frame >= 1 && frame <= 90) || (frame >= 391 && frame <= 480) || frame >= 781;
    ASSERT_EQ(now, inAttack) << "frame " << frame;
    const bool flag = (frame >= 92 && frame <= 390) || (frame >= 482 && frame <= 780);
    ASSERT_EQ(r.abilityFlag, flag ? 1 : 0) << "frame " << frame;
    if (flag) ++flagFrames;
  }
  EXPECT_EQ(attackStarts, (std::vector<int>{1, 391, 781}));
  EXPECT_EQ(attackFrames, 90 + 90 + 20);
  EXPECT_EQ(flagFrames, 299 * 2);

  // A press during the cool-down does not start an attack; one on the frame
  // the cool-down has run out does.
  Racer& p = PhysicsRacer(0, 3);
  UpdateRacerControl(&p, PAD_A);
  for (int frame = 2; frame <= 390; ++frame) {
    UpdateRacerControl(&p, frame == 200 ? PAD_C : 0);
    ASSERT_EQ(p.abilityState == 3, frame <= 90) << "frame " << frame;
  }
  EXPECT_EQ(p.attackTimer, 0);
  UpdateRacerControl(&p, PAD_Y);
  EXPECT_EQ(p.abilityState, 3);
}

TEST_F(CharacterPhysicsTest, HomingAttackFiresAgainNinetyFramesLater) {
  GameMode = 0;
  RacerCount = 5;
  for (s32 type : {4, 8}) {
    SCOPED_TRACE(::testing::Message() << "character " << type);
    for (HomingAttack& a : HomingAttacks) a = HomingAttack{};
    for (int i = 1; i < 5; ++i) PhysicsRacer(i, 0, 0, 5000 * i);
    PhysicsRacer(1, 0, 0, 100);  // straight ahead, in range
    Racer& r = PhysicsRacer(0, type);
    r.rings = 100;
    std::vector<int> fired;
    for (int frame = 1; frame <= 250; ++frame) {
      const s16 before = r.rings;
      LaunchHomingAttack(&r, PAD_A);
      if (r.rings != before) {
        EXPECT_EQ(r.rings, before - 10) << "frame " << frame;
        fired.push_back(frame);
      }
    }
    EXPECT_EQ(fired, (std::vector<int>{1, 91, 181}));
  }
}

TEST_F(CharacterPhysicsTest, AirMovesStartOnlyFromAJump) {
  // Thrown up by a spring (air phase 1), a press starts neither flight nor
  // glide, nor a second jump; after a jump (air phase 2) it starts them.
  for (s32 type : {0, 1, 2, 7, 9}) {
    SCOPED_TRACE(::testing::Message() << "character " << type);
    Racer& sprung = PhysicsRacer(0, type);
    sprung.onGround = 0;
    sprung.airTime = 1;
    sprung.jumpButton = 2;
    sprung.velY = 0x1000;
    UpdateRacerControl(&sprung, PAD_A);
    EXPECT_EQ(sprung.abilityState, 0);
    EXPECT_EQ(sprung.airTime, 1);
    EXPECT_EQ(sprung.velY, 0x3000);

    Racer& jumped = PhysicsRacer(0, type);
    jumped.onGround = 0;
    jumped.airTime = 2;
    jumped.jumpButton = 2;
    UpdateRacerControl(&jumped, PAD_A);
    const s16 move = type == 1 ? 1 : (type == 2 || type == 7) ? 4 : 0;
    EXPECT_EQ(jumped.abilityState, move);
  }
}

}  // namespace
}  // namespace tarvex
