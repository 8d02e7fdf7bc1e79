// Racer control: speed per frame, turning and its truncations, jumps and
// their cut, each character's move, spin charge and dash, springs, the jump
// take-off on slopes, homing attacks, racer-racer collision and the
// nearest-point searches. Each case starts from a reset racer on a flat floor
// with the fields the step reads set by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "assets/level_state.h"
#include "devices/input.h"
#include "net/network.h"
#include "race/race_state.h"
#include "race/racers/racer_control.h"
#include "support/terrain_block.h"
#include "race/effects/racer_effects.h"
#include "base/settings.h"
#include "base/tables.h"
#include "base/unbuilt.h"

namespace tarvex {
namespace {

// Positions and velocities carry 12 fraction bits, so 4096 is one whole unit. The y axis points
// down: a jump gives a negative velY, gravity adds to it, and a flat floor has a normal y of
// -4096. Particles use a coarser scale of 256 to the unit, which is why the homing cases shift
// racer positions right by 4.
constexpr s32 kRacerControlUnit = 4096;

// The code under test works on global state (modes, counters, Players, the terrain), so every case
// starts from SetUp and undoes its changes in TearDown. The typical case places a racer, sets by
// hand the fields left by earlier frames, runs UpdateRacerControl once and checks the whole
// frame's result. HomingTest and CollisionTest build on this fixture.
class RacerControlTest : public ::testing::Test {
 protected:
  // Runs once for each suite, derived fixtures included. The tables must exist before the first
  // frame, and many expected values are worked out from SinTable and RandomWord as well. The plain
  // TEST cases at the end do not go through here, so they must not depend on the tables.
  static void SetUpTestSuite() {
    InitSinTables();
    InitRandomTables();
  }

  void SetUp() override {
    unbuilt::Reset();
    // One-racer time attack: no catch-up, no weather grip, no other racer.
    GameMode = 2;
    SubMode = 0;
    Course = 1;
    Weather = 0;
    PlayState = 0;
    PlayerCount = 1;
    RacerCount = 1;
    // Either catch-up option alone raises the top speed of a racer that is not in first place, so
    // both are off here.
    GameSettings.CatchUp = 0;
    NetCatchUp = 0;
    MultiplayerRace = 0;
    ResetRaceState();
    // Set after ResetRaceState so that the cases start with the race running; while a countdown is
    // on, the accelerator gives no speed and a charged dash is dropped.
    RaceCountdown = 0;
    // All slots are cleared, not just the one in use, because homing and collision cases read
    // other racers too.
    for (Racer& r : Players) r = Racer{};
  }

  // The loaded terrain is global, so a floor from GiveFloorLaunchWord would stay under later tests
  // if it were not emptied here.
  void TearDown() override {
    InstallEmptyTerrain();
    GameMode = 0;
    RacerCount = 5;
    GameSettings.CatchUp = 0;
    MultiplayerRace = 0;
    ResetRaceState();
    for (Racer& r : Players) r = Racer{};
    unbuilt::Reset();
  }

  // A reset racer of the character standing at (x, y, z) whole units on a
  // flat floor.
  static Racer& Place(int i, s32 type, s32 x = 0, s32 y = 0, s32 z = 0, s32 heading = 0) {
    // The reference is to the global slot itself. Placing a second racer in the same slot
    // overwrites the first, so in a case with several racers in slot 0 the older names refer to
    // the new one and must no longer be checked.
    Racer& r = Players[i];
    r = Racer{};
    r.x = x * kRacerControlUnit;
    r.y = y * kRacerControlUnit;
    r.z = z * kRacerControlUnit;
    r.heading = heading;
    // The position goes in before the reset because HeadOn counts on a placed racer having no
    // motion: its previous position has to match where it stands.
    ResetRacer(&r, type);
    // Set after the reset so that the floor is level whatever the reset leaves; a normal y above
    // -3784 would start the slope pull.
    r.normalY = -4096;
    r.place = 1;
    return r;
  }

  // Moving straight ahead at heading 0 with the given forward speed.
  static void Moving(Racer& r, s32 speed) {
    // Both fields are needed. The new forward speed is split out of the velocity each frame, while
    // speedFwd still holds last frame's value, which decides such things as whether the racer
    // counts as moving when it turns.
    r.velZ = speed;
    r.speedFwd = speed;
  }

  // Leaves the same two values as ApplyFloorSpring does. From here airTime counts up toward the
  // second jump or the end of the flight.
  static void Airborne(Racer& r) {
    r.onGround = 0;
    r.airTime = 1;
  }

  // The floor under the racer carries this launch word.
  static void GiveFloorLaunchWord(Racer& r, s32 word) {
    // Call this after Place, which clears the record and with it floorIndex and floorFound. No
    // floor search runs here, so both fields are set by hand to point at the one loaded square.
    testing::TerrainBlock block;
    const s32 floor = block.Square(-2000, -2000, 2000, 2000, 0, 0);
    TerrainFile file = block.Finish();
    // The field is a signed 16-bit word, so a word with 0x8000 set, such as the bumpers', is
    // stored as a negative number. It has to be written before the block is loaded.
    file.floors[floor].launch = static_cast<s16>(word);
    testing::LoadTerrainBlock(file);
    r.floorIndex = floor;
    r.floorFound = 1;
  }
};

// ---------------------------------------------------------------------------
// Speed, turning and truncation

TEST_F(RacerControlTest, ForwardSpeedFromStandstillGrowsByAccelMinusDrag) {
  // Character 0: accel 3584 x 3 / 2 = 5376, drag 1024 x 2 = 2048 per frame.
  Racer& r = Place(0, 0);
  s32 z = 0;
  for (s32 k = 1; k <= 62; ++k) {
    UpdateRacerControl(&r, PAD_UP);
    // The first frame has no speed for drag to act on, so it gives the full 5376; each later one
    // adds 5376 - 2048 = 3328. Frame 62 reaches 208384, the last value below the top speed of
    // 208896, which is why the loop ends there.
    const s32 expected = 5376 + 3328 * (k - 1);
    ASSERT_EQ(r.speedFwd, expected) << "frame " << k;
    ASSERT_EQ(r.velZ, expected) << "frame " << k;
    // The position moves by the velocity worked out in the same frame, not by the one before it.
    z += expected;
    ASSERT_EQ(r.z, z) << "frame " << k;
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.brakeState, -1);
  }
  // Past the top speed it settles within one step above it.
  const s32 top = CharacterPhysics[0].topSpeed;
  // The top speed is compared after drag, and a speed below it gets the whole 5376. So 208384
  // drops to 206336 and rises to 211712; next frame drag leaves 209664, still above the top, and
  // nothing is added.
  for (s32 k = 0; k < 200; ++k) {
    UpdateRacerControl(&r, PAD_UP);
    ASSERT_GE(r.speedFwd, top);
    ASSERT_LT(r.speedFwd, top + 5376);
  }
}

// Up and B both accelerate. During the countdown the pad gives no speed, and brakeState reads 0
// instead of the -1 of an accelerating racer.
TEST_F(RacerControlTest, AccelerateButtonAndCountdown) {
  Racer& b = Place(0, 0);
  UpdateRacerControl(&b, PAD_B);
  EXPECT_EQ(b.speedFwd, 5376);

  Racer& r = Place(0, 0);
  RaceCountdown = 30;
  UpdateRacerControl(&r, PAD_UP);
  EXPECT_EQ(r.speedFwd, 0);
  EXPECT_EQ(r.brakeState, 0);
}

// A direction turns by the character's rate, here 35, and the drift adds or takes e = t x rate /
// 1024, so 35 - 17 = 18 or 35 + 17 = 52. A shoulder without a direction turns by 16. Standing or
// airborne, both rate and t are halved: 17 - 4 = 13. Character 4 with left and left drift reaches
// 0x180, doubled to 768: 768 x 40 / 1024 = 30, and 40 + 30 = 70.
TEST_F(RacerControlTest, HeadingChangePerFrame) {
  struct Case {
    const char* name;
    s32 type;
    u16 pad;
    bool moving;
    bool airborne;
    s32 sinkDepth;
    s32 delta;
  };
  const Case cases[] = {
      {"left", 0, PAD_LEFT, true, false, 0, -35},
      {"right", 0, PAD_RIGHT, true, false, 0, 35},
      // t = -512: e = -512 x 35 / 1024 = -17 (toward zero, not -18), turn 18.
      {"left with the right drift", 0, PAD_LEFT | PAD_R, true, false, 0, -18},
      {"right with the left drift", 0, PAD_RIGHT | PAD_L, true, false, 0, 18},
      {"left with the left drift", 0, PAD_LEFT | PAD_L, true, false, 0, -52},
      {"right with the right drift", 0, PAD_RIGHT | PAD_R, true, false, 0, 52},
      {"left drift alone", 0, PAD_L, true, false, 0, -16},
      {"right drift alone", 0, PAD_R, true, false, 0, 16},
      {"both drift buttons", 0, PAD_L | PAD_R, true, false, 0, 0},
      // In the air character 0 halves t and turn: -256 and 17, e = -4.
      {"airborne left with drift", 0, PAD_LEFT | PAD_R, true, true, 0, -13},
      {"standing left", 0, PAD_LEFT, false, false, 0, -17},
      {"standing left with drift", 0, PAD_LEFT | PAD_R, false, false, 0, -13},
      {"sinking has no drift", 0, PAD_LEFT | PAD_R, true, false, 0x10000, -35},
      {"turn rate 45", 1, PAD_LEFT | PAD_R, true, false, 0, -23},
      // Characters 3 and 4: the direction adds 0x80, the shoulder 0x100, and
      // only a magnitude of 0x100 counts, doubled.
      {"char 3 left", 3, PAD_LEFT, true, false, 0, -35},
      {"char 3 left drift alone", 3, PAD_L, true, false, 0, -16},
      {"char 3 right against left drift", 3, PAD_RIGHT | PAD_L, true, false, 0, 35},
      {"char 4 left", 4, PAD_LEFT, true, false, 0, -40},
      {"char 4 left with left drift", 4, PAD_LEFT | PAD_L, true, false, 0, -70},
      {"char 4 sinking keeps its drift", 4, PAD_LEFT | PAD_L, true, false, 0x10000, -70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Racer& r = Place(0, c.type, 0, 0, 0, 1000);
    // Only speedFwd is set and the velocity stays 0, because the turn goes by the speed stored
    // last frame.
    if (c.moving) r.speedFwd = 0x10000;
    if (c.airborne) Airborne(r);
    r.sinkDepth = c.sinkDepth;
    UpdateRacerControl(&r, c.pad);
    EXPECT_EQ(r.heading, (1000 + c.delta) & 0xFFF);
  }
}

TEST_F(RacerControlTest, LeanTurnsOnlyOnTheGround) {
  Racer& r = Place(0, 0, 0, 0, 0, 4090);
  r.lean = 9;
  UpdateRacerControl(&r, 0);
  EXPECT_EQ(r.heading, 3);  // 4099 kept to 12 bits

  Racer& a = Place(0, 0, 0, 0, 0, 100);
  a.lean = 9;
  Airborne(a);
  UpdateRacerControl(&a, 0);
  EXPECT_EQ(a.heading, 100);
}

// The smooth heading moves by d >> 3, where d is its offset from the heading taken the shorter way
// round the 4096 steps. The shift rounds down, so from above it stops up to 7 short of the
// heading, while from below it moves at least 1 a frame and arrives exactly.
TEST_F(RacerControlTest, SmoothHeadingFollowsTheShorterWayRound) {
  struct Case {
    s32 heading;
    s16 smooth;
    s16 expected;
  };
  const Case cases[] = {
      {100, 20, 30},      // d = -80: -80 >> 3 = -10
      {20, 100, 90},      // d = 80
      {10, 4090, 4092},   // across 0: d = -16
      {4090, 10, 8},      // d = 16
      {0, 3, 3},          // d = 3: 3 >> 3 = 0
      {3, 0, 1},          // d = -3: -3 >> 3 = -1
  };
  for (const Case& c : cases) {
    Racer& r = Place(0, 0, 0, 0, 0, c.heading);
    r.headingSmooth = c.smooth;
    UpdateRacerControl(&r, 0);
    EXPECT_EQ(r.headingSmooth, c.expected) << c.heading << " from " << c.smooth;
  }
}

// A skid starts when a drift is held, the forward speed is above 0x8000 and the side speed is
// greater still. skidDir takes the sign of the slide, and the skid ends once the side speed is no
// longer beyond the forward speed; equal speeds already end it.
TEST_F(RacerControlTest, SkidStartsAndEnds) {
  // Sliding right faster than forward while drifting into a left turn.
  Racer& r = Place(0, 0);
  r.speedFwd = 0x9000;
  r.speedSide = 0xA000;
  r.velZ = 0x9000;
  r.velX = 0xA000;
  UpdateRacerControl(&r, PAD_LEFT | PAD_L);
  EXPECT_EQ(r.skidDir, 1);

  Racer& slow = Place(0, 0);
  slow.speedFwd = 0x8000;  // not above 0x8000
  slow.speedSide = 0xA000;
  UpdateRacerControl(&slow, PAD_LEFT | PAD_L);
  EXPECT_EQ(slow.skidDir, 0);

  Racer& e = Place(0, 0);
  e.skidDir = -1;
  e.speedFwd = 0x9000;
  e.speedSide = -0x9000;  // no longer beyond -speedFwd
  UpdateRacerControl(&e, 0);
  EXPECT_EQ(e.skidDir, 0);
}

TEST_F(RacerControlTest, BrakingWithBothDriftButtons) {
  Racer& r = Place(0, 0);
  Moving(r, 0x10000);
  UpdateRacerControl(&r, PAD_L | PAD_R);
  EXPECT_EQ(r.brakeState, 1);
  EXPECT_EQ(r.speedFwd, 0x10000 - 2048 - 5376);
  // Up is held as well, but the brake wins: no acceleration is added, and brakeState counts the
  // second braking frame.
  UpdateRacerControl(&r, PAD_L | PAD_R | PAD_UP);
  EXPECT_EQ(r.brakeState, 2);
  EXPECT_EQ(r.speedFwd, 0x10000 - 2 * (2048 + 5376));

  // Braking stops at 0 and ends the braking count.
  Racer& s = Place(0, 0);
  // Drag leaves 6000 - 2048 = 3952, less than the brake's 5376, so the speed stops at 0 instead of
  // turning negative.
  Moving(s, 6000);
  UpdateRacerControl(&s, PAD_L | PAD_R);
  EXPECT_EQ(s.speedFwd, 0);
  EXPECT_EQ(s.brakeState, 0);

  // Going backward, the brake leaves the speed to drag alone.
  Racer& b = Place(0, 0);
  Moving(b, -0x10000);
  UpdateRacerControl(&b, PAD_L | PAD_R);
  EXPECT_EQ(b.speedFwd, -0x10000 + 2048);
  EXPECT_EQ(b.brakeState, 0);

  // In the air the shoulders do not brake: the accelerator works.
  Racer& a = Place(0, 0);
  Moving(a, 0x10000);
  Airborne(a);
  UpdateRacerControl(&a, PAD_L | PAD_R | PAD_UP);
  EXPECT_EQ(a.speedFwd, 0x10000 - 2048 + 5376);
}

TEST_F(RacerControlTest, GripRemovesSideSpeedWithoutCrossingZero) {
  Racer& r = Place(0, 0);
  r.velX = 10000;  // heading 0: all sideways
  UpdateRacerControl(&r, 0);
  EXPECT_EQ(r.speedSide, 10000 - 4608);
  // The slide goes 10000, 5392, 784 and then 0, because the last step takes only what is left.
  UpdateRacerControl(&r, 0);
  EXPECT_EQ(r.speedSide, 10000 - 2 * 4608);
  UpdateRacerControl(&r, 0);
  EXPECT_EQ(r.speedSide, 0);

  Racer& n = Place(0, 0);
  n.velX = -10000;
  UpdateRacerControl(&n, 0);
  EXPECT_EQ(n.speedSide, -10000 + 4608);

  // A drift bends the grip: g = (4608 x t) >> 10 = +-2304. The drift also
  // turns the racer by 16, onto heading 0.
  Racer& d = Place(0, 0, 0, 0, 0, 16);
  d.velX = -10000;
  d.speedFwd = 0x10000;
  d.velZ = 0x10000;
  UpdateRacerControl(&d, PAD_L);
  // The check on the speed below holds only if velX is all sideways, so the drift's turn of 16
  // must have ended exactly at heading 0.
  ASSERT_EQ(d.heading, 0);
  // This is -7696: sliding left under a left drift, only half the grip acts. The right drift in
  // the next case takes one and a half times the grip and leaves -3088.
  EXPECT_EQ(d.speedSide, -10000 + 4608 - 2304);

  Racer& e = Place(0, 0, 0, 0, 0, 4080);
  e.velX = -10000;
  e.speedFwd = 0x10000;
  e.velZ = 0x10000;
  UpdateRacerControl(&e, PAD_R);
  ASSERT_EQ(e.heading, 0);
  EXPECT_EQ(e.speedSide, -10000 + 4608 + 2304);
}

TEST_F(RacerControlTest, VelocitySplitAndRebuildAtAnAngle) {
  // At heading 1024 the racer faces +x: forward speed is velX.
  Racer& r = Place(0, 0, 0, 0, 0, 1024);
  r.velX = 0x10000;
  r.speedFwd = 0x10000;
  UpdateRacerControl(&r, PAD_UP);
  const s32 f = 0x10000 - 2048 + 5376;
  EXPECT_EQ(r.speedFwd, f);
  EXPECT_EQ(r.speedSide, 0);
  // SinTable peaks at 16384 at index 1024 and the shift by 2 makes that 4096, so velX comes out as
  // f itself, 68864.
  EXPECT_EQ(r.velX, static_cast<s32>(static_cast<s64>(f) * (SinTable[1024] >> 2) / 4096));
  EXPECT_EQ(r.x, r.velX);

  // Large knock-back speeds do not overflow the split.
  Racer& k = Place(0, 0, 0, 0, 0, 512);
  // The product of 0x4000000 and a sine scaled to 4096 goes far past 32 bits, so the split has to
  // work in 64 bits. The two components point opposite ways along a heading of 45 degrees and
  // nearly cancel; the checks below ask only that the result stays within the speed limits.
  k.velX = 0x4000000;
  k.velZ = -0x4000000;
  UpdateRacerControl(&k, 0);
  EXPECT_LE(k.speedFwd, 0x44000);
  EXPECT_GE(k.speedFwd, -0x44000);
}

TEST_F(RacerControlTest, ForwardSpeedLimits) {
  Racer& r = Place(0, 0);
  Moving(r, 0x80000);
  UpdateRacerControl(&r, 0);
  EXPECT_EQ(r.speedFwd, 0x44000);

  // Far backward: +0x4000 a frame on top of drag, then the clamp.
  Racer& b = Place(0, 0);
  // The step gives -524288 + 2048 + 16384 = -505856, still beyond the limit, so the clamp to
  // -278528 decides the result.
  Moving(b, -0x80000);
  UpdateRacerControl(&b, 0);
  EXPECT_EQ(b.speedFwd, -0x44000);
  // Here the result, -231568, lies inside the limit and shows the extra 0x4000. The braking case
  // at -0x10000 gets drag alone, so the extra applies only to much faster backward speeds.
  Moving(b, -250000);
  UpdateRacerControl(&b, 0);
  EXPECT_EQ(b.speedFwd, -250000 + 2048 + 0x4000);

  // The side speed is held to the top speed.
  Racer& s = Place(0, 0);
  // Grip takes only 4608 off 300000, which leaves the clamp to the top speed of 208896 to show in
  // the result.
  s.velX = 300000;
  UpdateRacerControl(&s, 0);
  EXPECT_EQ(s.speedSide, CharacterPhysics[0].topSpeed);
}

// The horizontal part of the floor normal is added to the velocity, halved while the accelerator
// works and doubled otherwise. Braking with up held counts as not accelerating, so it gets the
// doubled pull. A running noSlopeTimer, or a floor whose normal y is -3784 or below, removes the
// pull.
TEST_F(RacerControlTest, SlopePull) {
  struct Case {
    const char* name;
    s16 normalY;
    u16 pad;
    s16 noSlopeTimer;
    s32 pull;
  };
  // Facing +x, so the pull along x shows in the forward speed.
  const Case cases[] = {
      {"driving up into it", -3000, PAD_UP, 0, 2000 >> 1},
      {"coasting", -3000, 0, 0, 2000 * 2},
      {"braking", -3000, PAD_UP | PAD_L | PAD_R, 0, 2000 * 2},
      {"no-slope timer", -3000, 0, 5, 0},
      {"gentle floor", -3784, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Racer& r = Place(0, 0, 0, 0, 0, 1024);
    r.normalX = 2000;
    r.normalY = c.normalY;
    r.noSlopeTimer = c.noSlopeTimer;
    r.velX = 0x10000;
    r.speedFwd = 0x10000;
    UpdateRacerControl(&r, c.pad);
    s32 f = 0x10000 + c.pull - 2048;
    // Both shoulders are tested first because the brake overrides an accelerator held at the same
    // time.
    if ((c.pad & (PAD_L | PAD_R)) == (PAD_L | PAD_R)) {
      f -= 5376;
    } else if ((c.pad & PAD_UP) != 0) {
      f += 5376;
    }
    EXPECT_EQ(r.speedFwd, f);
  }
}

// On the ground, rain leaves 5/6 of drag and grip, snow 4/6, and snow with slowZone set 3/6. Time
// attack is exempt unless SubMode is 2, and so is course 5. Characters 4, 5 and 7 keep full values
// in these cases; 8 and 9 do so only with animation 12.
TEST_F(RacerControlTest, WeatherGrip) {
  struct Case {
    const char* name;
    s32 gameMode;
    s32 subMode;
    s32 course;
    s32 weather;
    s32 slowZone;
    s32 type;
    s16 animId;
    s32 drag;  // the working drag and grip values
    s32 grip;
  };
  const Case cases[] = {
      {"clear", 0, 0, 1, 0, 0, 0, 0, 1024, 4608},
      {"rain", 0, 0, 1, 1, 0, 0, 0, 1024 * 5 / 6, 4608 * 5 / 6},
      {"snow", 0, 0, 1, 2, 0, 0, 0, 1024 * 4 / 6, 4608 * 4 / 6},
      {"snow outside the map", 0, 0, 1, 2, 1, 0, 0, 1024 * 3 / 6, 4608 * 3 / 6},
      {"time attack", 2, 0, 1, 1, 0, 0, 0, 1024, 4608},
      {"five-racer time attack", 2, 2, 1, 1, 0, 0, 0, 1024 * 5 / 6, 4608 * 5 / 6},
      {"emerald course", 0, 0, 5, 1, 0, 0, 0, 1024, 4608},
      {"character 3", 0, 0, 1, 1, 0, 3, 0, 2560 * 5 / 6, 3584 * 5 / 6},
      {"character 4", 0, 0, 1, 1, 0, 4, 0, 512, 3072},
      {"character 5", 0, 0, 1, 1, 0, 5, 0, 1536, 2560},
      {"character 7", 0, 0, 1, 2, 0, 7, 0, 1536, 4096},
      {"character 8 running", 0, 0, 1, 1, 0, 8, 12, 1536, 4608},
      {"character 8 walking", 0, 0, 1, 2, 0, 8, 0, 1536 * 4 / 6, 4608 * 4 / 6},
      {"character 9 running", 0, 0, 1, 1, 0, 9, 12, 512, 4608},
      {"character 9 walking", 0, 0, 1, 1, 0, 9, 0, 512 * 5 / 6, 4608 * 5 / 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameMode = c.gameMode;
    SubMode = c.subMode;
    Course = c.course;
    Weather = c.weather;
    Racer& r = Place(0, c.type);
    r.slowZone = c.slowZone;
    r.animId = c.animId;
    Moving(r, 0x10000);
    r.velX = 20000;  // sliding to the right at heading 0
    UpdateRacerControl(&r, 0);
    // The weather factor is truncated before the drag is doubled, and the order matters: for
    // character 9 walking in rain, 512 x 5 / 6 is 426 and the drag 852, while doubling first would
    // give 853.
    EXPECT_EQ(r.speedFwd, 0x10000 - 2 * c.drag);
    EXPECT_EQ(r.speedSide, 20000 - c.grip);
  }
}

TEST_F(RacerControlTest, WeatherGripNotInTheAir) {
  GameMode = 0;
  Weather = 1;
  Racer& r = Place(0, 0);
  Moving(r, 0x10000);
  Airborne(r);
  UpdateRacerControl(&r, 0);
  EXPECT_EQ(r.speedFwd, 0x10000 - 2048);
}

// Either option gives a racer behind the leader 5/4 of its top speed, 147456 becoming 184320, but
// not when SubMode is 1. The result is capped at 0x3C000 = 245760: character 0 would otherwise
// reach 261120.
TEST_F(RacerControlTest, CatchUpTopSpeed) {
  struct Case {
    const char* name;
    s32 type;
    s16 place;
    s32 catchUp;
    s32 netCatchUp;
    s32 subMode;
    s32 top;
  };
  const Case cases[] = {
      {"leader keeps its own", 3, 1, 1, 0, 0, 147456},
      {"second place", 3, 2, 1, 0, 0, 147456 * 5 / 4},
      {"network option", 3, 2, 0, 1, 0, 147456 * 5 / 4},
      {"option off", 3, 2, 0, 0, 0, 147456},
      {"balloon game", 3, 2, 1, 0, 1, 147456},
      {"capped", 0, 3, 1, 0, 0, 0x3C000},
      {"fastest gains nothing", 9, 2, 1, 0, 0, 0x3C000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameMode = 1;
    SubMode = c.subMode;
    GameSettings.CatchUp = c.catchUp;
    NetCatchUp = c.netCatchUp;
    Racer& r = Place(0, c.type);
    r.place = c.place;
    // Accelerating from just below the top speed in question shows it; the
    // side speed is held to it.
    r.velX = 0x7FFFF;
    UpdateRacerControl(&r, 0);
    EXPECT_EQ(r.speedSide, c.top);
  }
  // TearDown does not reset this option, so it is cleared here for suites that do not use this
  // fixture.
  NetCatchUp = 0;
}

// A boost adds a fifth first, and rings then add a thousandth each of the boosted value: 208896
// becomes 250675, and 50 rings add 12533. In the sunk case neither counts and the water speed
// replaces the result; off the track the off-track speed does.
TEST_F(RacerControlTest, TopSpeedFromBoostRingsWaterAndOffTrack) {
  struct Case {
    const char* name;
    s32 type;
    s16 boost;
    s16 rings;
    s32 sinkDepth;
    u16 offTrack;
    s32 top;
  };
  const s32 top0 = 208896;
  const Case cases[] = {
      {"plain", 0, 0, 0, 0, 0, top0},
      {"boost", 0, 5, 0, 0, 0, top0 + top0 / 5},
      {"rings", 0, 0, 123, 0, 0, top0 + 123 * top0 / 1000},
      {"boost and rings", 0, 5, 50, 0, 0, (top0 + top0 / 5) + 50 * (top0 + top0 / 5) / 1000},
      {"sunk", 0, 5, 50, 0x60000, 0, 98304},
      {"sinking", 0, 0, 0, 0x30000, 0, 98304 / 2},
      {"off track", 0, 0, 0, 0, 1, 147456},
      {"off track, no off-track speed", 5, 0, 0, 0, 1, 0},
      {"sunk, no water speed", 3, 0, 0, 0x60000, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Racer& r = Place(0, c.type);
    r.boostTimer = c.boost;
    r.rings = c.rings;
    r.sinkDepth = c.sinkDepth;
    r.offTrack = c.offTrack;
    r.velX = 0x7FFFF;
    UpdateRacerControl(&r, 0);
    EXPECT_EQ(r.speedSide, c.top);
    // The boost timer runs down even in the sunk case, where the boost has no effect on the speed.
    EXPECT_EQ(r.boostTimer, c.boost > 0 ? c.boost - 1 : 0);
  }
}

// Characters 3 and 5 have a top speed of 0 in water and off the track respectively, so the
// accelerator must not move them from a standstill.
TEST_F(RacerControlTest, NoAccelerationBeyondAZeroTopSpeed) {
  Racer& r = Place(0, 5);
  r.offTrack = 1;
  UpdateRacerControl(&r, PAD_UP);
  EXPECT_EQ(r.speedFwd, 0);

  // Sunk and faster than the water speed: it also loses 0x1000.
  Racer& s = Place(0, 0);
  // The forward speed is not clamped to the water speed of 98304 as the side speed is. It is worn
  // down: 120000 - 2048 - 4096 = 113856 after one frame, with nothing added for holding up.
  s.sinkDepth = 0x60000;
  Moving(s, 120000);
  UpdateRacerControl(&s, PAD_UP);
  EXPECT_EQ(s.speedFwd, 120000 - 2048 - 0x1000);
}

// ---------------------------------------------------------------------------
// Jumps

TEST_F(RacerControlTest, TakeOffOnAFlatFloor) {
  Racer& r = Place(0, 0, 0, 10, 0);
  UpdateRacerControl(&r, PAD_A);
  // jumpPower 49 >> 1 = 24: -24 x 4096, then one frame of gravity.
  EXPECT_EQ(r.velY, -90112);
  // The take-off, gravity and the move all happen in the frame of the press, so y already shows
  // -98304 + 8192.
  EXPECT_EQ(r.y, 10 * kRacerControlUnit - 90112);
  EXPECT_EQ(r.onGround, 0);
  EXPECT_EQ(r.jumpButton, 1);
  EXPECT_EQ(r.jumpRising, 1);
  EXPECT_EQ(r.airTime, 2);
  EXPECT_EQ(r.animId, 1);
  EXPECT_EQ(r.pendingSound, 7);
  EXPECT_EQ(r.chargeLevel, 0);
  EXPECT_EQ(AuraSwing, 0x180);
  EXPECT_EQ(AuraSwingSpeed, 0);
  EXPECT_EQ(r.velX, 0);
  EXPECT_EQ(r.velZ, 0);
}

// In multiplayer, racer 1 has its own aura swing. Both speeds start at 77 so that a reset of the
// wrong one would show.
TEST_F(RacerControlTest, SecondMultiplayerRacerRestartsTheSecondAura) {
  MultiplayerRace = 1;
  AuraSwingSpeed = 77;
  AuraSwingSpeed2 = 77;
  Racer& r = Place(1, 0);
  UpdateRacerControl(&r, PAD_C);
  EXPECT_EQ(AuraSwing2, 0x180);
  EXPECT_EQ(AuraSwingSpeed2, 0);
  EXPECT_EQ(AuraSwingSpeed, 77);
}

// A, C and Y all work as the action button. The lift of the jumpers is their halved jump power
// times 4096, followed by a frame of gravity. Characters 3, 4, 6 and 8 do not jump, and of these
// only 6 leaves the ground, through its hover.
TEST_F(RacerControlTest, GroundPressPerCharacter) {
  struct Case {
    s32 type;
    s16 onGround;
    s32 velY;
    s16 jumpButton;
    s16 abilityState;
    s16 airTime;
  };
  const Case cases[] = {
      {0, 0, -24 * 4096 + 0x2000, 1, 0, 2},
      {1, 0, -28 * 4096 + 0x2000, 1, 0, 2},
      {2, 0, -28 * 4096 + 0x2000, 1, 0, 2},
      {3, 1, 0, 0, 3, 0},  // the attack starts
      {4, 1, 0, 0, 0, 0},  // homing: nothing without rings
      {5, 0, -35 * 4096 + 0x2000, 1, 0, 2},
      // Hover: lift-off -0x4000, -0x3000 and -0x1000 near the floor, then
      // gravity.
      {6, 0, -0x4000 - 0x3000 - 0x1000 + 0x2000, 0, 10, 1},
      {7, 0, -35 * 4096 + 0x2000, 1, 0, 2},
      {8, 1, 0, 0, 0, 0},
      {9, 0, -28 * 4096 + 0x2000, 1, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Racer& r = Place(0, c.type);
    UpdateRacerControl(&r, PAD_Y);
    EXPECT_EQ(r.onGround, c.onGround);
    EXPECT_EQ(r.velY, c.velY);
    EXPECT_EQ(r.y, c.velY);
    EXPECT_EQ(r.jumpButton, c.jumpButton);
    EXPECT_EQ(r.abilityState, c.abilityState);
    EXPECT_EQ(r.airTime, c.airTime);
  }
}

// jumpButton 2 marks a press made in the air, which is what the air moves wait for. A character
// without one just falls, 0x1000 + 0x2000 = 0x3000. Only 0, 1, 2, 7 and 9 count airTime on, from 2
// to 3; for the others it stays where it was.
TEST_F(RacerControlTest, SecondPressInTheAirPerCharacter) {
  // Airborne just after a jump, the action pressed again in the air.
  struct Case {
    s32 type;
    s32 velY;
    s16 abilityState;
    s16 airTime;
  };
  const Case cases[] = {
      {0, 0x3000, 0, 3},   // counts toward the second jump
      {1, 0, 1, 3},        // flight holds the height
      {2, 0x6000, 4, 3},   // glide sinks slowly
      {3, 0x3000, 3, 2},   // the attack works in the air too
      {4, 0x3000, 0, 2},
      {5, 0x3000, 0, 2},
      {6, -0x1000, 10, 2}, // hover pushes up near the floor
      {7, 0x6000, 4, 3},
      {8, 0x3000, 0, 2},
      {9, 0x3000, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    Racer& r = Place(0, c.type);
    r.onGround = 0;
    r.airTime = 2;
    r.jumpButton = 2;
    r.velY = 0x1000;
    UpdateRacerControl(&r, PAD_A);
    EXPECT_EQ(r.velY, c.velY);
    EXPECT_EQ(r.abilityState, c.abilityState);
    EXPECT_EQ(r.airTime, c.airTime);
  }
}

// Letting go while rising halves the speed, and that frame has no gravity. A rise faster than
// 0xC800 loses 0x6000 first: -0x10000 becomes -0xA000, then -0x5000.
TEST_F(RacerControlTest, JumpCutOnRelease) {
  struct Case {
    s32 velY;
    s32 expected;
  };
  const Case cases[] = {
      {-0x10000, (-0x10000 + 0x6000) / 2},
      {-0xC800, -0xC800 / 2},    // not below -0xC800: no extra
      {-0x7001, -14336},         // toward zero, not -14337
      {0x1000, 0x3000},          // falling already: gravity, no cut
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.velY);
    Racer& r = Place(0, 0);
    Airborne(r);
    r.jumpRising = 1;
    r.velY = c.velY;
    UpdateRacerControl(&r, 0);
    EXPECT_EQ(r.velY, c.expected);
    // Clearing jumpRising makes the cut happen once per jump. A racer already falling keeps the
    // flag, since no cut was made.
    EXPECT_EQ(r.jumpRising, c.velY < 0 ? 0 : 1);
  }
}

// jumpButton -1 stands for a button held since take-off. It keeps the jump at full height, so only
// gravity acts.
TEST_F(RacerControlTest, HoldingInTheAirDoesNotCut) {
  Racer& r = Place(0, 0);
  Airborne(r);
  r.jumpRising = 1;
  r.jumpButton = -1;
  r.velY = -0x10000;
  UpdateRacerControl(&r, PAD_A);
  EXPECT_EQ(r.velY, -0x10000 + 0x2000);
  EXPECT_EQ(r.jumpRising, 1);
  EXPECT_EQ(r.jumpButton, -1);
}

// Characters 3, 4, 6 and 8 share the action button but not the jump. Whatever jumpButton held
// before must come out unchanged, jumpRising must stay 0 and the jump sound, 7, must not be asked
// for.
TEST_F(RacerControlTest, NonJumpersNeverTouchTheJumpState) {
  for (s32 type : {3, 4, 6, 8}) {
    for (u16 pad : {u16{0}, PAD_A, PAD_C, PAD_Y}) {
      for (s16 button : {0, 1, 2, -1}) {
        for (bool ground : {true, false}) {
          SCOPED_TRACE(::testing::Message() << type << " pad " << pad << " button " << button << " ground " << ground);
          Racer& r = Place(0, type);
          if (!ground) Airborne(r);
          r.jumpButton = button;
          UpdateRacerControl(&r, pad);
          EXPECT_EQ(r.jumpButton, button);
          EXPECT_EQ(r.jumpRising, 0);
          EXPECT_NE(r.pendingSound, 7);
          // Character 6 is left out because its hover takes it off the ground when the action is
          // pressed.
          if (type != 6 && ground) {
            EXPECT_EQ(r.onGround, 1);
          }
        }
      }
    }
  }
}

// In jumpButton, 0 is released, 1 is the press that took off, 2 is a press made in the air and -1
// is a press that is used up but still held. Hence holding the button does not jump again after
// landing, while a press made in the air and held turns into a jump on the ground. Sinking or
// being on a trail sets the state to 0.
TEST_F(RacerControlTest, JumpButtonStates) {
  struct Case {
    const char* name;
    s16 before;
    bool onGround;
    u16 pad;
    s32 sinkDepth;
    s16 trail;
    s16 after;
  };
  const Case cases[] = {
      {"press on the ground", 0, true, PAD_A, 0, 0, 1},
      {"held on the ground", -1, true, PAD_A, 0, 0, -1},
      {"press in the air", 0, false, PAD_C, 0, 0, 2},
      {"held in the air", 2, false, PAD_C, 0, 0, 2},
      {"held since take-off", 1, false, PAD_A, 0, 0, -1},
      {"landing with it held", 2, true, PAD_A, 0, 0, 1},
      {"released", -1, false, 0, 0, 0, 0},
      {"sinking", 0, true, PAD_A, 0x10000, 0, 0},
      {"on a trail", 0, true, PAD_A, 0, 1, 0},
      {"other buttons", 0, true, PAD_B | PAD_X | PAD_Z, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Racer& r = Place(0, 0);
    if (!c.onGround) Airborne(r);
    r.jumpButton = c.before;
    r.sinkDepth = c.sinkDepth;
    r.trailActive = c.trail;
    UpdateRacerControl(&r, c.pad);
    EXPECT_EQ(r.jumpButton, c.after);
    EXPECT_EQ(r.jumpRising, c.after == 1 && c.onGround ? 1 : 0);
  }
}

// airTime is 2 after the take-off and grows by one a frame, also while the button is up. It
// reaches 10 at the end of frame 9, so frame 10 jumps and sets it back to 1, where it stays: there
// is no third jump. The release is needed because only a fresh press in the air counts.
TEST_F(RacerControlTest, SecondJumpEightFramesAfterTakeOff) {
  for (s32 type : {0, 9}) {
    SCOPED_TRACE(type);
    Racer& r = Place(0, type);
    UpdateRacerControl(&r, PAD_A);  // take-off: airTime 2
    std::vector<s32> airTimes;
    s32 jumpFrame = -1;
    for (s32 frame = 2; frame <= 12; ++frame) {
      // Released for three frames, then pressed and held.
      const u16 pad = frame <= 4 ? 0 : PAD_A;
      // Cleared before each frame so that sound 13 can only come from the frame being checked.
      r.pendingSound = -1;
      UpdateRacerControl(&r, pad);
      airTimes.push_back(r.airTime);
      if (r.pendingSound == 13) {
        jumpFrame = frame;
        EXPECT_EQ(r.velY, -0x20000 + 0x2000);
      }
    }
    EXPECT_EQ(jumpFrame, 10);
    EXPECT_EQ(airTimes, (std::vector<s32>{3, 4, 5, 6, 7, 8, 9, 10, 1, 1, 1}));
  }
}

// airTime has already reached the value for a second jump, but the press is the old one. The count
// waits at 10 instead of running on.
TEST_F(RacerControlTest, SecondJumpWaitsForAPressInTheAir) {
  Racer& r = Place(0, 0);
  Airborne(r);
  r.airTime = 10;
  r.jumpButton = -1;  // still held from the take-off
  UpdateRacerControl(&r, PAD_A);
  EXPECT_EQ(r.airTime, 10);
  EXPECT_NE(r.pendingSound, 13);
}

TEST_F(RacerControlTest, FlightEndsAfterSixtyFrames) {
  Racer& r = Place(0, 1);
  r.onGround = 0;
  r.airTime = 2;
  r.jumpButton = 2;
  s32 frames = 0;
  // The state is 0 before the first update as well, so the frame count keeps the loop from ending
  // before the flight begins. The limit of 100 stops a flight that never ends.
  while (r.abilityState != 0 || frames == 0) {
    UpdateRacerControl(&r, PAD_A);
    ++frames;
    ASSERT_LT(frames, 100);
    if (r.abilityState == 1) {
      EXPECT_EQ(r.velY, 0);
    }
  }
  // Flying from airTime 2; it ends on the frame that sees airTime 61.
  EXPECT_EQ(frames, 60);
  // The button is marked as used up, so holding it on cannot start another flight. Gravity acts
  // again in this same frame, taking velY from 0 to 0x2000.
  EXPECT_EQ(r.jumpButton, -1);
  EXPECT_EQ(r.velY, 0x2000);
}

// Gliding fixes the fall at 0x6000 a frame in place of gravity. The ability goes by the button
// state left by the frame before, which is why it outlasts the release by one frame.
TEST_F(RacerControlTest, GlideEndsOnRelease) {
  Racer& r = Place(0, 2);
  r.onGround = 0;
  r.airTime = 2;
  r.jumpButton = 2;
  UpdateRacerControl(&r, PAD_A);
  EXPECT_EQ(r.abilityState, 4);
  UpdateRacerControl(&r, PAD_A);
  EXPECT_EQ(r.abilityState, 4);
  EXPECT_EQ(r.velY, 0x6000);
  // The release is seen one frame later.
  UpdateRacerControl(&r, 0);
  EXPECT_EQ(r.abilityState, 4);
  EXPECT_EQ(r.velY, 0x6000);
  UpdateRacerControl(&r, 0);
  EXPECT_EQ(r.abilityState, 0);
  EXPECT_EQ(r.jumpButton, 0);
  // airTime was 2 before four updates and is 3 now, so the glide frames do not each add to it as
  // flight frames do; the glide is ended by the button, not by a count.
  EXPECT_EQ(r.airTime, 3);
  EXPECT_EQ(r.velY, 0x6000 + 0x2000);
}

// The side speed is used to read the limit: while gliding it is held to the ability speed instead
// of the normal top speed.
TEST_F(RacerControlTest, GlideSpeedIsTheAbilitySpeed) {
  Racer& r = Place(0, 7);
  r.onGround = 0;
  r.airTime = 2;
  r.jumpButton = 2;
  r.velX = 0x7FFFF;
  UpdateRacerControl(&r, PAD_A);
  EXPECT_EQ(r.speedSide, CharacterPhysics[7].abilitySpeed);
}

TEST_F(RacerControlTest, AttackCycleOfCharacterThree) {
  Racer& r = Place(0, 3);
  // Ninety frames of attack: the accelerator is forced on with four times
  // the acceleration, up to the ability speed.
  UpdateRacerControl(&r, PAD_A);
  EXPECT_EQ(r.abilityState, 3);
  // The timer starts at 390 and the first frame already takes one. The attack lasts while it is at
  // least 300, so frame 90 ends at 300 and still attacks, and frame 91 reaches 299 and stops. The
  // rest of the count is the cool-down.
  EXPECT_EQ(r.attackTimer, 389);
  EXPECT_EQ(r.noSlopeTimer, 2);
  EXPECT_EQ(r.speedFwd, 5120 * 3 / 2 * 4);
  s32 attackFrames = 1;
  // No button is held here: once started, the attack runs its time by itself. The first attack
  // frame was counted above.
  while (r.abilityState == 3) {
    UpdateRacerControl(&r, 0);
    if (r.abilityState == 3) ++attackFrames;
    ASSERT_LT(attackFrames, 200);
  }
  EXPECT_EQ(attackFrames, 90);
  EXPECT_EQ(r.noSlopeTimer, 0);
  EXPECT_EQ(r.attackTimer, 299);
  // During the cool-down a press only sets the flag.
  UpdateRacerControl(&r, PAD_C);
  EXPECT_EQ(r.abilityFlag, 1);
  EXPECT_EQ(r.abilityState, 0);
  EXPECT_EQ(r.attackTimer, 298);
  UpdateRacerControl(&r, 0);
  EXPECT_EQ(r.abilityFlag, 0);
}

// The attack leaves a quarter of the turn, truncated: 35 / 4 = 8, so the heading becomes 992.
TEST_F(RacerControlTest, AttackTurnsSlowly) {
  Racer& r = Place(0, 3, 0, 0, 0, 1000);
  r.speedFwd = 0x10000;
  UpdateRacerControl(&r, PAD_A | PAD_LEFT);
  EXPECT_EQ(r.heading, 1000 - 35 / 4);
}

// State 2 blocks the attack: the press neither starts the timer nor replaces the state.
TEST_F(RacerControlTest, AttackOnWaterKeepsTheWaterState) {
  Racer& r = Place(0, 3);
  r.abilityState = 2;
  UpdateRacerControl(&r, PAD_A);
  EXPECT_EQ(r.attackTimer, 0);
  EXPECT_EQ(r.abilityState, 2);
}

// Unlike the glide, the hover ends in the very frame the button is released.
TEST_F(RacerControlTest, HoverReleaseAndChannel) {
  Racer& r = Place(0, 6);
  UpdateRacerControl(&r, PAD_A);
  EXPECT_EQ(r.abilityState, 10);
  UpdateRacerControl(&r, 0);
  EXPECT_EQ(r.abilityState, 0);

  // High above the floor only the second push applies.
  Racer& h = Place(0, 6, 0, -200, 0);
  h.floorY = 0;
  h.onGround = 0;
  h.velY = 0x1000;
  UpdateRacerControl(&h, PAD_A);
  EXPECT_EQ(h.velY, 0x1000 - 0x1000 + 0x2000);
}

// The heights are given in steps of 0x10000. In the 4096 scale used by Place, -0x58000 is 88 units
// up and the limit of -0x60000 is 96. All limits are exclusive: at exactly that height, or rising
// at exactly -0x8000, the first push is missing, and falling at exactly 0x8000 the second is.
TEST_F(RacerControlTest, HoverPushesWithinSixUnitsAndUpToItsSpeedLimits) {
  // Character 6 in the air with the action held, the floor at height 0:
  // within six units above it the first push (-0x3000) needs velY above
  // -0x8000; the second (-0x1000) needs velY below 0x8000; then gravity.
  struct Case {
    const char* what;
    s32 y, velY, after;
  } cases[] = {
      {"five and a half units up", -0x58000, 0, -0x3000 - 0x1000 + 0x2000},
      {"exactly six units up", -0x60000, 0, -0x1000 + 0x2000},
      {"rising at -0x8000", -0x58000, -0x8000, -0x8000 - 0x1000 + 0x2000},
      {"rising just slower", -0x58000, -0x7FFF, -0x7FFF - 0x3000 - 0x1000 + 0x2000},
      {"high up, falling just below 0x8000", -0x100000, 0x7800, 0x7800 - 0x1000 + 0x2000},
      {"high up, falling at 0x8000", -0x100000, 0x8000, 0x8000 + 0x2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Racer& r = Place(0, 6);
    Airborne(r);
    r.y = c.y;
    r.floorY = 0;
    r.velY = c.velY;
    UpdateRacerControl(&r, PAD_A);
    EXPECT_EQ(r.abilityState, 10);
    EXPECT_EQ(r.velY, c.after);
  }
}

// A channel ends the flight well before its time, with the same result as running out: the held
// button is marked as used up. airTime still counts this frame.
TEST_F(RacerControlTest, FlightEndsInAChannel) {
  Racer& r = Place(0, 1);
  Airborne(r);
  r.airTime = 5;
  r.abilityState = 1;
  r.jumpButton = 2;
  r.inChannel = 1;
  UpdateRacerControl(&r, PAD_A);
  EXPECT_EQ(r.abilityState, 0);
  EXPECT_EQ(r.jumpButton, -1);
  EXPECT_EQ(r.airTime, 6);
}

// The limit is applied after gravity: 0x23801 + 0x2000 is one too many and is cut to 0x25800,
// while 0x23800 just reaches it.
TEST_F(RacerControlTest, FallingSpeedIsHeldAt0x25800) {
  struct Case {
    s32 velY, after;
  } cases[] = {{0x23000, 0x25000}, {0x23800, 0x25800}, {0x23801, 0x25800}, {0x25800, 0x25800}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.velY);
    Racer& r = Place(0, 3);
    Airborne(r);
    r.velY = c.velY;
    UpdateRacerControl(&r, 0);
    EXPECT_EQ(r.velY, c.after);
  }
}

TEST_F(RacerControlTest, ASkidHalvesTheGripAndDoublesTheAcceleration) {
  // Character 0 at heading 0, forward 0x10000 and sliding right at 20000,
  // accelerating: drag 2048 and twice the acceleration 5376 forward, grip
  // 4608 / 2 sideways; without the skid the plain values.
  for (s16 skid : {0, 1}) {
    SCOPED_TRACE(skid);
    Racer& r = Place(0, 0);
    Moving(r, 0x10000);
    r.velX = 20000;
    // The stored side speed has to be beyond the forward speed or the skid would end before grip
    // and acceleration are worked out; the real slide of 20000 against 0x10000 would not keep it
    // going. The new speeds still come from the velocity.
    r.speedSide = 0x20000;
    r.skidDir = skid;
    UpdateRacerControl(&r, PAD_UP);
    EXPECT_EQ(r.speedFwd, 0x10000 - 2048 + (skid != 0 ? 5376 * 2 : 5376));
    EXPECT_EQ(r.speedSide, 20000 - (skid != 0 ? 4608 / 2 : 4608));
  }
}

TEST_F(RacerControlTest, OnlyAFloorSteeperThanItsLimitPulls) {
  // A normal y of -3784 does not pull; -3783 does: velZ gains 2 x 1500,
  // less the drag of 2048.
  for (s16 ny : {-3784, -3783}) {
    SCOPED_TRACE(ny);
    Racer& r = Place(0, 0);
    r.normalY = ny;
    r.normalZ = 1500;
    UpdateRacerControl(&r, 0);
    // The pull goes into the velocity before drag acts, so even from a standstill the first frame
    // gives 3000 - 2048 = 952. Without the pull there is nothing for drag to take and the speed
    // stays 0.
    EXPECT_EQ(r.speedFwd, ny == -3783 ? 3000 - 2048 : 0);
  }
}

// ---------------------------------------------------------------------------
// Spin charge, roll and dash

TEST_F(RacerControlTest, ChargeRevsAndDash) {
  Racer& r = Place(0, 0, 0, 0, 0, 1024);
  UpdateRacerControl(&r, PAD_DOWN);
  EXPECT_EQ(r.chargeLevel, 2);
  // Each distinct press of B adds a rev, at most four.
  const u16 revPads[] = {PAD_DOWN | PAD_B, PAD_DOWN | PAD_B, PAD_DOWN, PAD_DOWN | PAD_B, PAD_DOWN,
                         PAD_DOWN | PAD_B, PAD_DOWN, PAD_DOWN | PAD_B, PAD_DOWN, PAD_DOWN | PAD_B};
  // The low part of chargeLevel is 2 plus the number of revs and 0x80 records that B is down, so
  // holding B does not rev twice: 0x83, 0x83, then 3 on release. The count stops at 6, four revs.
  const s16 levels[] = {0x83, 0x83, 3, 0x84, 4, 0x85, 5, 0x86, 6, 0x86};
  for (int i = 0; i < 10; ++i) {
    r.pendingSound = -1;
    UpdateRacerControl(&r, revPads[i]);
    EXPECT_EQ(r.chargeLevel, levels[i]) << i;
    // A fifth press still plays the rev sound although the level no longer rises.
    const bool newPress = (revPads[i] & PAD_B) != 0 && (i == 0 || (revPads[i - 1] & PAD_B) == 0);
    EXPECT_EQ(r.pendingSound, newPress ? 8 : -1) << i;
  }
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 0);

  // Release: the dash at full roll speed (four revs) along the heading.
  r.pendingSound = -1;
  // An arbitrary value that gravity or a jump would change, so the check below shows that the dash
  // frame leaves it alone.
  r.velY = 0x1234;
  UpdateRacerControl(&r, 0);
  EXPECT_EQ(r.pendingSound, 9);
  EXPECT_EQ(r.chargeLevel, 1);
  EXPECT_EQ(r.velY, 0x1234);  // no vertical step on the dash frame
  EXPECT_EQ(r.y, 0);
  // 221184 >> 12 is 54, and 16384 x 54 x 4 >> 4 gives back 221184. Each rev is therefore worth a
  // quarter of the full roll speed.
  const s32 dash = (SinTable[1024] * (221184 >> 12) * 4) >> 4;
  EXPECT_EQ(dash, 221184);
  // The dash velocity becomes forward speed; drag then applies.
  EXPECT_EQ(r.speedFwd, dash - 2048);
  EXPECT_EQ(r.x, r.velX);
}

// For character 1, 196608 >> 12 is 48, so each rev gives 16384 x 48 / 16 = 49152, less one frame
// of its drag of 1024. Setting chargeLevel directly with an empty pad looks like letting go of
// down after that many revs.
TEST_F(RacerControlTest, DashSpeedByRevs) {
  for (s32 revs = 1; revs <= 4; ++revs) {
    SCOPED_TRACE(revs);
    Racer& r = Place(0, 1);  // heading 0
    r.chargeLevel = static_cast<s16>(2 + revs);
    UpdateRacerControl(&r, 0);
    EXPECT_EQ(r.speedFwd, (SinTable[1024] * (196608 >> 12) * revs >> 4) - 1024);
  }
}

// Level 2 is a charge without revs, so letting go only ends it. During the countdown even a full
// charge of four revs is thrown away, without speed or the dash sound.
TEST_F(RacerControlTest, ChargeRefusedWithoutRevsOrDuringTheCountdown) {
  Racer& n = Place(0, 0);
  n.chargeLevel = 2;
  UpdateRacerControl(&n, 0);
  EXPECT_EQ(n.chargeLevel, 0);
  EXPECT_EQ(n.velZ, 0);

  RaceCountdown = 40;
  Racer& c = Place(0, 2);
  c.chargeLevel = 6;
  UpdateRacerControl(&c, 0);
  EXPECT_EQ(c.chargeLevel, 0);
  EXPECT_EQ(c.velZ, 0);
  EXPECT_NE(c.pendingSound, 9);
}

// Both velocities are set so that a move or gravity would show. While charging, the position is
// held even with no ground below, and the charge goes on for as long as down is held.
TEST_F(RacerControlTest, ChargingRacerStaysPutOffALedge) {
  Racer& r = Place(0, 0, 5, 5, 5);
  r.onGround = 0;
  r.chargeLevel = 4;
  r.velY = 0x8000;
  r.velX = 0x8000;
  UpdateRacerControl(&r, PAD_DOWN);
  EXPECT_EQ(r.y, 5 * kRacerControlUnit);
  EXPECT_EQ(r.x, 5 * kRacerControlUnit);
  EXPECT_EQ(r.velY, 0x8000);
  EXPECT_EQ(r.chargeLevel, 4);
}

// Negative levels count the frames of down while moving; the fifth in a row starts the roll, level
// 1. The roll then goes on without the button until the racer is still.
TEST_F(RacerControlTest, RollAfterFiveFramesOfDownWhileMoving) {
  Racer& r = Place(0, 0, 0, 0, 0, 1000);
  r.velZ = 0x20000;
  r.speedFwd = 0x20000;
  std::vector<s32> levels;
  for (int i = 0; i < 5; ++i) {
    UpdateRacerControl(&r, PAD_DOWN);
    levels.push_back(r.chargeLevel);
  }
  EXPECT_EQ(levels, (std::vector<s32>{-1, -2, -3, -4, 1}));
  EXPECT_EQ(r.pendingSound, 10);
  // Rolling: a sixth of the turn, up to the roll speed.
  const s32 heading = r.heading;
  UpdateRacerControl(&r, PAD_LEFT);
  EXPECT_EQ(r.chargeLevel, 1);
  // The turn is divided with truncation, 35 / 6 = 5, so the heading goes from 1000 to 995.
  EXPECT_EQ(r.heading, (heading - 35 / 6) & 0xFFF);
}

TEST_F(RacerControlTest, RollEndsWhenStill) {
  Racer& r = Place(0, 0);
  r.chargeLevel = 1;
  UpdateRacerControl(&r, 0);
  EXPECT_EQ(r.chargeLevel, 0);
}

TEST_F(RacerControlTest, OnlyTheFirstThreeCharactersCharge) {
  for (s32 type = 0; type < CharacterTypeCount; ++type) {
    Racer& r = Place(0, type);
    UpdateRacerControl(&r, PAD_DOWN);
    EXPECT_EQ(r.chargeLevel, type <= 2 ? 2 : 0) << type;
  }
}

// Each part breaks one condition: no ground, a direction held with down, and sinking.
TEST_F(RacerControlTest, ChargeNeedsGroundAndNoSteering) {
  Racer& a = Place(0, 0);
  a.onGround = 0;
  UpdateRacerControl(&a, PAD_DOWN);
  EXPECT_EQ(a.chargeLevel, 0);
  Racer& s = Place(0, 0);
  UpdateRacerControl(&s, PAD_DOWN | PAD_RIGHT);
  EXPECT_EQ(s.chargeLevel, 0);
  Racer& w = Place(0, 0);
  w.sinkDepth = 0x10000;
  UpdateRacerControl(&w, PAD_DOWN);
  EXPECT_EQ(w.chargeLevel, 0);
}

// ---------------------------------------------------------------------------
// Channels and springs

TEST_F(RacerControlTest, InAChannelTheChannelSteers) {
  // Inside a channel the channel's own steering takes the pad: a turn of
  // 20 a frame and no move of control's own (without a loaded section the
  // speeds stay as they are).
  Racer& r = Place(0, 0);
  r.inChannel = 1;
  r.heading = 1000;
  Moving(r, 0x10000);
  UpdateRacerControl(&r, PAD_UP | PAD_LEFT);
  EXPECT_EQ(r.heading, 980);
  EXPECT_EQ(r.z, 0);
  EXPECT_EQ(r.speedFwd, 0x10000);
  EXPECT_EQ(r.prevZ, 0);
}

// The top bits of the launch word choose the kind and the rest is the strength. With 0x8000 a
// bumper adds strength times the floor normal to the sideways velocity, and it wins over 0x4000 if
// both are set; 0x4000 alone stops the sideways motion; neither leaves it as it is. The launch
// sound on course 3 plays only when BumpSoundTimer is 0 and then sets it to 5.
TEST_F(RacerControlTest, FloorSprings) {
  struct Case {
    const char* name;
    s32 course;
    s32 word;
    s32 type;
    s32 bumpTimer;
    s32 velX;
    s32 velZ;
    s32 sound;  // -2: 51 or 52 from the random word
    s32 wordsTaken;
    s32 bumpTimerAfter;
    s16 animId;
  };
  const Case cases[] = {
      {"bumper", 1, 0x8000 | 100, 0, 0, 7 + 100 * 1000, 9 + 100 * 500, -1, 0, 0, 16},
      {"bumper, city", 2, 0x8000 | 100, 0, 0, 7 + 100 * 1000, 9 + 100 * 500, -2, 1, 0, 16},
      {"bumper ignores high bits", 1, 0xF000 | 100, 0, 0, 7 + 100 * 1000, 9 + 100 * 500, -1, 0, 0, 16},
      {"spring", 1, 0x4000 | 100, 0, 0, 0, 0, -1, 0, 0, 16},
      {"spring, factory", 3, 0x4000 | 100, 1, 0, 0, 0, 50, 0, 0, 16},
      {"spring, ruin", 4, 0x4000 | 100, 2, 0, 0, 0, 50, 0, 0, 16},
      {"spring, emerald", 5, 0x4000 | 100, 2, 0, 0, 0, -1, 0, 0, 16},
      {"launch", 1, 100, 0, 0, 7, 9, -1, 0, 0, 16},
      {"launch, factory", 3, 100, 0, 0, 7, 9, 50, 0, 5, 16},
      {"launch, factory, held off", 3, 100, 0, 2, 7, 9, -1, 0, 2, 16},
      {"character 3 keeps its animation", 1, 100, 3, 0, 7, 9, -1, 0, 0, 4},
      {"character 4 keeps its animation", 1, 100, 4, 0, 7, 9, -1, 0, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Course = c.course;
    BumpSoundTimer = c.bumpTimer;
    // A known cursor lets the check read the same random word the bumper used and count how many
    // words were taken. Only the bumper on course 2 takes one.
    RandomWordPtr = 7;
    Racer& r = Place(0, c.type);
    r.normalX = 1000;
    r.normalY = -3000;
    r.normalZ = 500;
    r.velX = 7;
    r.velZ = 9;
    r.animId = 4;
    GiveFloorLaunchWord(r, c.word);
    EXPECT_EQ(ApplyFloorSpring(&r), 1);
    EXPECT_EQ(r.velX, c.velX);
    EXPECT_EQ(r.velZ, c.velZ);
    // The upward speed depends on the strength alone, not on how steep the floor is: 100 gives
    // -333300 here, and the level floor in the launch test below gives the same.
    EXPECT_EQ(r.velY, -100 * 3333);
    EXPECT_EQ(r.airTime, 1);
    EXPECT_EQ(r.onGround, 0);
    EXPECT_EQ(r.animId, c.animId);
    EXPECT_EQ(r.pendingSound, c.sound == -2 ? 51 + (RandomWord(7) & 1) : c.sound);
    EXPECT_EQ(RandomWordPtr, 7 + c.wordsTaken);
    EXPECT_EQ(BumpSoundTimer, c.bumpTimerAfter);
  }
}

// Three reasons to refuse: no floor found, already in the air, and a floor whose word is 0. The
// last must leave the racer on the ground with its velocity unchanged.
TEST_F(RacerControlTest, NoSpringWithoutAFloorOrWord) {
  Racer& r = Place(0, 0);
  r.floorFound = 0;
  EXPECT_EQ(ApplyFloorSpring(&r), 0);
  Racer& a = Place(0, 0);
  Airborne(a);
  a.floorFound = 1;
  EXPECT_EQ(ApplyFloorSpring(&a), 0);
  Racer& w = Place(0, 0);
  GiveFloorLaunchWord(w, 0);
  EXPECT_EQ(ApplyFloorSpring(&w), 0);
  EXPECT_EQ(w.onGround, 1);
  EXPECT_EQ(w.velY, 0);
}

// The spring acts before gravity within the update, so the first frame already shows 0x2000 taken
// off the launch.
TEST_F(RacerControlTest, SpringLaunchGoesThroughGravity) {
  Racer& r = Place(0, 0);
  GiveFloorLaunchWord(r, 0x4000 | 100);
  UpdateRacerControl(&r, 0);
  EXPECT_EQ(r.velY, -100 * 3333 + 0x2000);
  EXPECT_EQ(r.onGround, 0);
}

// ---------------------------------------------------------------------------
// Jump take-off on slopes

TEST_F(RacerControlTest, JumpOffGroundOnFlatOrStill) {
  // On a flat floor, or with no speed of a whole unit, the jump is simply -power x 4096 = -98304.
  // It is only returned: the racer's own velocity is left as it was.
  Racer& flat = Place(0, 0);
  flat.velX = 0x10000;
  EXPECT_EQ(JumpOffGround(&flat, 24), -98304);
  EXPECT_EQ(flat.velX, 0x10000);

  Racer& still = Place(0, 0);
  still.normalX = 1000;
  still.normalY = -3000;
  still.velX = 4095;   // 4095 >> 12 = 0
  still.velZ = -4096;  // -4096 >> 12 = -1: moving
  still.velY = 5;
  // Despite its name this racer counts as moving, because the shift rounds -4096 to -1 while 4095
  // becomes 0. It therefore takes the slope path, whose result differs from the flat -98304.
  EXPECT_NE(JumpOffGround(&still, 24), -98304);

  Racer& s2 = Place(0, 0);
  s2.normalX = 1000;
  s2.normalY = -3000;
  s2.velX = 4095;
  s2.velZ = 0;
  s2.velY = 5;
  EXPECT_EQ(JumpOffGround(&s2, 24), -98304);
  EXPECT_EQ(s2.velY, 5);
}

// The jump vector is the floor normal with its y part taken five times, which keeps the jump
// mostly upward, scaled to the power. A run-up along the slope adds that vector to the motion; one
// against it is turned back by the normal and gets the full flat height. L is rounded down, which
// the integer root makes exact.
TEST_F(RacerControlTest, JumpOffGroundOnASlope) {
  // Normal (1000, -3000, 0): L = isqrt(1000^2 + 15000^2) = 15033;
  // jx = 1000 x 4096 x 24 / 15033 = 6539, jy = -15000 x 4096 x 24 / 15033 =
  // -98088 (toward zero).
  struct Case {
    const char* name;
    s32 dx;  // last frame's x displacement
    s32 velX, velY, velZ;
  };
  const Case cases[] = {
      {"no run-up", 0, 6539, -98088, 0},
      {"run-up down the slope", 8192, 8192 + 6539, -98088, 0},
      // m = (2, 0), D = 2, u = (4096, 0), k = 1000:
      // velX = 2 x (1000 x 1000 / 2048 - 4096) = 2 x (488 - 4096).
      {"run-up against the slope", -8192, 2 * (488 - 4096), -98304, 0},
      // -1 >> 12 = -1: even a tiny run-up counts.
      {"tiny run-up", 1, 1 + 6539, -98088, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Racer& r = Place(0, 0);
    r.normalX = 1000;
    r.normalY = -3000;
    // This only makes the racer count as moving. The new sideways velocity is built from the last
    // displacement, not from this value: without a run-up the result is 6539 and the 8192 is gone.
    r.velX = 8192;
    r.prevX = 50000;
    // The run-up is the step from ControlPrevPos to the racer's previous position, so the case
    // sets the older point dx behind the newer one. The y and z parts are equal, so they add no
    // motion.
    ControlPrevPos[0] = 50000 - c.dx;
    ControlPrevPos[1] = r.prevY;
    ControlPrevPos[2] = r.prevZ;
    // The returned value is the slope jump in every case, also for the run-up against the slope,
    // where the racer's own velY is set to -98304 instead.
    EXPECT_EQ(JumpOffGround(&r, 24), -98088);
    EXPECT_EQ(r.velX, c.velX);
    EXPECT_EQ(r.velY, c.velY);
    EXPECT_EQ(r.velZ, c.velZ);
  }
}

TEST_F(RacerControlTest, TakeOffOnASlopeUsesTheRunUp) {
  Racer& r = Place(0, 0, 0, 0, 0, 1024);
  r.normalX = 1000;
  r.normalY = -3000;
  r.normalZ = 0;
  r.noSlopeTimer = 9;  // keep the slope from pulling
  // Moving +x: one frame ago at x - 8192.
  r.velX = 8192;
  r.speedFwd = 8192;
  // The update moves these on before the take-off: prevX goes to ControlPrevPos and x to prevX.
  // The two together therefore describe a run-up of 8192 in x.
  r.prevX = -8192;
  r.x = 0;
  UpdateRacerControl(&r, PAD_A);
  // ControlPrevPos was -8192, prev 0: d = 8192 with the slope: k <= 0.
  EXPECT_EQ(r.velY, -98088 + 0x2000);
}

// ---------------------------------------------------------------------------
// Homing attacks

class HomingTest : public RacerControlTest {
 protected:
  // The base set-up makes a one-racer time attack, in which the homing search would find nobody.
  // The other four racers are moved out of range so that a case has only the targets it places
  // itself.
  void SetUp() override {
    RacerControlTest::SetUp();
    GameMode = 0;
    RacerCount = 5;
    // Everyone but racer 0 far away.
    for (int i = 1; i < 5; ++i) Place(i, 0, 5000 * i, 0, 0);
  }
  // Ten rings are exactly the price of one shot and the least for which a target is searched.
  static Racer& Homer(s32 type = 4, s16 rings = 10) {
    Racer& r = Place(0, type);
    r.rings = rings;
    return r;
  }
  // Clearing the cool-down and the lock count makes the answer depend on this one search. The
  // empty pad means it can never fire, so rings and slots stay as they are apart from the marker.
  static bool Locks(Racer& r) {
    r.attackTimer = 0;
    r.lockFrames = 0;
    LaunchHomingAttack(&r, 0);
    return r.lockFrames == 1;
  }
};

TEST_F(HomingTest, LockShowsAMarkerAndLastsOneFrame) {
  Racer& r = Homer();
  Racer& t = Place(1, 0, 0, 0, 100);
  // The marker is drawn in one of the four particles that also serve as attack sprites. Taking
  // particle 60 has to free attack slot 0, or that attack would go on steering the marker.
  HomingAttacks[0].timer = 33;
  LaunchHomingAttack(&r, 0);
  EXPECT_EQ(r.lockFrames, 1);
  EXPECT_EQ(r.attackTimer, 0);
  EXPECT_EQ(r.pendingSound, 47);  // both counters at 0
  EXPECT_EQ(HomingAttacks[0].timer, 0);
  const Particle& m = Particles[60];
  EXPECT_EQ(m.life, 2);
  EXPECT_EQ(m.x, t.x >> 4);
  EXPECT_EQ(m.y, (t.y >> 4) - 40 * 256);
  EXPECT_EQ(m.z, t.z >> 4);
  EXPECT_EQ(m.halfSize, 32);
  EXPECT_EQ(m.firstU, 64);
  EXPECT_EQ(m.rowV, 80);
  EXPECT_EQ(m.cellSize, 16);
  EXPECT_EQ(m.vx, 0);

  FrameCounters[8] = 5;
  r.pendingSound = -1;
  LaunchHomingAttack(&r, 0);
  EXPECT_EQ(r.lockFrames, 2);
  EXPECT_EQ(r.pendingSound, -1);

  // Behind (the bearing is taken from 256 units back): the count restarts.
  t.z = -400 * kRacerControlUnit;
  LaunchHomingAttack(&r, 0);
  EXPECT_EQ(r.lockFrames, 0);
}

// FrameCounters[13] picks the slot for both the attack and its sprite, 60 plus the slot, and wraps
// after 3. The cool-down of 90 loses one in the firing call, so 89 is left.
TEST_F(HomingTest, FireTakesTenRingsAndASlot) {
  Racer& r = Homer(4, 12);
  Racer& t = Place(1, 0, 0, 0, 100);
  r.x = 3 * kRacerControlUnit + 77;
  r.z = 5 * kRacerControlUnit;
  FrameCounters[13] = 3;
  LaunchHomingAttack(&r, PAD_A);
  EXPECT_EQ(r.rings, 2);
  EXPECT_EQ(r.attackTimer, 89);
  EXPECT_EQ(r.lockFrames, 0);
  EXPECT_EQ(r.pendingSound, 14);
  EXPECT_EQ(FrameCounters[13], 0);
  const HomingAttack& a = HomingAttacks[3];
  EXPECT_EQ(a.timer, 450);
  EXPECT_EQ(a.target, &t);
  EXPECT_EQ(a.sprite, &Particles[63]);
  const Particle& p = Particles[63];
  // The odd 77 shows that the fraction is kept as far as the particle scale allows: 12365 >> 4 =
  // 772, that is 3 units and 4/256.
  EXPECT_EQ(p.x, r.x >> 4);
  EXPECT_EQ(p.y, (r.y >> 4) - 30 * 256);
  EXPECT_EQ(p.z, r.z >> 4);
  EXPECT_EQ(p.vx, SinTable[0]);
  EXPECT_EQ(p.vy, 0);
  EXPECT_EQ(p.vz, SinTable[1024]);
  EXPECT_EQ(p.ay, 0);
  EXPECT_EQ(p.life, 450);
  EXPECT_EQ(p.halfSize, 16);
  EXPECT_EQ(p.frameStep, 64);
  EXPECT_EQ(p.frameEnd, 256);
  EXPECT_EQ(p.frameTime, 2);
  EXPECT_EQ(p.cellSize, 32);
  EXPECT_EQ(p.rowV, 112);

  // Cooling down: no search, no fire.
  r.rings = 50;
  LaunchHomingAttack(&r, PAD_A);
  EXPECT_EQ(r.rings, 50);
  EXPECT_EQ(r.attackTimer, 88);
}

TEST_F(HomingTest, CharacterEightFiresFromTheShoulder) {
  Racer& r = Homer(8);
  Place(1, 0, 0, 0, 100);
  r.animId = 2;
  r.animPrev = 2;
  LaunchHomingAttack(&r, PAD_Y);
  const Particle& p = Particles[60];
  // The sprite starts to the side of the racer, at an angle of 1596 after the wrap. SinTable runs
  // a quarter turn past 4096, so adding 1024 for the cosine needs no second wrap.
  const s32 side = (0 - 2500) & 0xFFF;
  EXPECT_EQ(p.x, (r.x >> 4) - SinTable[side + 1024]);
  EXPECT_EQ(p.z, (r.z >> 4) + SinTable[side]);
  EXPECT_EQ(p.y, (r.y >> 4) - 70 * 256);
  EXPECT_EQ(r.animPrev, -1);
}

// With the counter at 1, character 4 marks slot 1 and character 8 slot 2. If the second player has
// the first player's character the choice is swapped, so the markers of two equal characters do
// not fall into the same slot.
TEST_F(HomingTest, MarkerSlotParity) {
  struct Case {
    const char* name;
    s32 type;
    s32 multiplayer;
    s32 playerOneType;
    int racer;
    int slot;
  };
  const Case cases[] = {
      {"character 4", 4, 0, 0, 0, 1},
      {"character 8", 8, 0, 0, 0, 2},
      {"second player, same character", 4, 1, 4, 1, 2},
      {"second player, other character", 4, 1, 0, 1, 1},
      {"second player as 8, same character", 8, 1, 8, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A marker left by the case before would otherwise pass for this one, since the check expects
    // exactly one live slot.
    for (Particle& p : Particles) p.life = 0;
    FrameCounters[13] = 1;
    MultiplayerRace = c.multiplayer;
    GameMode = c.multiplayer != 0 ? 1 : 0;
    Place(0, c.playerOneType);
    Racer& r = Place(c.racer, c.type, 0, 0, -100);
    r.rings = 10;
    if (c.racer == 0) Place(1, 0, 0, 0, 0);
    LaunchHomingAttack(&r, 0);
    ASSERT_EQ(r.lockFrames, 1);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(Particles[60 + s].life, s == c.slot ? 2 : 0) << s;
  }
}

TEST_F(HomingTest, NoSearchWithFewerThanTenRings) {
  Racer& r = Homer(4, 9);
  Place(1, 0, 0, 0, 100);
  LaunchHomingAttack(&r, PAD_A);
  EXPECT_EQ(r.lockFrames, 0);
  EXPECT_EQ(r.rings, 9);
  EXPECT_EQ(Particles[60].life, 0);
  EXPECT_EQ(HomingAttacks[0].timer, 0);
}

// The square of the distance in whole units, height included, is compared with 0x300000. One unit
// less in y gives 3143681 and is enough for a lock.
TEST_F(HomingTest, RangeIsStrictlyBelow0x300000) {
  Racer& r = Homer();
  // 1024^2 x 3 = 0x300000 exactly.
  Place(1, 0, 1024, 1024, 1024);
  EXPECT_FALSE(Locks(r));
  Place(1, 0, 1024, 1023, 1024);
  EXPECT_TRUE(Locks(r));
}

TEST_F(HomingTest, BearingLimitsAreExclusive) {
  // Bearings around both edges of the cone, computed independently in long
  // double from the point 256 units behind the racer.
  Racer& r = Homer();
  // Turns radians into steps of 4096 to the full circle.
  const long double scale = 4096.0L / (2.0L * 3.14159265358979323846264338327950288L);
  std::set<s32> seen;
  for (s32 tz = 330; tz <= 370; ++tz) {
    for (s32 side : {1, -1}) {
      for (s32 m = 700; m <= 900; ++m) {
        const s32 tx = side * m;
        // The vector runs from the target to a point behind the racer; 16384 >> 6 puts that point
        // 256 units back, and the table is read at 4095, the step before heading 0.
        const s32 bx = -tx + (SinTable[4095] >> 6);
        const s32 bz = -tz - (SinTable[4095 + 1024] >> 6);
        const long double a = std::atan2(static_cast<long double>(bx), static_cast<long double>(bz)) * scale;
        const long double frac = a - std::trunc(a);
        // Angles this close to a whole step could be truncated to a different step by the two
        // calculations, so they are not compared.
        if (std::fabs(frac) < 1e-6L || std::fabs(frac) > 1 - 1e-6L) continue;
        // The vector points away from the target, so half a turn is added to get the bearing. The
        // truncation toward zero comes before that, as in Atan2Angle; rounding down instead would
        // shift one side of the cone by a step.
        const s32 bearing = (static_cast<s32>(std::trunc(a)) + 0x800) & 0xFFF;
        Place(1, 0, tx, 0, tz);
        ASSERT_EQ(Locks(r), bearing < 600 || bearing > 3495) << tx << "," << tz << " bearing " << bearing;
        seen.insert(bearing);
      }
    }
  }
  // Makes sure the sweep really met the last bearings that lock, 599 and 3496, and the first that
  // do not, 600 and 3495. Without this a badly placed sweep could pass without testing the edges.
  for (s32 edge : {599, 600, 3495, 3496}) EXPECT_TRUE(seen.count(edge)) << edge;
}

TEST_F(HomingTest, FirstTargetInIndexOrder) {
  Racer& r = Homer();
  Racer& far = Place(3, 0, 0, 0, 100);
  // Racer 4 is much nearer but comes later: the search stops at the first racer that fits and does
  // not look for the closest.
  Racer& near = Place(4, 0, 0, 0, 20);
  LaunchHomingAttack(&r, PAD_A);
  EXPECT_EQ(HomingAttacks[0].target, &far);
  (void)near;
}

TEST_F(HomingTest, OnlyRacersOfThisRaceAreTargets) {
  // In multiplayer only the first two racers are searched.
  GameMode = 1;
  RacerCount = 3;
  Racer& r = Homer();
  Place(2, 0, 0, 0, 100);
  EXPECT_FALSE(Locks(r));

  // Records beyond the race's racers (standing unseen on the grid in the
  // rival race or time attack) are never locked.
  GameMode = 4;
  RacerCount = 2;
  EXPECT_FALSE(Locks(r));
  Place(1, 0, 0, 0, 100);
  EXPECT_TRUE(Locks(r));

  GameMode = 0;
  RacerCount = 5;
  // The racer in slot 1 would be found first, so it is sent out of range. Racer 2, refused in the
  // two modes above, can then be shown to be a valid target with five racers.
  Place(1, 0, 9000, 0, 0);
  Place(2, 0, 0, 0, 100);
  EXPECT_TRUE(Locks(r));
}

// The same shot reached through the pad: the action button goes to the attack, not to a jump, so
// jumpButton and onGround keep their values.
TEST_F(HomingTest, ControlFiresForCharactersFourAndEight) {
  for (s32 type : {4, 8}) {
    for (auto& a : HomingAttacks) a.timer = 0;
    Racer& r = Homer(type);
    Place(1, 0, 0, 0, 100);
    UpdateRacerControl(&r, PAD_C);
    EXPECT_EQ(r.rings, 0) << type;
    EXPECT_EQ(r.jumpButton, 0);
    EXPECT_EQ(r.onGround, 1);
  }
}

TEST_F(HomingTest, SteeringHalvesTheStepThatWouldOvershoot) {
  Racer& t = Place(1, 0, 1000, 0, 0);  // T = (256000, -16384, 0)
  Particle& p = Particles[60];
  p = Particle{};
  p.x = 255950;
  // The attack aims 64 units above the target's y, 64 x 256 = 16384, so in this axis the sprite is
  // already on target and is not steered.
  p.y = -16384;
  p.z = 100000;
  p.life = 300;
  HomingAttacks[0] = HomingAttack{300, &t, &p};
  UpdateHomingAttacks();
  EXPECT_EQ(HomingAttacks[0].timer, 299);
  // x: +128 would pass the target: 64, P = 256014; now beyond it: -128 gives
  // -64, which would pass back: -32, P = 255982.
  EXPECT_EQ(p.vx, -32);
  EXPECT_EQ(p.x, 255982);
  EXPECT_EQ(p.vy, 0);
  EXPECT_EQ(p.y, -16384);
  EXPECT_EQ(p.vz, -128);
  // An axis that cannot overshoot only has its speed changed, by 128. The position is touched here
  // only when a step was halved, as in x.
  EXPECT_EQ(p.z, 100000);
  EXPECT_EQ(t.velY, 0);
}

// Each trail particle uses three random words in the order x, y, z. Each gives an offset of -16 to
// 15 whole units from the sprite's position, whose fraction, the 77 in x, is dropped. The order
// matters because the expected values name the words one by one.
TEST_F(HomingTest, TrailParticleFromThreeRandomWords) {
  Racer& t = Place(1, 0, 1000, 0, 0);
  Particle& p = Particles[61];
  p = Particle{};
  p.x = 5000 * 256 + 77;
  p.y = -12 * 256;
  p.z = -20 * 256;
  p.life = 300;
  HomingAttacks[1] = HomingAttack{300, &t, &p};
  RandomWordPtr = 100;
  FrameCounters[11] = 5;
  UpdateHomingAttacks();
  const Particle& trail = Particles[5];
  EXPECT_EQ(trail.x, (5000 + (RandomWord(100) & 31) - 16) << 8);
  EXPECT_EQ(trail.y, (-12 + (RandomWord(101) & 31) - 16) * 256);
  EXPECT_EQ(trail.z, (-20 + (RandomWord(102) & 31) - 16) * 256);
  EXPECT_EQ(trail.vx, 0);
  EXPECT_EQ(trail.ay, -32);
  EXPECT_EQ(trail.life, 10);
  EXPECT_EQ(trail.flags, 16);
  EXPECT_EQ(trail.halfSize, 32);
  EXPECT_EQ(trail.frameEnd, 64);
  EXPECT_EQ(trail.frameStep, 16);
  EXPECT_EQ(trail.frameTime, 3);
  EXPECT_EQ(trail.rowV, 80);
  EXPECT_EQ(FrameCounters[11], 6);
  EXPECT_EQ(RandomWordPtr, 103);
}

TEST_F(HomingTest, ThreeWordsPerActiveSlotAndTheCursorWrapsAtSixty) {
  Racer& t = Place(1, 0, 1000, 0, 0);
  for (int n : {0, 2}) {
    Particles[60 + n] = Particle{};
    Particles[60 + n].life = 100;
    HomingAttacks[n] = HomingAttack{100, &t, &Particles[60 + n]};
  }
  RandomWordPtr = 0;
  FrameCounters[11] = 59;
  UpdateHomingAttacks();
  EXPECT_EQ(RandomWordPtr, 6);
  // The two active slots write at 59 and then, after the wrap, at 0. The cursor normally stays
  // below 60 because the attack sprites begin there.
  EXPECT_EQ(Particles[59].life, 10);
  EXPECT_EQ(Particles[0].life, 10);
  EXPECT_EQ(FrameCounters[11], 1);

  // A cursor left at 60 by the guide sparkles writes 60 and wraps.
  HomingAttacks[2].timer = 0;
  FrameCounters[11] = 60;
  UpdateHomingAttacks();
  EXPECT_EQ(FrameCounters[11], 0);
  EXPECT_EQ(Particles[60].life, 10);
}

TEST_F(HomingTest, HitKnocksTheTargetUp) {
  Racer& t = Place(1, 0, 40, 8, -7);
  t.animId = 3;
  Particle& p = Particles[62];
  p = Particle{};
  p.x = t.x >> 4;
  p.y = (t.y >> 4) - 30 * 256;
  p.z = t.z >> 4;
  p.vx = 300;
  p.vz = -200;
  p.life = 100;
  HomingAttacks[2] = HomingAttack{100, &t, &p};
  UpdateHomingAttacks();
  // x and z are on target (no steering); y steers down toward the target's
  // middle by -128 without passing it.
  EXPECT_EQ(t.velX, 300 << 4);
  // Particle speeds are multiplied by 16 to return to the racers' scale. The target's sideways
  // velocity is thus the sprite's own, while the upward -0x18000 does not depend on it.
  EXPECT_EQ(t.velZ, -200 * 16);
  EXPECT_EQ(t.velY, -0x18000);
  EXPECT_EQ(t.airTime, 1);
  EXPECT_EQ(t.onGround, 0);
  EXPECT_EQ(t.pendingSound, 15);
  EXPECT_EQ(t.animId, 5);
  EXPECT_EQ(t.blinkTimer, 3);
  EXPECT_EQ(t.faceState, 3);
  EXPECT_EQ(p.life, 0);
  EXPECT_EQ(HomingAttacks[2].timer, 0);
}

// Empty slots must take no random words, or everything drawn from the table afterwards would
// change.
TEST_F(HomingTest, FreeSlotsDoNothing) {
  RandomWordPtr = 9;
  UpdateHomingAttacks();
  EXPECT_EQ(RandomWordPtr, 9);
  EXPECT_EQ(FrameCounters[11], 0);
}

// ---------------------------------------------------------------------------
// Racer against racer

class CollisionTest : public RacerControlTest {
 protected:
  // Racer a moved from z = 0 to 16 units this frame; b stands at z units.
  static void HeadOn(s32 bz) {
    Racer& a = Place(0, 0);
    a.collisionRadius = 20;
    // Only z is moved after placing, so the previous position stays at 0 and the collision step
    // sees 16 units of motion, one for each sweep position. The two radii give a reach of 40.
    a.z = 16 * kRacerControlUnit;
    a.velZ = 16 * kRacerControlUnit;
    Racer& b = Place(1, 0, 0, 0, bz);
    b.collisionRadius = 20;
  }
};

// The bounce is worked out at the point of contact, not at the end of the frame. Each racer keeps
// 14/16 of its velocity and the push is added to one and taken from the other, which leaves a with
// 57344 - 49920 = 7424.
TEST_F(CollisionTest, FirstContactOfTheSweepBounces) {
  HeadOn(50);
  CollideRacers(0, 1);
  const Racer& a = Players[0];
  const Racer& b = Players[1];
  // Contact at the 11th of the 16 sweep positions (a at 11 units, 39 apart,
  // within 40). Speeds: a moved 176 sixteenths, b none: k = 22, held to 20.
  // Push z = ((39 x 4096) / 8 x 20) >> 3 = 49920.
  EXPECT_EQ(a.velZ, 65536 * 14 / 16 - 49920);
  EXPECT_EQ(b.velZ, 49920);
  EXPECT_EQ(a.velX, 0);
  EXPECT_EQ(b.velX, 0);
  EXPECT_EQ(a.pendingSound, 24);
  EXPECT_EQ(BumpSoundTimer, 5);
  EXPECT_EQ(a.blinkTimer, 1);
  EXPECT_EQ(a.faceState, 3);
  EXPECT_EQ(b.blinkTimer, 1);
  EXPECT_EQ(b.faceState, 3);
  // Positions are left to the movement step.
  EXPECT_EQ(a.z, 16 * kRacerControlUnit);
  EXPECT_EQ(b.z, 50 * kRacerControlUnit);
}

// The timer silences only the sound and is not restarted by the contact; the push is the same as
// without it.
TEST_F(CollisionTest, BumpSoundHeldOff) {
  HeadOn(50);
  BumpSoundTimer = 3;
  CollideRacers(0, 1);
  EXPECT_EQ(Players[0].pendingSound, -1);
  EXPECT_EQ(BumpSoundTimer, 3);
  EXPECT_EQ(Players[1].velZ, 49920);
}

// At 57 the racers end 41 units apart, just outside their reach of 40. With either of them on a
// trail, nothing happens even at a distance that otherwise bounces.
TEST_F(CollisionTest, NoContact) {
  struct Case {
    const char* name;
    s32 bz;
    s16 trailA, trailB;
  };
  const Case cases[] = {
      {"never within reach", 57, 0, 0},
      {"beyond the broad test", 200, 0, 0},
      {"a on a trail", 50, 1, 0},
      {"b on a trail", 50, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadOn(c.bz);
    Players[0].trailActive = c.trailA;
    Players[1].trailActive = c.trailB;
    CollideRacers(0, 1);
    EXPECT_EQ(Players[0].velZ, 16 * kRacerControlUnit);
    EXPECT_EQ(Players[1].velZ, 0);
    EXPECT_EQ(Players[0].pendingSound, -1);
    EXPECT_EQ(BumpSoundTimer, 0);
  }
}

TEST_F(CollisionTest, JumpingOverIsNoContact) {
  HeadOn(50);
  Players[1].y = -60 * kRacerControlUnit;
  // The previous height is set too, or the sweep would bring racer 1 down from the floor's height
  // and could meet the other on the way.
  Players[1].prevY = -60 * kRacerControlUnit;
  CollideRacers(0, 1);
  EXPECT_EQ(Players[1].velZ, 0);
}

// In this mode a contact by racer 0 marks the other with hitFlag 2 and counts one token.
TEST_F(CollisionTest, TagModeCatchesOnce) {
  SubMode = 2;
  HeadOn(50);
  TokenCount = 0;
  CollideRacers(0, 1);
  EXPECT_EQ(Players[1].hitFlag, 2);
  EXPECT_EQ(TokenCount, 1);
  HeadOn(50);
  // HeadOn places both racers afresh and clears the mark, so it is set again here to show that a
  // marked racer is not counted twice.
  Players[1].hitFlag = 2;
  CollideRacers(0, 1);
  EXPECT_EQ(TokenCount, 1);

  // Only the player tags.
  HeadOn(50);
  CollideRacers(1, 0);
  EXPECT_EQ(Players[0].hitFlag, 0);
  EXPECT_EQ(TokenCount, 1);
}

// The strength is the motion of both racers up to the contact, in sixteenths of a unit, divided by
// 8 and held between 7 and 20. So 5 units are 80 sixteenths and give 10, while 25 units would give
// 50 and are cut to 20.
TEST_F(CollisionTest, BounceStrengthLimits) {
  struct Case {
    s32 moveA;  // a's motion up to the contact, 20.12
    s64 k;
  };
  const Case cases[] = {
      {0, 7},              // slow: at least 7
      {80 * 256, 10},      // 80 sixteenths: 10
      {400 * 256, 20},     // fast: at most 20
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.moveA);
    Racer& a = Place(0, 0);
    Racer& b = Place(1, 0);
    a.velX = 1600;
    b.velX = -1600;
    const s32 atA[3] = {c.moveA, 0, 0};
    const s32 atB[3] = {c.moveA + 30 * kRacerControlUnit, 0, 0};
    // Motion is measured from the previous position to the contact point. Without this line b
    // would seem to have come 30 units and more, and the strength would be that of a fast hit.
    b.prevX = atB[0];  // b stood still
    BounceRacers(&a, &b, atA, atB);
    const s64 push = (30 * kRacerControlUnit / 8 * c.k) >> 3;
    EXPECT_EQ(b.velX, -1400 + push);
    EXPECT_EQ(a.velX, 1400 - push);
  }
}

TEST_F(CollisionTest, BounceTruncatesTowardZero) {
  Racer& a = Place(0, 0);
  Racer& b = Place(1, 0);
  a.velZ = -17;  // x 14 / 16 = -14.875
  b.velZ = 17;
  const s32 atA[3] = {0, 0, 0};
  const s32 atB[3] = {0, 0, -801};  // -801 / 8 = -100
  BounceRacers(&a, &b, atA, atB);
  // The divisions truncate toward zero but the final shift rounds down: -700 >> 3 is -88, not -87.
  // The results are -74 and 74.
  EXPECT_EQ(b.velZ, 14 + ((-100 * 7) >> 3));
  EXPECT_EQ(a.velZ, -14 - ((-100 * 7) >> 3));
}

// The stored second coordinate is the negated world z, so a search for (10, 20) matches the record
// (10, -20). The index returned counts from the pointer passed in, which matters when a search
// starts in the middle of the records.
TEST(NearestPoint, TwoDimensionalPathRecords) {
  AILineRecord records[4] = {};
  // (ax, stored az): the world point (x, z) is compared with (x, -z).
  records[0].ax = 10;
  records[0].az = -20;
  records[1].ax = 100;
  records[1].az = 100;
  records[2].ax = 12;
  records[2].az = -20;
  records[3].ax = 8;
  records[3].az = -20;
  EXPECT_EQ(FindNearest2DShort(records, 10, 20, 4), 0);
  EXPECT_EQ(FindNearest2DShort(records, 100, -100, 4), 1);
  // 2 and 3 are equally near: the later wins.
  EXPECT_EQ(FindNearest2DShort(records + 1, 10, 20, 3), 2);
  // With nothing to search the result is -1, which must not be used as an index.
  EXPECT_EQ(FindNearest2DShort(records, 10, 20, 0), -1);
  EXPECT_EQ(FindNearest2DShort(records, 10, 20, -3), -1);
}

// This search differs from the two-dimensional one in two ways a caller can notice: on equal
// distances the earlier point wins, and an empty list gives 0 instead of -1.
TEST(NearestPoint, ThreeDimensionalPoints) {
  const TrackPathPoint points[4] = {{0, 0, 100}, {5, 5, 5}, {-5, -5, -5}, {6, 5, 5}};
  EXPECT_EQ(FindNearest3D(points, 0, 0, 90, 4), 0);
  // 1 and 2 are equally near the origin: the earlier wins.
  EXPECT_EQ(FindNearest3D(points, 0, 0, 0, 4), 1);
  EXPECT_EQ(FindNearest3D(points, 6, 5, 6, 4), 3);
  EXPECT_EQ(FindNearest3D(points, 0, 0, 0, 0), 0);
  // Far apart points do not overflow the distance.
  const TrackPathPoint wide[2] = {{-3000000, 0, 0}, {3000000, 0, 0}};
  // The farther point is 5999000 away, and its square needs far more than 32 bits. If the sum
  // wrapped, the wrong point could come out as the nearer one.
  EXPECT_EQ(FindNearest3D(wide, 2999000, 0, 0, 2), 1);
}

// The root is rounded down over the whole 64-bit range: 15033 squared is 225991089, and one less
// gives 15032. The largest value would round up to 2^64 as a double, whose root no longer fits 32
// bits, so a plain floating-point root fails there. 226000000 is the length used in the slope jump
// above.
TEST(ControlMaths, IntegerSquareRoot) {
  struct Case {
    u64 value;
    u32 root;
  };
  const Case cases[] = {
      {0, 0},
      {1, 1},
      {3, 1},
      {4, 2},
      {226000000, 15033},
      {225991089, 15033},
      {225991088, 15032},
      {0xFFFFFFFFull, 65535},
      {0x100000000ull, 65536},
      {(1ull << 52) + 1, 1u << 26},
      {(1ull << 52) - 1, (1u << 26) - 1},
      {0xFFFFFFFE00000001ull, 0xFFFFFFFFu},
      {0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) EXPECT_EQ(IntegerSquareRoot(c.value), c.root) << c.value;
}

// The angle has 4096 steps to the circle and a sign, from -2048 to 2048, so a caller that needs a
// heading has to mask it to 12 bits. Truncation toward zero makes small angles on both sides of 0
// come out as 0, and the homing cone test relies on the same rounding.
TEST(ControlMaths, Atan2AngleTruncatesTowardZero) {
  struct Case {
    s32 first, second;
    s32 angle;
  };
  const Case cases[] = {
      {0, 1, 0},       {1, 0, 1024},     {0, -1, 2048},  {-1, 0, -1024},
      {1, 1, 512},     {-1, -1, -1536},  {-1, 1000, 0},  // -0.65 becomes 0
      {1, -1000, 2047},                                   // 2047.3
      {-1, -1000, -2047},
  };
  for (const Case& c : cases) EXPECT_EQ(Atan2Angle(c.first, c.second), c.angle) << c.first << "," << c.second;
}

}  // namespace
}  // namespace tarvex
