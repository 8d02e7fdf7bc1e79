// The computer drivers on small fixtures: difficulty and the derived
// speeds, the start set-up, the catch-up bands and the respawn check, the
// action bytes and their keys, the route ring and the alternative routes,
// the carrot's walk, the drivers' motion, tag mode and the spring flights.
//
// The AI path of most cases is straight: node n of a section crosses the
// track at world z = 100 n from x = -100 to x = 100, so lane 128 runs along
// x = 0 and a segment is 100 units long.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "assets/track.h"
#include "race/drivers/computer_racers.h"
#include "race/courses/course_scenery.h"
#include "race/race_state.h"
#include "race/racers/racer_control.h"
#include "race/ground/terrain.h"
#include "base/debug_log.h"
#include "base/settings.h"
#include "base/tables.h"
#include "support/log_lines.h"
#include "support/saved_modes.h"
#include "support/terrain_block.h"

namespace tarvex {
namespace {

constexpr s32 kComputerRacersUnit = 4096;

void ClearAITables() {
  std::fill_n(AILine, AILineCount, AILineRecord{});
  std::fill_n(AISections, AISectionCount, AISectionRecord{});
  std::fill_n(AIBlock, AIBlockBytes, u8{0});
  std::fill_n(AICellGrid, AICellGridBytes, u8{0});
  std::fill_n(AITail, AITailCapacity, u8{0});
}

// Section s: `count` records from `first`, node n across the track at
// world z = z0 + 100 n (stored negated), height y.
void StraightSection(s32 s, s32 first, s32 count, s32 z0 = 0, s16 y = 0) {
  AISections[s] = {count, first};
  for (s32 n = 0; n < count; ++n) {
    AILineRecord& r = AILine[first + n];
    r = AILineRecord{};
    r.ax = -100;
    r.bx = 100;
    r.az = r.bz = static_cast<s16>(-(z0 + 100 * n));
    r.y = y;
  }
}

// The first index of RandomBytes whose value passes the test.
s32 RandomIndexWhere(const std::function<bool(u8)>& test) {
  for (s32 i = 0; i < 256; ++i) {
    if (test(RandomBytes[i])) return i;
  }
  ADD_FAILURE() << "no random byte fits";
  return 0;
}

class ComputerRacerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    InitSinTables();
    InitRandomTables();
  }

  void SetUp() override {
    kept_.KeepAll(PathList, PathCount, TrackPathLength, GameSettings, RacePhase);
    PathList[3] = nullptr;
    PathCount[3] = TrackPathLength = 0;
    ClearAITables();
    InstallEmptyTerrain();
    GameMode = 0;
    SubMode = 0;
    Course = 1;
    PlayState = 0;
    PlayerCount = 1;
    RacerCount = 5;
    GameSettings.Difficulty = 1;
    ResetRaceState();
    RaceCountdown = 0;
    RacePhase = 2;
    EmeraldTaken = 0;
    FactoryGateA = FactoryGateB = 0;
    for (Racer& r : Players) r = Racer{};
    for (int i = 0; i < 5; ++i) {
      RacerTable[i] = &Players[i];
      Players[i].place = static_cast<s16>(i + 1);
    }
    AISpeed = AIBaseSpeed = 80;
    SetCourseRaceConstants(Course);
    AISpeed = AIBaseSpeed = 80;
    AIStartDelay = 0;
  }

  void TearDown() override {
    ClearAITables();
    InstallEmptyTerrain();
    kept_.Restore();
    ResetRaceState();
    for (Racer& r : Players) r = Racer{};
  }

  // Computer racer i of the character, driver block derived at AISpeed 80,
  // standing at (x, z) whole units on the ground, on node `node` of section
  // 0 with an empty route ring.
  static Racer& Driver(int i, s32 type, s32 x = 0, s32 z = 0, s32 node = 0) {
    Racer& r = Players[i];
    const s16 place = r.place;
    r = Racer{};
    ResetRacer(&r, type);
    r.place = place;
    r.x = r.prevX = x * kComputerRacersUnit;
    r.z = r.prevZ = z * kComputerRacersUnit;
    r.normalY = -4096;
    InitRacerMotion(&r);
    r.aiSpeedUsed = AISpeed;
    r.aiCarrotUp = 1000;
    r.aiCarrotBrake = 500;
    r.aiCarrotLead = 30000;
    r.aiCarrotMax = 40000;
    r.aiNode = node;
    EmptyRouteRing(&r);
    return r;
  }

  // A racing line of `count` points on the line x = 0, 100 units apart.
  void RacingLine(s32 count) {
    line_.assign(static_cast<std::size_t>(count), TrackPathPoint{});
    for (s32 i = 0; i < count; ++i) line_[static_cast<std::size_t>(i)] = {0, 0, 100 * i};
    PathList[3] = line_.data();
    PathCount[3] = TrackPathLength = count;
  }

  static std::string Log() {
    std::string all;
    for (const std::string& line : testing::ReadLines("tarvex.log")) all += line + "\n";
    return all;
  }

 private:
  testing::SavedModes kept_;
  std::vector<TrackPathPoint> line_;
};

// ---------------------------------------------------------------------------
// Difficulty, speeds and set-up

TEST_F(ComputerRacerTest, DifficultyGivesTheBaseSpeed) {
  struct Case {
    const char* what;
    s32 difficulty, course, character, gameMode, subMode;
    u16 speed;
  };
  const Case cases[] = {
      {"normal, city, character 0", 1, 2, 0, 0, 0, 52},         // 80 - 229 x 4 / 32
      {"easy, island, character 0", 0, 1, 0, 0, 0, 53},         // 56 - 48 x 2 / 32
      {"hard, island, character 1", 2, 1, 1, 0, 0, 116},        // 128 - 64 x 6 / 32
      {"character 5 has no handicap", 1, 2, 5, 0, 0, 80},
      {"five-racer time attack halves", 1, 1, 0, 2, 2, 37},     // 74 / 2
      {"halved below the floor", 1, 2, 0, 2, 2, 32},            // 52 / 2 = 26
      {"ruin, hard, loses a quarter", 2, 4, 0, 0, 0, 91},       // 121 - 30
      {"ruin, normal, loses a third", 1, 4, 3, 0, 0, 50},       // 74 - 24
      {"ruin, easy, below the floor", 0, 4, 3, 2, 2, 32},       // 53 / 2 = 26, - 8
      {"emerald with character 9 is hard", 0, 5, 9, 0, 0, 128},
      {"the rival introduction is hard", 0, 1, 0, 3, 0, 119},   // 128 - 48 x 6 / 32
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Course = c.course;
    Players[0].type = static_cast<s16>(c.character);
    GameMode = c.gameMode;
    SubMode = c.subMode;
    SetDifficulty(c.difficulty);
    EXPECT_EQ(AIBaseSpeed, c.speed);
  }
}

TEST_F(ComputerRacerTest, CourseConstantsAndTheAttractDemo) {
  Course = 2;
  Players[0].type = 0;
  // The attract demo drives at the difficulty its file recorded, as the
  // race it plays back was driven: 2, then 1.
  GameSettings.Difficulty = 2;
  PlayState = 1;
  SetCourseRaceConstants(0);
  EXPECT_EQ(DriverDifficulty(), 2);
  EXPECT_EQ(AIBaseSpeed, 128 - 229 * 6 / 32);
  GameSettings.Difficulty = 1;
  SetCourseRaceConstants(0);
  EXPECT_EQ(AIBaseSpeed, 52);
  EXPECT_EQ(AISpeed, 52);
  EXPECT_EQ(AIStartDelay, 90);
  // s = 180.
  EXPECT_EQ(CarrotUp, 3164);
  EXPECT_EQ(CarrotBrake, 527);
  EXPECT_EQ(CarrotLead, 386);
  EXPECT_EQ(CarrotMax, 17280);
  EXPECT_EQ((std::vector<s32>{CatchUpRange, GapLow, GapHigh, GapDivisor}), (std::vector<s32>{102, -4, 12, 96}));

  PlayState = 0;
  GameSettings.Difficulty = 2;
  Course = 5;
  SetCourseRaceConstants(0);
  EXPECT_EQ(AIBaseSpeed, 128 - 8 * 6 / 32);
  EXPECT_EQ((std::vector<s32>{CatchUpRange, GapLow, GapHigh, GapDivisor}), (std::vector<s32>{49, -2, 5, 32}));
}

TEST_F(ComputerRacerTest, DriverLimitsFromTheCharacter) {
  struct Case {
    s32 type, subMode;
    s32 top, accel, turn, drag, grip, radius;
  };
  const Case cases[] = {
      {0, 0, 190944, 2912, 52, 512, 18432, 17},  // (208896 x 36 / 32) x 208 / 256
      {3, 0, 134784, 4160, 52, 1280, 14336, 38},
      {3, 2, 134784, 4160, 52, 1280, 14336, 49},
      {7, 0, 202176, 4160, 45, 768, 16384, 19},
  };
  AISpeed = 80;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    SubMode = c.subMode;
    Racer& r = Players[1];
    r = Racer{};
    r.type = static_cast<s16>(c.type);
    r.aiNode = 77;
    r.hitFlag = 2;
    r.aiRingSection[5] = 9;
    InitRacerMotion(&r);
    EXPECT_EQ(r.aiTopSpeed, c.top);
    EXPECT_EQ(r.aiAccel, c.accel);
    EXPECT_EQ(r.aiTurnRate, c.turn);
    EXPECT_EQ(r.aiDrag, c.drag);
    EXPECT_EQ(r.aiGrip, c.grip);
    EXPECT_EQ(r.collisionRadius, c.radius);
    EXPECT_EQ(r.aiNode, 0) << "the driver block is cleared";
    EXPECT_EQ(r.hitFlag, 0);
    EXPECT_EQ(r.aiRingSection[5], 0);
  }
}

TEST_F(ComputerRacerTest, SpeedsFollowAISpeedUntilTheFinish) {
  Racer& r = Driver(1, 0);
  ASSERT_EQ(r.aiSpeedUsed, 80);
  AISpeed = 100;  // s = 228
  r.lap = 3;
  RefreshDriverSpeeds(&r);
  EXPECT_EQ(r.aiSpeedUsed, 80) << "finished racers keep their speeds";
  r.lap = 2;
  RefreshDriverSpeeds(&r);
  EXPECT_EQ(r.aiSpeedUsed, 100);
  EXPECT_EQ(r.aiTopSpeed, 209304);
  EXPECT_EQ(r.aiAccel, 3192);
  EXPECT_EQ(r.aiGrip, 16416);  // grip x 4 x s / 256 after a refresh
  EXPECT_EQ(r.aiCarrotUp, 4007);
  EXPECT_EQ(r.aiCarrotBrake, 667);
  EXPECT_EQ(r.aiCarrotLead, 489);
  EXPECT_EQ(r.aiCarrotMax, 21888);
  r.aiGrip = 5;
  RefreshDriverSpeeds(&r);
  EXPECT_EQ(r.aiGrip, 5) << "nothing to do while AISpeed is unchanged";
}

TEST_F(ComputerRacerTest, StartNodeAndTheDriversStartStates) {
  // Five records along x, at stored z 0.
  AISections[0] = {5, 0};
  for (s16 k = 0; k < 5; ++k) AILine[k] = AILineRecord{static_cast<s16>(10 * k), 0, 0, 0, 0, 0, 0, 0, 0};
  // Player 1 is character 0 at difficulty 1: base speed 80, less the
  // course's handicap for character 0 x 4 / 32 (halved in time attack).
  struct Case {
    const char* what;
    s32 course, subMode, playerY;
    s32 startNode;
    s32 speed;
  };
  const Case cases[] = {
      // x 25 is as near node 2 as node 3: the later is taken.
      {"the nearest node, ties to the later", 1, 0, 0, 3, 80 - 48 * 4 / 32},
      // Above the ground (y < 0) the search x is one less: 24.
      {"a negative height moves the search", 1, 0, -5 * kComputerRacersUnit, 2, 74},
      {"the city's fixed node", 2, 0, 0, 166, 80 - 229 * 4 / 32},
      {"the emerald's fixed node", 5, 0, 0, 168, 80 - 8 * 4 / 32},
      {"five-racer time attack", 5, 2, 0, 168, 79 / 2},
  };
  // Character 0's top speed (20.12 a frame).
  constexpr s32 kTopSpeed0 = 208896;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Course = c.course;
    SubMode = c.subMode;
    for (Racer& r : Players) r = Racer{};
    for (int i = 0; i < 5; ++i) RacerTable[i] = nullptr;
    Players[0].x = 25 * kComputerRacersUnit;
    Players[0].y = c.playerY;
    Players[0].heading = 1000;
    AISpeed = 80;
    SetCourseRaceConstants(0);
    ASSERT_EQ(AISpeed, c.speed);
    const s32 speed = c.speed, s = speed + 128;
    InitRacers();
    EXPECT_EQ(AIStartNode, c.startNode);
    EXPECT_EQ((std::vector<s32>{SwerveOffset, SwerveCount}), (std::vector<s32>{48, 12}));
    EXPECT_EQ(Players[0].aiTopSpeed, kTopSpeed0 * 36 / 32 * s / 256);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(RacerTable[i], &Players[i]);
    for (int i = 1; i < 5; ++i) {
      SCOPED_TRACE(i);
      const Racer& r = Players[i];
      const bool odd = (i & 1) != 0 && c.subMode == 2;
      EXPECT_EQ(r.aiNode, odd && c.course == 5 ? 165 : c.startNode);
      EXPECT_EQ(r.aiSection, 0);
      EXPECT_EQ(r.aiLanePos, 127);
      EXPECT_EQ(r.aiLaneTarget, 128);
      EXPECT_EQ(r.aiCarrotSpeed, 4500 * s / 256);
      EXPECT_EQ(r.aiCarrotAccel, 4500 * s / 256);
      EXPECT_EQ(r.aiCarrotUp, 4500 * s / 256);
      EXPECT_EQ(r.aiCarrotBrake, 750 * s / 256);
      EXPECT_EQ(r.aiCarrotLead, 550 * s / 256);
      EXPECT_EQ(r.aiCarrotMax, 96 * s);
      EXPECT_EQ(r.aiSpeedUsed, speed);
      EXPECT_EQ(r.aiTargetHeading, 1000);
      EXPECT_EQ(r.heading, odd ? 1000 + 0x800 : 1000);
      EXPECT_EQ(r.aiReverse, odd ? 1 : 0);
      EXPECT_EQ(r.aiTurnTimer, c.subMode == 2 ? 180 : 0);
      EXPECT_EQ((std::vector<s32>{r.aiRingWrite, r.aiRingRead, r.aiRingSection[0]}),
                (std::vector<s32>{0, 0, NoRingSection}));
    }
  }

  // A course without a main lap has no nearest node: -1.
  AISections[0] = {0, 0};
  Course = 1;
  SubMode = 0;
  InitRacers();
  EXPECT_EQ(AIStartNode, -1);
  EXPECT_EQ(Players[1].aiNode, -1);
}

// ---------------------------------------------------------------------------
// Catch-up and respawn

TEST_F(ComputerRacerTest, CatchUpBandsInTheirOrder) {
  // Island: R = 78, so R/2 = 39, R/4 = 19, 2 GapLow = -6.
  struct Case {
    s32 base, gap;
    u16 speed;  // AISpeed was 77
  };
  const Case cases[] = {
      {100, 40, 50},  {100, 39, 87},  {100, 20, 87},  {100, 19, 100}, {100, 0, 100},
      {100, -5, 100}, {100, -6, 77},  {100, -39, 77}, {100, -40, 150}, {100, -78, 150},
      {100, -79, 125},  // more than the range behind: x 5 / 4, tested before x 3 / 2
      {50, 40, 32},   {40, 20, 35},   {180, -79, 200}, {180, -40, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.base) + " gap " + std::to_string(c.gap));
    AIBaseSpeed = static_cast<u16>(c.base);
    AISpeed = 77;
    FrameCounters[4] = 0;
    Players[0].place = 1;
    Players[0].progress = 100u << 21;
    Players[1].place = 3;
    Players[2].place = 2;  // the reference: second behind the leading player
    Players[2].progress = static_cast<u32>(100 + c.gap) << 21;
    UpdateCatchUp();
    EXPECT_EQ(AISpeed, c.speed);
  }
}

TEST_F(ComputerRacerTest, CatchUpReferenceDriver) {
  struct Case {
    const char* what;
    s16 playerPlace;
    s16 places[4];  // of racers 1-4
    s32 phase;
    u16 speed;
  };
  // Racer 3 is 40 ahead of the player (half the base), the others level.
  const Case cases[] = {
      {"the player leads: second place", 1, {3, 2, 4, 5}, 2, 100},
      {"the player leads: second place ahead", 1, {2, 3, 4, 5}, 2, 50},
      {"the player trails: the leader", 2, {3, 4, 1, 5}, 2, 100},
      {"the player trails: the leader ahead", 2, {1, 3, 4, 5}, 2, 50},
      {"nobody in the place: unchanged", 1, {1, 3, 4, 5}, 2, 77},
      {"rival race: racer 1 whatever its place", 1, {5, 4, 3, 2}, 1, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RacePhase = c.phase;
    AIBaseSpeed = 100;
    AISpeed = 77;
    FrameCounters[4] = 0;
    Players[0].place = c.playerPlace;
    Players[0].progress = 10u << 21;
    for (int i = 1; i < 5; ++i) {
      Players[i].place = c.places[i - 1];
      Players[i].progress = (i == 1 ? 50u : 10u) << 21;
    }
    UpdateCatchUp();
    EXPECT_EQ(AISpeed, c.speed);
  }
}

TEST_F(ComputerRacerTest, RespawnOneDriverAFrame) {
  StraightSection(0, 0, 50);
  StraightSection(1, 100, 10, 5000);
  StraightSection(5, 200, 0);
  struct Case {
    const char* what;
    s32 course, subMode, counter;
    u16 timer;
    s16 hitFlag, resync;
    u16 respawnSection;
    // Expected.
    u16 timerAfter;
    bool respawned;
    s16 resyncAfter;
    s32 node;
  };
  const Case cases[] = {
      {"below the limit", 1, 0, 2, 700, 0, 0, 1, 705, false, 0, 7},
      {"at the limit of 960 - 2 x 80", 1, 0, 2, 795, 0, 0, 1, 0, true, 2, 3},
      {"the ruin counts 4", 4, 0, 2, 795, 0, 0, 1, 799, false, 0, 7},
      {"a waiting driver's timer stands", 1, 0, 2, 799, 1, 0, 1, 799, false, 0, 7},
      {"tag mode doubles the limit", 1, 2, 2, 1595, 0, 0, 1, 0, true, 2, 3},
      {"frame counter 0 checks nobody", 1, 0, 0, 799, 0, 0, 1, 799, false, 0, 7},
      // The search over no records finds none: -1.
      {"an empty section has no nearest node", 1, 0, 2, 795, 0, 0, 5, 0, true, 2, -1},
      {"a requested resync searches from where it is", 1, 0, 2, 0, 0, 1, 1, 5, false, 2, 0},
      {"the resync steps on", 1, 0, 2, 0, 0, 2, 1, 5, false, 3, 7},
      {"and ends at 4", 1, 0, 2, 0, 0, 3, 1, 5, false, 0, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Course = c.course;
    SubMode = c.subMode;
    FrameCounters[4] = c.counter;
    Racer& r = Driver(2, 0, 1, 40, 7);
    r.aiSection = 1;
    r.aiRespawnTimer = c.timer;
    r.hitFlag = c.hitFlag;
    r.aiResync = c.resync;
    r.aiRespawnSection = c.respawnSection;
    // The respawn point is beside node 3 of section 1 (z 5300).
    r.aiRespawnX = 20 * kComputerRacersUnit;
    r.aiRespawnY = -3 * kComputerRacersUnit;
    r.aiRespawnZ = 5290 * kComputerRacersUnit;
    r.aiCarrotDist = 9;
    r.aiRingWrite = r.aiRingRead = 4;
    UpdateCatchUp();
    EXPECT_EQ(r.aiRespawnTimer, c.timerAfter);
    EXPECT_EQ(r.aiResync, c.resyncAfter);
    EXPECT_EQ(r.z, c.respawned ? 5290 * kComputerRacersUnit : 40 * kComputerRacersUnit);
    EXPECT_EQ(r.aiSection, c.respawned ? c.respawnSection : 1);
    EXPECT_EQ(r.aiNode, c.node);
    const bool searched = c.resyncAfter == 2;
    EXPECT_EQ(r.aiCarrotDist, searched ? 2000 : 9);
    EXPECT_EQ(r.aiRingWrite, searched ? 0 : 4);
  }
}

// ---------------------------------------------------------------------------
// Action bytes

TEST_F(ComputerRacerTest, ActionByteTable) {
  StraightSection(0, 0, 100);
  StraightSection(1, 100, 100, 20000);
  constexpr s32 kNone = -1;
  struct Case {
    const char* what;
    u8 byte;
    s16 reverse, airTime;
    s32 newKey, course, type, section;
    // Expected.
    s32 heading;  // held heading, or kNone
    u16 request;
    s16 airMove;
    s32 respawnSection;  // 9 when untouched
    s32 node;            // 3 when untouched
    s32 velX;
  };
  const Case cases[] = {
      {"hold forward", 0x13, 0, 0, 1, 1, 0, 0, 768, 0, 0, 9, 3, 0},
      {"hold forward: not reversing", 0x13, 1, 0, 1, 1, 0, 0, kNone, 0, 0, 9, 3, 0},
      {"holds wait for the ground", 0x13, 0, 1, 1, 1, 0, 0, kNone, 0, 0, 9, 3, 0},
      {"hold reverse", 0x23, 1, 0, 0, 1, 0, 0, 2816, 0, 0, 9, 3, 0},
      {"hold reverse: not forward", 0x23, 0, 0, 0, 1, 0, 0, kNone, 0, 0, 9, 3, 0},
      {"both ways, forward", 0x33, 0, 0, 0, 1, 0, 0, 768, 0, 0, 9, 3, 0},
      {"both ways, reverse turned half", 0x33, 1, 0, 0, 1, 0, 0, 2816, 0, 0, 9, 3, 0},
      {"reverse a quarter back", 0x63, 1, 0, 0, 1, 0, 0, 3840, 0, 0, 9, 3, 0},
      {"forward with the quarter rule", 0x61, 0, 0, 0, 1, 0, 0, 256, 0, 0, 9, 3, 0},
      {"reverse a quarter on", 0x73, 1, 0, 0, 1, 0, 0, 1792, 0, 0, 9, 3, 0},
      {"plain jump", 0x01, 0, 0, 0, 1, 0, 0, kNone, 1, 0, 9, 3, 0},
      {"a reverse jump forward", 0x05, 0, 0, 0, 1, 0, 0, kNone, 0, 0, 9, 3, 0},
      {"a reverse jump reversing", 0x05, 1, 0, 0, 1, 0, 0, kNone, 1, 0, 9, 3, 0},
      {"jumps act in the air too", 0x01, 0, 1, 0, 1, 0, 0, kNone, 1, 0, 9, 3, 0},
      {"air move A, flier", 0x02, 0, 0, 0, 1, 1, 0, kNone, 1, 20, 9, 3, 0},  // 30 x 176 / 256
      {"air move A by 3 off the factory", 0x03, 0, 0, 0, 1, 2, 0, kNone, 1, 23, 9, 3, 0},
      {"factory side section: air move B", 0x03, 0, 0, 0, 3, 2, 1, kNone, 1, 47, 9, 3, 0},
      {"factory main lap: the launch", 0x03, 0, 0, 0, 3, 2, 0, kNone, 0, 0, 9, 3, 0x32906},
      {"the launch reversing", 0x07, 1, 0, 0, 3, 2, 0, kNone, 0, 0, 9, 3, -0x32906},
      {"the ruin's leap", 0x03, 0, 0, 0, 4, 2, 0, kNone, 0x1000, 0, 9, 3, 0x46186},
      {"respawn point on a new key", 0x52, 0, 1, 1, 1, 0, 0, kNone, 0, 0, 2, 3, 0},
      {"no respawn point on the same key", 0x52, 0, 0, 0, 1, 0, 0, kNone, 0, 0, 9, 3, 0},
      {"hold and respawn point", 0xF3, 0, 0, 1, 1, 0, 1, 768, 0, 0, 1, 3, 0},
      {"hold and respawn wait for the ground", 0xF3, 0, 1, 1, 1, 0, 1, kNone, 0, 0, 9, 3, 0},
      {"carrot to node 20", 0x8A, 0, 1, 0, 1, 0, 0, kNone, 0, 0, 9, 20, 0},
      {"carrot to node 20 - 6 reversing", 0x8A, 1, 0, 0, 1, 0, 0, kNone, 0, 0, 9, 14, 0},
      {"node 222 past a section of 100", 0xEF, 0, 0, 0, 1, 0, 0, kNone, 0, 0, 9, 222, 0},
      {"node 0 - 6 reversing", 0x80, 1, 0, 0, 1, 0, 0, kNone, 0, 0, 9, -6, 0},
      {"no action", 0x00, 0, 0, 1, 1, 0, 0, kNone, 0, 0, 9, 3, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Course = c.course;
    Racer& r = Driver(1, c.type, 5, 7, 3);
    r.y = 6 * kComputerRacersUnit;
    r.aiReverse = c.reverse;
    r.airTime = c.airTime;
    r.aiSection = c.section;
    r.aiRespawnSection = 9;
    r.aiStuckTimer = 40;
    r.wallsOff = 3;
    r.aiCarrotDist = 5;
    r.aiRingWrite = 2;
    r.aiTargetHeading = 100;
    const s32 index = RandomByteIndex;
    ApplyActionByte(&r, c.byte, c.newKey);
    EXPECT_EQ(RandomByteIndex, index) << "only values 8 to 15 draw";
    EXPECT_EQ(r.aiHeadingHold, c.heading == kNone ? 0 : 6);
    EXPECT_EQ(r.aiTargetHeading, c.heading == kNone ? 100 : c.heading);
    EXPECT_EQ(r.aiStuckTimer, c.heading == kNone ? 40 : 0);
    EXPECT_EQ(r.wallsOff, c.heading == kNone ? 3 : 0);
    EXPECT_EQ(r.aiRequest, c.request);
    EXPECT_EQ(r.aiAirMoveTimer, c.airMove);
    EXPECT_EQ(r.aiRespawnSection, c.respawnSection);
    if (c.respawnSection != 9) {
      EXPECT_EQ((std::vector<s32>{r.aiRespawnX, r.aiRespawnY, r.aiRespawnZ}),
                (std::vector<s32>{5 * kComputerRacersUnit, 6 * kComputerRacersUnit, 7 * kComputerRacersUnit}));
    }
    EXPECT_EQ(r.aiNode, c.node);
    const bool jumpedTo = c.node != 3;
    EXPECT_EQ(r.aiCarrotDist, jumpedTo ? 200 : 5);
    EXPECT_EQ(r.aiRingWrite, jumpedTo ? 0 : 2);
    EXPECT_EQ(r.velX, c.velX);
    if (c.velX != 0) {
      EXPECT_EQ(r.airTime, 1);
      EXPECT_EQ(r.onGround, 0);
      EXPECT_EQ(r.velY, c.course == 3 ? -0x3C000 : -0x14000);
    }
  }
}

TEST_F(ComputerRacerTest, ResyncActionSwitchesSectionOnce) {
  StraightSection(0, 0, 100);
  Racer& r = Driver(1, 0, 5, 7, 3);
  ApplyActionByte(&r, 0x45, 1);
  EXPECT_EQ(r.aiResync, 1);
  EXPECT_EQ(r.aiSection, 5);
  EXPECT_EQ(r.aiRespawnSection, 5);
  // While the re-synchronisation runs the section stays.
  r.aiResync = 2;
  ApplyActionByte(&r, 0x46, 1);
  EXPECT_EQ(r.aiSection, 5);
  EXPECT_EQ(r.aiRespawnSection, 6);
}

TEST_F(ComputerRacerTest, RandomActionsDrawEveryFrame) {
  StraightSection(0, 0, 100);
  const s32 high = RandomIndexWhere([](u8 v) { return v > 192; });
  const s32 low = RandomIndexWhere([](u8 v) { return v <= 32; });
  const s32 middle = RandomIndexWhere([](u8 v) { return v > 32 && v <= 192; });
  struct Case {
    const char* what;
    u8 byte;
    s32 type, index, newKey;
    u16 request;
    s16 airMove;
  };
  const Case cases[] = {
      {"attack request of character 3", 0x08, 3, high, 1, 0x800, 0},
      {"not below 193", 0x08, 3, middle, 1, 0, 0},
      {"only character 3", 0x08, 1, high, 1, 0, 0},
      {"only on a new key", 0x08, 3, high, 0, 0, 0},
      {"a chance jump at 32 or less", 0x0A, 2, low, 1, 1, 23},
      {"no chance jump above 32", 0x0A, 2, middle, 1, 0, 0},
      {"no chance jump on the same key", 0x0A, 2, low, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Racer& r = Driver(1, c.type, 0, 0, 3);
    RandomByteIndex = c.index;
    ApplyActionByte(&r, c.byte, c.newKey);
    EXPECT_EQ(RandomByteIndex, c.index + 1);
    EXPECT_EQ(r.aiRequest, c.request);
    EXPECT_EQ(r.aiAirMoveTimer, c.airMove);
  }
}

TEST_F(ComputerRacerTest, ActionKeysOfFloorsAndCells) {
  // The empty terrain: origin -16384, cells of 1024.
  struct CellCase {
    s32 x, z;
    s32 cell;  // -1: outside the grid
  };
  const CellCase cells[] = {
      {0, 0, 528},            // row 16, column 16
      {-16385, 0, 512},       // -1 / 1024 truncates to column 0
      {-17500, 0, 511},       // column -1 runs into the row before
      {0, -17500, -1},        // row -1
      {0, 16384 + 500, -1},   // row 32
      {16383, 16383, 1023},
  };
  for (const CellCase& c : cells) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.z));
    Racer& r = Driver(1, 0, c.x, c.z);
    std::fill_n(AICellGrid, AICellGridBytes, u8{0x55});
    u16 key = 0;
    const u8 byte = ActionByteUnder(r, &key);
    if (c.cell >= 0) {
      AICellGrid[c.cell] = 0x13;
      EXPECT_EQ(ActionByteUnder(r, &key), 0x13);
      EXPECT_EQ(key, 0x8000 + c.cell);
    } else {
      EXPECT_EQ(byte, 0) << "outside the grid: no action";
    }
  }

  // A block whose second floor's quads run from 3580 to 3589: keys past
  // 3583 lie past AIBlock.
  testing::TerrainBlock block;
  block.Square(-2000, -2000, 2000, 2000, 0, 0);
  const FloorQuad quad = block.file.floorQuads[0];
  while (block.file.floorQuads.size() < 3590) block.file.floorQuads.push_back(quad);
  CollFloor far = block.file.floors[0];
  far.firstQuad = 3580;
  far.quadCount = 10;
  block.file.floors.push_back(far);
  testing::LoadTerrainBlock(block.Finish());
  ASSERT_EQ(CollFloorCount, 2);
  AIBlock[3583] = 0x21;
  AIBlock[2] = 0x31;
  struct FloorCase {
    s32 floor, quad;
    u16 key;
    u8 byte;
  };
  const FloorCase floors[] = {{0, 2, 2, 0x31}, {1, 3, 3583, 0x21}, {1, 4, 3584, 0}, {1, 9, 3589, 0}};
  for (const FloorCase& c : floors) {
    SCOPED_TRACE(c.key);
    Racer& r = Driver(1, 0);
    r.floorFound = 1;
    r.floorIndex = c.floor;
    r.floorQuad = c.quad;
    u16 key = 0;
    EXPECT_EQ(ActionByteUnder(r, &key), c.byte);
    EXPECT_EQ(key, c.key);
  }
  FirstLogMessage = 1;
  CheckActionKeys();
  EXPECT_NE(Log().find("InitRacers: floor keys past the action block read as no action\n"), std::string::npos)
      << Log();
}

TEST_F(ComputerRacerTest, SteeringNoiseOnOneKey) {
  StraightSection(0, 0, 100);
  AICellGrid[528] = 0x13;  // under the world origin: hold heading 768
  const u16 key = 0x8000 + 528;
  struct Case {
    const char* what;
    u16 lastKey;
    s16 noise;
    s16 noiseAfter;
    s32 heading;
    s16 wallsOff;
  };
  const Case cases[] = {
      {"drifts up", key, 5, 13, 768, 0},
      {"drifts down", key, 0, -8, 768, 0},
      {"beyond 0xFFF it marks a reset", key, 0xFFC, 0x4000, 768, 1},  // walls off 2, counted down
      {"above 240 turns the held heading", key, 292, 300, 828, 0},
      {"below -240 the other way", key, -292, -300, 708, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Racer& r = Driver(1, 0, 0, 0, 3);
    r.aiLastKey = c.lastKey;
    r.aiNoise = c.noise;
    const s32 index = RandomByteIndex;
    UpdateRacerAI(&r);
    EXPECT_EQ(RandomByteIndex, index) << "no draw on the same key";
    EXPECT_EQ(r.aiNoise, c.noiseAfter);
    EXPECT_EQ(r.aiTargetHeading, c.heading);
    EXPECT_EQ(r.wallsOff, c.wallsOff);
    EXPECT_EQ(r.aiLastKey, key);
  }
  // A new key draws the noise: -1 or 1.
  for (s32 i : {RandomIndexWhere([](u8 v) { return (v & 2) != 0; }), RandomIndexWhere([](u8 v) { return (v & 2) == 0; })}) {
    Racer& r = Driver(1, 0, 0, 0, 3);
    r.aiLastKey = 7;
    RandomByteIndex = i;
    UpdateRacerAI(&r);
    EXPECT_EQ(r.aiNoise, (RandomBytes[i] & 2) - 1);
    EXPECT_EQ(RandomByteIndex, i + 1);
  }
}

// ---------------------------------------------------------------------------
// The route ring

class RouteRingTest : public ComputerRacerTest {
 protected:
  void SetUp() override {
    ComputerRacerTest::SetUp();
    StraightSection(0, 0, 10);
    StraightSection(2, 20, 5, 3000);
  }
  static s32 Next(Racer& r, s32& node, s32& section) { return NextPathNode(&r, &node, &section); }
  static std::vector<s32> Span(const Racer& r, s32 k) {
    return {r.aiRingSection[k & 15], r.aiRingStart[k & 15], r.aiRingCount[k & 15]};
  }
};

TEST_F(RouteRingTest, PlanningGrowsTheLastSpan) {
  Racer& r = Driver(1, 0);
  s32 node = 4, section = 0;
  EXPECT_EQ(Next(r, node, section), 1);
  EXPECT_EQ(node, 5);
  EXPECT_EQ(r.aiRingWrite, 1);
  EXPECT_EQ(Span(r, 1), (std::vector<s32>{0, 5, 1}));
  EXPECT_EQ(Next(r, node, section), 1);
  EXPECT_EQ(node, 6);
  EXPECT_EQ(Span(r, 1), (std::vector<s32>{0, 5, 2}));
  EXPECT_EQ(r.aiRingRead, 0) << "planning leaves the read cursor";
  // Planned nodes are taken from the ring: inside the last span 0, its
  // last node 1.
  node = 4;
  EXPECT_EQ(Next(r, node, section), 0);
  EXPECT_EQ(node, 5);
  EXPECT_EQ(r.aiRingRead, 1);
  EXPECT_EQ(Next(r, node, section), 1);
  EXPECT_EQ(node, 6);
  EXPECT_EQ(r.aiRingWrite, 1);
}

TEST_F(RouteRingTest, TheLapWrapsAndBranchesLeadOn) {
  Racer& r = Driver(1, 0);
  s32 node = 9, section = 0;
  EXPECT_EQ(Next(r, node, section), 1);
  EXPECT_EQ((std::vector<s32>{section, node}), (std::vector<s32>{0, 0}));
  EXPECT_EQ(Span(r, 1), (std::vector<s32>{0, 0, 1}));

  AILine[7].branch = -3;  // on into section 2 at its node 2
  AILine[7].branchNode = 2;
  node = 7;
  EXPECT_EQ(Next(r, node, section), 1);
  EXPECT_EQ((std::vector<s32>{section, node}), (std::vector<s32>{2, 2}));
  EXPECT_EQ(Span(r, 2), (std::vector<s32>{2, 2, 1}));
}

TEST_F(RouteRingTest, ReversingGrowsTheSpanBackward) {
  Racer& r = Driver(1, 0);
  r.aiReverse = 1;
  s32 node = 5, section = 0;
  EXPECT_EQ(Next(r, node, section), 1);
  EXPECT_EQ(node, 4);
  EXPECT_EQ(Next(r, node, section), 1);
  EXPECT_EQ(node, 3);
  EXPECT_EQ(Span(r, 1), (std::vector<s32>{0, 3, 2}));
  node = 5;
  EXPECT_EQ(Next(r, node, section), 0) << "4 is inside the span";
  EXPECT_EQ(Next(r, node, section), 1) << "3 is the span's first node, the last planned";
  node = 0;
  Next(r, node, section);
  EXPECT_EQ(node, 9) << "the lap wraps backward";
}

TEST_F(RouteRingTest, SpansHoldAtMost64Nodes) {
  StraightSection(0, 0, 200);
  Racer& r = Driver(1, 0);
  s32 node = 0, section = 0;
  for (int i = 0; i < 64; ++i) Next(r, node, section);
  EXPECT_EQ(Span(r, 1), (std::vector<s32>{0, 1, 64}));
  Next(r, node, section);
  EXPECT_EQ(r.aiRingWrite, 2);
  EXPECT_EQ(Span(r, 2), (std::vector<s32>{0, 65, 1}));
}

TEST_F(RouteRingTest, StepsBackAlongTheRing) {
  Racer& r = Driver(1, 0);
  // Spans 1 {0, 3..5} and 2 {2, 0..1}; read at span 2.
  r.aiRingWrite = 2;
  r.aiRingRead = 2;
  r.aiRingSection[1] = 0, r.aiRingStart[1] = 3, r.aiRingCount[1] = 3;
  r.aiRingSection[2] = 2, r.aiRingStart[2] = 0, r.aiRingCount[2] = 2;
  s32 node = 1, section = 2;
  PrevPathNode(&r, &node, &section);
  EXPECT_EQ((std::vector<s32>{section, node, r.aiRingRead}), (std::vector<s32>{2, 0, 2}));
  PrevPathNode(&r, &node, &section);
  EXPECT_EQ((std::vector<s32>{section, node, r.aiRingRead}), (std::vector<s32>{0, 5, 1}));
  PrevPathNode(&r, &node, &section);
  PrevPathNode(&r, &node, &section);
  EXPECT_EQ((std::vector<s32>{section, node}), (std::vector<s32>{0, 3}));
  // Before the first span: the read cursor reaches 0 and the node stays.
  PrevPathNode(&r, &node, &section);
  EXPECT_EQ((std::vector<s32>{section, node, r.aiRingRead}), (std::vector<s32>{0, 3, 0}));
  // Span 0 is the empty ring's mark: nothing lies before it.
  PrevPathNode(&r, &node, &section);
  EXPECT_EQ((std::vector<s32>{section, node, r.aiRingRead}), (std::vector<s32>{0, 3, 0}));

  // Reversing: up to the span's last node, then the previous span's first.
  r.aiReverse = 1;
  r.aiRingRead = 2;
  node = 0, section = 2;
  PrevPathNode(&r, &node, &section);
  EXPECT_EQ((std::vector<s32>{section, node}), (std::vector<s32>{2, 1}));
  PrevPathNode(&r, &node, &section);
  EXPECT_EQ((std::vector<s32>{section, node, r.aiRingRead}), (std::vector<s32>{0, 3, 1}));
}

TEST_F(RouteRingTest, AnOverrunRingStaysInItsSpans) {
  // Every plan from the lap's last node starts a span: far more than the
  // ring's 16.
  Racer& r = Driver(1, 0);
  for (int i = 0; i < 40; ++i) {
    s32 node = 9, section = 0;
    const s32 read = r.aiRingRead;
    Next(r, node, section);
    r.aiRingRead = read;
    ASSERT_EQ(node, 0);
  }
  EXPECT_EQ(r.aiRingWrite, 40);
  s32 node = 0, section = 0;
  EXPECT_EQ(Next(r, node, section), 1);
  EXPECT_EQ(node, 1);
  for (int i = 0; i < 20; ++i) PrevPathNode(&r, &node, &section);
  EXPECT_GE(r.aiRingRead, 0);
  EXPECT_LT(node, 10);
}

// One call of a route trace: the carrot's walk looks at the node after its
// own (which plans it when the ring does not hold it) with the read cursor
// put back afterwards, steps to it, or steps back.
enum class RouteCall { Peek, Step, Back };
struct RouteTraceRow {
  RouteCall call;
  s32 result;                    // of Peek and Step
  s32 section, node;             // where the call leaves the carrot (a peek: the node it gives)
  s32 read, write, draws;        // the ring's cursors and the random bytes drawn so far
  std::vector<s32> lastSpan;     // the span at the write cursor, when given
};

void RunRouteTrace(Racer& r, s32 section, s32 node, const std::vector<RouteTraceRow>& rows) {
  const s32 firstDraw = RandomByteIndex;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const RouteTraceRow& row = rows[i];
    SCOPED_TRACE(::testing::Message() << "call " << i + 1);
    s32 gotSection = section, gotNode = node, result = 0;
    switch (row.call) {
      case RouteCall::Peek: {
        const s32 read = r.aiRingRead;
        result = NextPathNode(&r, &gotNode, &gotSection);
        r.aiRingRead = read;
        break;
      }
      case RouteCall::Step:
        result = NextPathNode(&r, &node, &section);
        gotSection = section, gotNode = node;
        break;
      case RouteCall::Back:
        result = PrevPathNode(&r, &node, &section);
        gotSection = section, gotNode = node;
        break;
    }
    EXPECT_EQ((std::vector<s32>{result, gotSection, gotNode}), (std::vector<s32>{row.result, row.section, row.node}));
    EXPECT_EQ((std::vector<s32>{r.aiRingRead, r.aiRingWrite, WrapNode(RandomByteIndex - firstDraw, 256)}),
              (std::vector<s32>{row.read, row.write, row.draws}))
        << "read, write, draws";
    if (!row.lastSpan.empty()) {
      const s32 k = r.aiRingWrite & 15;
      EXPECT_EQ((std::vector<s32>{r.aiRingSection[k], r.aiRingStart[k], r.aiRingCount[k]}), row.lastSpan);
    }
  }
}

TEST_F(RouteRingTest, TraceOfTheLapsWrap) {
  // A lap of ten nodes, the carrot on node 7 with an empty ring. A node is
  // taken from the ring only when a span of the carrot's section holds the
  // node after it, node + 1; past the lap's last node that is node 10, which
  // no span holds, so every look ahead from node 9 and the step from it
  // plan node 0 again, each as a new span {0, 0, 1}, and the read cursor
  // stays on the span of nodes 8-9 until the carrot steps on from node 0.
  // Backing up from node 0 before that leaves the ring at its start; after
  // it, the carrot backs through the spans the plans left (node 0 each)
  // to node 9.
  Racer& r = Driver(1, 0, 0, 0, 7);
  using C = RouteCall;
  RunRouteTrace(r, 0, 7,
                {
                    {C::Peek, 1, 0, 8, 0, 1, 0, {0, 8, 1}},
                    {C::Step, 1, 0, 8, 1, 1, 0, {}},
                    {C::Peek, 1, 0, 9, 1, 1, 0, {0, 8, 2}},
                    {C::Step, 1, 0, 9, 1, 1, 0, {}},
                    {C::Peek, 1, 0, 0, 1, 2, 0, {0, 0, 1}},
                    {C::Peek, 1, 0, 0, 1, 3, 0, {0, 0, 1}},  // the next frame's look ahead plans it again
                    {C::Step, 1, 0, 0, 1, 4, 0, {0, 0, 1}},  // and so does the step
                    {C::Peek, 1, 0, 1, 1, 4, 0, {0, 0, 2}},
                    {C::Back, 0, 0, 0, 0, 4, 0, {}},  // span 1 does not hold node 0: back to the ring's start
                    {C::Step, 1, 0, 1, 4, 4, 0, {}},  // node 1, the last planned, from span 4
                    {C::Back, 0, 0, 0, 4, 4, 0, {}},
                    {C::Back, 0, 0, 0, 3, 4, 0, {}},
                    {C::Back, 0, 0, 0, 2, 4, 0, {}},
                    {C::Back, 0, 0, 9, 1, 4, 0, {}},
                });
}

TEST_F(RouteRingTest, TraceOfAnAlternativeRoute) {
  // Node 4 of the lap offers section 2 (AITail row 1); character 0 takes it
  // on a roll below 50 (any chance 50, the gap 0 inside the course's gaps).
  // Rolls 1 and 2 below 50, roll 3 at 50 or more.
  AILine[4].altRoute = 3;
  AITail[1 * AITailRowBytes + 0 * 5 + 3] = 50;
  auto roll = [](s32 i) { return RandomBytes[i & 255] * 100 >> 8; };
  s32 first = -1;
  for (s32 i = 0; i < 256 && first < 0; ++i) {
    if (roll(i) < 50 && roll(i + 1) < 50 && roll(i + 2) >= 50) first = i;
  }
  ASSERT_GE(first, 0);
  RandomByteIndex = first;
  // The look ahead from node 4 rolls and takes the route: span {2, 0, 1}.
  // Node 5 is in no span of section 0, so the next frame's look ahead
  // rolls again, and so does the step, whose roll decides: the third,
  // which keeps the carrot on the lap, at node 5 in a span of its own.
  // The read cursor stays on node 4's span until the next step; backing up
  // from node 5 then leads through the span before it, the route the
  // carrot did not take.
  Racer& r = Driver(1, 0, 0, 0, 3);
  using C = RouteCall;
  RunRouteTrace(r, 0, 3,
                {
                    {C::Peek, 1, 0, 4, 0, 1, 0, {0, 4, 1}},
                    {C::Step, 1, 0, 4, 1, 1, 0, {}},
                    {C::Peek, 1, 2, 0, 1, 2, 1, {2, 0, 1}},
                    {C::Peek, 1, 2, 0, 1, 3, 2, {2, 0, 1}},
                    {C::Step, 1, 0, 5, 1, 4, 3, {0, 5, 1}},
                    {C::Peek, 1, 0, 6, 1, 4, 3, {0, 5, 2}},
                    {C::Step, 1, 0, 6, 4, 4, 3, {}},
                    {C::Back, 0, 0, 5, 4, 4, 3, {}},
                    {C::Back, 0, 2, 0, 3, 4, 3, {}},
                    {C::Back, 0, 2, 0, 2, 4, 3, {}},
                    {C::Back, 0, 0, 4, 1, 4, 3, {}},
                });
  RandomByteIndex = 0;
}

TEST_F(RouteRingTest, AlternativeRoutes) {
  // Node 4 of the main lap may leave for section 2 (AITail row 1).
  AILine[4].altRoute = 3;
  SetCourseRaceConstants(1);  // island: gaps -3 .. 10, divisor 80
  const s32 roll62 = RandomIndexWhere([](u8 v) { return v * 100 >> 8 == 62; });
  const s32 roll70 = RandomIndexWhere([](u8 v) { return v * 100 >> 8 == 70; });
  const s32 roll5 = RandomIndexWhere([](u8 v) { return v * 100 >> 8 == 5; });
  struct Case {
    const char* what;
    u8 ahead, behind, near, any, condition;
    s32 index, gap;
    s16 place;  // the player is third
    bool taken;
    bool draws;
    std::function<void()> also;
  };
  const Case cases[] = {
      {"any chance", 0, 0, 0, 100, 0, roll62, 0, 4, true, true, {}},
      {"no chance still draws", 0, 0, 0, 0, 0, roll62, 0, 4, false, true, {}},
      {"near chance inside the gaps", 0, 0, 63, 0, 0, roll62, 9, 4, true, true, {}},
      {"near chance outside them", 0, 0, 63, 0, 0, roll62, 10, 4, false, true, {}},
      {"ahead: 60 + 20 x 16 / 80", 60, 0, 0, 0, 0, roll62, 20, 4, true, true, {}},
      {"ahead: 60 + 14 x 16 / 80", 60, 0, 0, 0, 0, roll62, 14, 4, false, true, {}},
      {"behind: 60 + 20 x 64 / 80", 0, 60, 0, 0, 0, roll70, -20, 4, true, true, {}},
      {"behind: 60 + 4 x 64 / 80", 0, 60, 0, 0, 0, roll70, -4, 4, false, true, {}},
      {"leading driver, difficulty 1: behind 10", 0, 60, 0, 0, 0, roll5, -20, 2, true, true, {}},
      {"leading driver, difficulty 0: behind 0", 0, 60, 0, 0, 0, roll5, -20, 2, false, true,
       [] { GameSettings.Difficulty = 0; }},
      {"emerald taken, leading: ahead + 40", 30, 0, 0, 0, 0, roll62, 20, 2, false, true,
       [] { EmeraldTaken = 1; }},
      {"emerald taken, leading: ahead 51 + 40 + 4", 51, 0, 0, 0, 0, roll62, 20, 2, true, true,
       [] { EmeraldTaken = 1; }},
      {"gate A shut", 0, 0, 0, 100, 64, roll62, 0, 4, false, true, {}},
      {"gate A open", 0, 0, 0, 100, 64, roll62, 0, 4, true, true, [] { FactoryGateA = 1; }},
      {"gate B open", 0, 0, 0, 100, 65, roll62, 0, 4, true, true, [] { FactoryGateB = 40; }},
      {"a switch the course lacks", 0, 0, 0, 100, 1, roll62, 0, 4, false, true, {}},
      {"condition past 65: none", 0, 0, 0, 100, 70, roll62, 0, 4, true, true, {}},
      {"no alternatives in tag mode", 0, 0, 0, 100, 0, roll62, 0, 4, false, false, [] { SubMode = 2; }},
      {"nor in the rival race", 0, 0, 0, 100, 0, roll62, 0, 4, false, false, [] { RacePhase = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameSettings.Difficulty = 1;
    EmeraldTaken = 0;
    SubMode = 0;
    RacePhase = 2;
    FactoryGateA = FactoryGateB = 0;
    if (c.also) c.also();
    Racer& r = Driver(1, 2);
    r.place = c.place;
    Players[0].place = 3;
    Players[0].progress = 100u << 21;
    r.progress = static_cast<u32>(100 + c.gap) << 21;
    u8* entry = &AITail[1 * AITailRowBytes + 2 * 5];
    entry[0] = c.ahead, entry[1] = c.behind, entry[2] = c.near, entry[3] = c.any, entry[4] = c.condition;
    RandomByteIndex = c.index;
    s32 node = 4, section = 0;
    NextPathNode(&r, &node, &section);
    const std::vector<s32> expected = c.taken ? std::vector<s32>{2, 0} : std::vector<s32>{0, 5};
    EXPECT_EQ((std::vector<s32>{section, node}), expected);
    EXPECT_EQ(RandomByteIndex, c.index + (c.draws ? 1 : 0));
  }
}

TEST_F(RouteRingTest, SwitchConditions) {
  AILine[4].altRoute = 3;
  testing::TerrainBlock block;
  block.Square(-2000, -2000, 2000, 2000, 0, 0);
  const s32 wall = block.Wall({{5000, 0, 5000}, {5100, 0, 5000}}, 0, 0, false);
  TerrainFile file = block.Finish();
  file.switches.push_back(CollSwitch{static_cast<s16>(wall), -1, 0, 0, 1, 20});  // armed, 20 rings
  testing::LoadTerrainBlock(file);
  ASSERT_EQ(CollSwitchCount, 1);
  AITail[1 * AITailRowBytes + 0 * 5 + 3] = 100;
  AITail[1 * AITailRowBytes + 0 * 5 + 4] = 1;  // switch 0
  struct Case {
    const char* what;
    s32 course;
    s16 state, rings;
    bool taken;
  };
  const Case cases[] = {
      {"armed, rings short", 1, 1, 19, false}, {"armed, rings enough", 1, 1, 20, true},
      {"fired", 1, 0, 0, true},                {"factory: armed", 3, 1, 50, false},
      {"factory: fired", 3, 0, 0, true},       {"ruin: armed", 4, 1, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Course = c.course;
    SetCollSwitchState(0, c.state);
    Racer& r = Driver(1, 0);
    r.rings = c.rings;
    s32 node = 4, section = 0;
    NextPathNode(&r, &node, &section);
    EXPECT_EQ(section, c.taken ? 2 : 0);
  }
}

// ---------------------------------------------------------------------------
// The carrot

TEST_F(ComputerRacerTest, CarrotWalksThePath) {
  StraightSection(0, 0, 20, 0, 7);
  Racer& r = Driver(1, 0, 0, 0, 3);
  r.aiLanePos = r.aiLaneTarget = 128;
  r.aiCarrotDist = 25000;
  r.aiCarrotSpeed = 30000;
  r.aiCarrotAccel = 1000;
  UpdateRacerAI(&r);
  // Lane 127 this frame: x = -100 + 200 x 127 / 256 = -1.
  EXPECT_EQ(r.aiLane, 127);
  EXPECT_EQ(r.aiCarrotSpeed, 31000);
  EXPECT_EQ(r.aiCarrotRun, 30000 >> 8);
  // 56000 along: two segments of 100 units passed, 4800 into the third.
  EXPECT_EQ(r.aiNode, 5);
  EXPECT_EQ(r.aiNodeCount, 2);
  EXPECT_EQ(r.aiCarrotDist, 4800);
  EXPECT_EQ(r.aiRunDistance, 2 * 25600) << "each node passed was the last one planned";
  EXPECT_EQ((std::vector<s32>{r.aiTargetX, r.aiTargetY, r.aiTargetZ}), (std::vector<s32>{-1, 7, 518}));
  // The ring holds the nodes walked and one planned ahead.
  EXPECT_EQ((std::vector<s32>{r.aiRingRead, r.aiRingWrite, r.aiRingStart[1], r.aiRingCount[1]}),
            (std::vector<s32>{1, 1, 4, 3}));
}

TEST_F(ComputerRacerTest, CarrotStepsBack) {
  StraightSection(0, 0, 20);
  struct Case {
    const char* what;
    bool ring;
    s32 node;
  };
  // A ring holding nodes 3-6 steps back to node 4; the empty ring keeps the
  // carrot on its node.
  const Case cases[] = {{"along the ring", true, 4}, {"empty ring", false, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Racer& r = Driver(1, 0, 0, 0, 5);
    r.aiLanePos = r.aiLaneTarget = 128;
    if (c.ring) {
      r.aiRingWrite = r.aiRingRead = 1;
      r.aiRingSection[1] = 0, r.aiRingStart[1] = 3, r.aiRingCount[1] = 4;
    }
    r.aiCarrotDist = 3000;
    r.aiCarrotSpeed = -3000;
    r.aiCarrotAccel = -500;  // braking
    UpdateRacerAI(&r);
    EXPECT_EQ(r.aiCarrotDist, 3000 - 3500 + 25600);
    EXPECT_EQ(r.aiNodeCount, -1);
    EXPECT_EQ(r.aiNode, c.node);
    EXPECT_EQ(r.aiTargetZ, 100 * c.node + 98);
  }
}

// A carrot on a section of one record or of none (a damaged file; the
// resync action moves a driver into any section without taking its
// distance away) walks segments of one unit between coincident points, a
// node a unit: every step plans the node after it twice (the step, then the
// look ahead at the next point), each time as a new one-node span, since
// the node after node 0 of such a section is node 0 again. Worked by hand:
// 1000000 + 31000 ahead is 4027 steps of 256 with 88 left, the ring's
// write cursor 1 (the first look ahead) + 2 x 4027; backing up 40000 is
// 157 steps of 256 (each looks ahead once, the step back itself stays on
// the emptied ring) with 192 left. An alternative route that stays closed
// still draws a random byte at every plan: 8055 plans and the noise's
// draw before them leave the cursor at 8056 mod 256.
TEST_F(ComputerRacerTest, CarrotOnASectionOfOnePointStepsAUnitAtATime) {
  struct Case {
    const char* what;
    s32 records;
    bool alternative;
    s32 dist, speed, accel;
    s32 steps, left, write, run, random;
  };
  const Case cases[] = {
      {"no records", 0, false, 1000000, 30000, 1000, 4027, 88, 8055, 4027 * 256, 1},
      {"one record", 1, false, 1000000, 30000, 1000, 4027, 88, 8055, 4027 * 256, 1},
      {"a closed alternative", 1, true, 1000000, 30000, 1000, 4027, 88, 8055, 4027 * 256, 8056 % 256},
      {"backing up", 0, false, 0, -40000, -500, -157, 192, 158, 0, 1},
      {"backing up on one record", 1, false, 0, -40000, -500, -157, 192, 158, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearAITables();
    StraightSection(0, 0, 20);
    StraightSection(5, 40, c.records, 500, 9);
    if (c.alternative) {
      AILine[40].altRoute = 3;  // section 2, row 1: shut behind factory gate A
      AITail[80 + 4] = 64;
    }
    Racer& r = Driver(1, 0);
    r.aiSection = 5;
    r.aiLanePos = r.aiLaneTarget = 128;
    r.aiCarrotDist = c.dist;
    r.aiCarrotSpeed = c.speed;
    r.aiCarrotAccel = c.accel;
    RandomByteIndex = 0;
    UpdateRacerAI(&r);
    EXPECT_EQ((std::vector<s32>{r.aiSection, r.aiNode}), (std::vector<s32>{5, 0}));
    EXPECT_EQ(r.aiNodeCount, c.steps);
    EXPECT_EQ(r.aiCarrotDist, c.left);
    EXPECT_EQ(r.aiRunDistance, c.run);
    EXPECT_EQ((std::vector<s32>{r.aiRingRead, r.aiRingWrite}), (std::vector<s32>{0, c.write}));
    for (int k = 0; k < 16; ++k) {
      EXPECT_EQ((std::vector<s32>{r.aiRingSection[k], r.aiRingStart[k], r.aiRingCount[k]}),
                (std::vector<s32>{5, 0, 1}))
          << "span " << k;
    }
    EXPECT_EQ(RandomByteIndex, c.random);
    // Lane 127 across x = -100 .. 100 at world z = 500; no records: 0, 0.
    const std::vector<s32> target = c.records == 0 ? std::vector<s32>{0, 0, 0} : std::vector<s32>{-1, 9, 500};
    EXPECT_EQ((std::vector<s32>{r.aiTargetX, r.aiTargetY, r.aiTargetZ}), target);
  }
  RandomByteIndex = 0;
}

TEST_F(ComputerRacerTest, BrakingCycleAndTheStuckTimer) {
  StraightSection(0, 0, 20);
  Racer& r = Driver(1, 0, 0, 0, 3);
  r.aiCarrotLead = 100;
  r.aiCarrotRun = 100;
  r.aiCarrotSpeed = 256;
  r.aiCarrotAccel = r.aiCarrotUp;
  UpdateRacerAI(&r);
  EXPECT_EQ(r.aiCarrotAccel, -500) << "past the lead the carrot brakes";
  EXPECT_EQ(r.aiBrakeCount, 1);
  EXPECT_EQ(r.aiStuckTimer, 150);

  r.aiCarrotRun = -449;
  r.aiCarrotSpeed = -256;
  UpdateRacerAI(&r);  // -450
  EXPECT_EQ(r.aiBrakeCount, 2);
  EXPECT_EQ(r.aiCarrotAccel, 1000);
  EXPECT_EQ(r.aiStuckTimer, 149);

  r.aiCarrotRun = -749;
  r.aiCarrotSpeed = -256;
  UpdateRacerAI(&r);  // -750
  EXPECT_EQ(r.aiBrakeCount, 0);
  EXPECT_EQ(r.aiCarrotAccel, 1000);
}

TEST_F(ComputerRacerTest, StuckDriverRejoinsItsRoute) {
  StraightSection(0, 0, 20);
  struct Case {
    const char* what;
    bool ring;
    s16 reverse;
    s32 node;
  };
  const Case cases[] = {
      {"the last span's last node", true, 0, 8},
      {"reversing: its first node", true, 1, 6},
      {"an empty ring keeps the node", false, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Racer& r = Driver(1, 0, 0, 0, 3);
    r.aiReverse = c.reverse;
    r.aiCarrotUp = 0;  // the carrot stands still after the rejoin
    r.aiCarrotMax = 0;
    r.aiCarrotLead = 0;
    if (c.ring) {
      r.aiRingWrite = 2;
      r.aiRingSection[2] = 0, r.aiRingStart[2] = 6, r.aiRingCount[2] = 3;
    }
    r.aiStuckTimer = 1;
    r.aiNodeCount = 9;
    UpdateRacerAI(&r);
    EXPECT_EQ(r.aiNode, c.node);
    EXPECT_EQ(r.aiSection, 0);
    EXPECT_EQ(r.wallsOff, 120);
    EXPECT_EQ(r.aiNodeCount, 0);
    EXPECT_EQ(r.aiRingRead, c.ring ? 2 : 0);
  }
}

TEST_F(ComputerRacerTest, LanesSwerveRoundADriverAhead) {
  StraightSection(0, 0, 20);
  Racer& a = Driver(1, 0, 0, 0, 3);
  Racer& b = Driver(2, 0, 0, 0, 5);
  a.aiLanePos = 120;
  a.aiLaneTarget = 128;
  SwerveOffset = 48;
  SwerveCount = 0;
  UpdateRacerAI(&a);
  EXPECT_EQ(a.aiLanePos, 121);
  EXPECT_EQ(a.aiLaneTarget, 176);
  EXPECT_EQ(SwerveOffset, -48) << "the swerve side changes when the count passes 0";
  EXPECT_EQ(SwerveCount, 8);
  b.aiNode = 9;  // five ahead: no swerve
  a.aiLaneTarget = 130;
  UpdateRacerAI(&a);
  EXPECT_EQ(a.aiLaneTarget, 130);
  RacePhase = 1;
  UpdateRacerAI(&a);
  EXPECT_EQ(a.aiLaneTarget, 128) << "the rival keeps to the middle";
}

// ---------------------------------------------------------------------------
// Motion

TEST_F(ComputerRacerTest, SteersAndAcceleratesTowardTheCarrot) {
  struct Case {
    const char* what;
    s32 targetX, targetZ;
    s16 hold;
    s32 startDelay;
    s32 heading;
    s32 speed;
  };
  const Case cases[] = {
      {"straight on", 0, 100, 0, 0, 0, 2912 - 512},
      {"a quarter right: by the turn rate", 100, 0, 0, 0, 52, 2912 - 512},
      {"held: twice the rate", 100, 0, 6, 0, 104, 2912 - 512},
      {"standing start: the raw acceleration", 0, 100, 0, 90, 0, 3584 - 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Racer& r = Driver(1, 0);
    r.aiTargetX = c.targetX;
    r.aiTargetZ = c.targetZ;
    r.aiHeadingHold = c.hold;
    if (c.hold != 0) r.aiTargetHeading = 1024;
    AIStartDelay = static_cast<s16>(c.startDelay);
    UpdateComputerRacer(&r);
    EXPECT_EQ(r.heading, c.heading);
    EXPECT_EQ(r.turnInput, -16 * c.heading);
    EXPECT_EQ(r.speedFwd, c.speed);
    EXPECT_EQ(r.headingSmooth, c.heading);
    if (c.heading == 0) {
      EXPECT_EQ(r.velZ, c.speed);
      EXPECT_EQ(r.z, c.speed);
    }
    EXPECT_EQ(r.velY, 0x3000) << "gravity";
  }
  AIStartDelay = 0;
}

TEST_F(ComputerRacerTest, TopSpeedLimitsAndCatchUpShare) {
  struct Case {
    const char* what;
    s32 speed;  // forward speed entering the frame
    s32 lap, gap, line;
    s32 speedAfter;
  };
  // t 190944, a 2912, drag 512.
  const Case cases[] = {
      {"limited to the top", 200000, 0, 0, 100, 190944 + 2912 - 512},
      {"a negative speed compares above it", -5000, 0, 0, 100, 190944 + 2912 - 512},
      {"below it: accelerates", 100000, 0, 0, 100, 100000 + 2912 - 512},
      {"10 of 100 behind: a and t grow by 25 / 1024", 200000, 0, -10, 100, 195605 + 2983 - 512},
      {"10 of 100 ahead: they shrink", 200000, 0, 10, 100, 186283 + 2841 - 512},
      {"no racing line: no share", 200000, 0, -10, 0, 190944 + 2912 - 512},
      {"finished: the top falls by 1200", 200000, 3, 0, 100, 189744 + 2912 - 512},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.line > 0) {
      RacingLine(c.line);
    } else {
      PathList[3] = nullptr;
      PathCount[3] = TrackPathLength = 0;
    }
    Racer& r = Driver(1, 0);
    r.aiTargetZ = 1000;
    r.velZ = r.speedFwd = c.speed;
    r.lap = static_cast<s16>(c.lap);
    Players[0].progress = 50u << 21;
    r.progress = static_cast<u32>(50 + c.gap) << 21;
    UpdateComputerRacer(&r);
    EXPECT_EQ(r.speedFwd, c.speedAfter);
  }
}

TEST_F(ComputerRacerTest, JumpsAndAirMoves) {
  struct Case {
    const char* what;
    s32 type;
    u16 request;
    s16 onGround, airMove;
    s32 velY;
    // Expected.
    s32 velYAfter;
    s16 airMoveAfter, ability;  // the ability state was 9
    u16 requestAfter;
  };
  const Case cases[] = {
      {"take-off", 0, 1, 1, 0, 0, -(49 * 4096) / 2 + 0x3000, 0, 0, 0},
      {"flier, falling", 1, 0, 0, 5, 100, 100, 4, 1, 0},
      {"flier, still rising", 1, 0, 0, 5, -100, -100 + 0x3000, 4, 9, 0},
      {"glider, falling", 2, 0, 0, 5, 100, 100 - 0x2E00 + 0x3000, 4, 4, 0},
      {"second jump", 0, 0, 0, 5, 100, 100 - (49 * 4096) / 2 + 0x3000, 0, 9, 0},
      {"no air move left", 1, 0, 0, 0, 100, 100 + 0x3000, 0, 0, 0},
      {"on the ground the requests end", 3, 0x800, 1, 0, 0, 0x3000, 0, 0, 0},
      {"in the air the leap's speed stays", 2, 0x1000, 0, 0, 0, 0x3000, 0, 0, 0x1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Racer& r = Driver(1, c.type);
    r.aiRequest = c.request;
    r.onGround = c.onGround;
    r.airTime = c.onGround != 0 ? 0 : 1;
    r.aiAirMoveTimer = c.airMove;
    r.velY = c.velY;
    r.abilityState = 9;
    UpdateComputerRacer(&r);
    EXPECT_EQ(r.velY, std::min(c.velYAfter, 0x25800));
    EXPECT_EQ(r.aiAirMoveTimer, c.airMoveAfter);
    EXPECT_EQ(r.abilityState, c.ability);
    EXPECT_EQ(r.aiRequest, c.requestAfter);
  }
}

TEST_F(ComputerRacerTest, TagMode) {
  SubMode = 2;
  RacingLine(256);
  struct Case {
    const char* what;
    s32 course, playerType, type;
    s16 hitFlag, reverse, turnTimer;
    u32 playerNode, node;
    // Expected.
    s32 range;
    s16 hitFlagAfter, reverseAfter, turnTimerAfter;
  };
  const Case cases[] = {
      // Range 16 x 256 / 128 = 32; the player 56 away the shorter way.
      {"far: the driver waits", 1, 0, 0, 0, 0, 0, 200, 0, 32, 1, 0, 0},
      // Range 63 x 2 = 126; the player 20 ahead, the driver driving at it.
      {"near, heading for the player: turns", 1, 0, 3, 0, 0, 0, 20, 0, 126, 0, 1, 255},
      {"near, heading away: drives on", 1, 0, 3, 0, 1, 0, 20, 0, 126, 0, 1, 0},
      {"turning: no second turn", 1, 0, 3, 0, 1, 100, 200, 0, 126, 0, 1, 99},
      {"city: three quarters of the range", 2, 0, 3, 0, 0, 0, 200, 0, 94, 0, 0, 0},
      {"waiting, the player within reach ahead", 1, 0, 3, 1, 0, 0, 20, 0, 126, 0, 1, 0},
      {"waiting, the player within reach behind", 1, 0, 3, 1, 1, 0, 200, 0, 126, 0, 0, 0},
      {"waiting, the player far", 1, 0, 0, 1, 1, 0, 100, 0, 32, 1, 1, 0},
      {"the diagonal of rows 5-9 is 16", 1, 6, 6, 1, 1, 0, 100, 0, 32, 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Course = c.course;
    Players[0].type = static_cast<s16>(c.playerType);
    Players[0].progress = c.playerNode;
    Racer& r = Driver(1, c.type);
    r.progress = c.node;
    r.hitFlag = c.hitFlag;
    r.aiReverse = c.reverse;
    r.aiTurnTimer = c.turnTimer;
    r.aiRingWrite = 3;
    r.aiCarrotSpeed = 7;
    UpdateComputerRacer(&r);
    EXPECT_EQ(TagRange, c.range);
    EXPECT_EQ(r.hitFlag, c.hitFlagAfter);
    EXPECT_EQ(r.aiReverse, c.reverseAfter);
    EXPECT_EQ(r.aiTurnTimer, c.turnTimerAfter);
    const bool reset = c.turnTimerAfter == 255 || (c.hitFlag == 1 && c.hitFlagAfter == 0);
    EXPECT_EQ(r.aiRingWrite, reset ? 0 : 3);
    EXPECT_EQ(r.aiCarrotSpeed, reset ? 1000 : 7);
  }
}

TEST_F(ComputerRacerTest, TaggedDriverCoastsToAStop) {
  SubMode = 2;
  Racer& r = Driver(1, 0);
  r.hitFlag = 2;
  r.heading = 0;
  r.velZ = 1000;
  r.velX = 7;
  r.aiTargetX = 500;  // no turning while tagged
  UpdateComputerRacer(&r);
  EXPECT_EQ(r.heading, 0);
  EXPECT_EQ(r.speedFwd, 1000 - 125 - 512);
  EXPECT_EQ(r.speedSide, 0) << "below 8 it stops";
  EXPECT_EQ(r.aiAccel, 0);
  EXPECT_EQ(r.hitFlag, 2);
}

TEST_F(ComputerRacerTest, SpringFlights) {
  auto onSpring = [](Racer& r, s32 word) {
    testing::TerrainBlock block;
    const s32 floor = block.Square(-2000, -2000, 2000, 2000, 0, 0);
    TerrainFile file = block.Finish();
    file.floors[floor].launch = static_cast<s16>(word);
    testing::LoadTerrainBlock(file);
    r.floorIndex = floor;
    r.floorFound = 1;
    r.onGround = 1;
  };
  struct Case {
    const char* what;
    s32 course, word;
    s32 result, velX, velY;
  };
  const Case cases[] = {
      {"vertical spring", 1, 0x4000 | 50, 1, 0, -50 * 4096},
      {"bumper along the normal", 2, 0x8000 | 10, 1, 300 + 100 * 10, -10 * 4096},
      {"plain launch word", 4, 30, 1, 300, -30 * 4096},
      {"no word", 1, 0, 0, 300, 0},
      {"not on the factory", 3, 0x4000 | 50, 0, 300, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Course = c.course;
    Racer& r = Driver(1, 0);
    onSpring(r, c.word);
    r.normalX = 100;
    r.velX = 300;
    const s32 y = r.y;
    EXPECT_EQ(AISpring(&r), c.result);
    EXPECT_EQ(r.velX, c.velX);
    EXPECT_EQ(r.velY, c.velY);
    EXPECT_EQ(r.y, y + c.velY);
    EXPECT_EQ(r.aiSpringFlight, c.result);
    EXPECT_EQ(r.onGround, c.result == 1 ? 0 : 1);
  }

  // In flight: gravity here and again in the caller; the landing ends it.
  Course = 1;
  Racer& r = Driver(1, 0);
  r.aiSpringFlight = 1;
  r.onGround = 0;
  r.airTime = 1;
  r.velY = -100000;
  UpdateComputerRacer(&r);
  EXPECT_EQ(r.velY, -100000 + 2 * 0x3000);
  EXPECT_EQ(r.y, (-100000 + 0x3000) + (-100000 + 2 * 0x3000));
  EXPECT_EQ(r.aiSpringFlight, 1);
  r.onGround = 1;
  EXPECT_EQ(AISpring(&r), 1);
  EXPECT_EQ(r.aiSpringFlight, 0);
  EXPECT_EQ(r.airTime, 0);
}

// ---------------------------------------------------------------------------
// The frame updates

TEST_F(ComputerRacerTest, FiveRacerFrameAfterTheCountdown) {
  StraightSection(0, 0, 50);
  struct Case {
    const char* what;
    s32 subMode, countdown;
    bool moves, collides;
  };
  const Case cases[] = {
      {"during the countdown nothing", 0, 100, false, false},
      {"after it everything", 0, 0, true, true},
      {"tag mode from countdown 59, without collisions", 2, 59, true, false},
      {"tag mode before", 2, 60, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SubMode = c.subMode;
    RaceCountdown = c.countdown;
    AIStartDelay = 90;
    for (int i = 1; i < 5; ++i) Driver(i, 0, 40 * i, 0, 0);
    // Racers 1 and 2 run into each other this frame.
    Players[2].x = Players[1].x;
    Players[2].prevX = Players[1].x;
    Players[1].prevZ = -30 * kComputerRacersUnit;
    UpdateComputerRacers();
    EXPECT_EQ(AIStartDelay, c.moves ? 89 : 90);
    EXPECT_EQ(Players[3].z != 0, c.moves);
    EXPECT_EQ(Players[1].faceState == 3, c.collides);
  }
}

TEST_F(ComputerRacerTest, TagModeMeasuresOneRacerAFrame) {
  SubMode = 2;
  RacingLine(256);
  StraightSection(0, 0, 50);
  for (int i = 1; i < 5; ++i) Driver(i, 0, 0, 0, 0);
  Players[3].z = 1230 * kComputerRacersUnit;
  Players[0].z = 460 * kComputerRacersUnit;
  FrameCounters[4] = 3;
  UpdateComputerRacers();
  EXPECT_EQ(Players[3].progress, 12u);
  EXPECT_EQ(Players[0].progress, 0u) << "one racer a frame";
  FrameCounters[4] = 0;
  UpdateComputerRacers();
  EXPECT_EQ(Players[0].progress, 5u);
}

TEST_F(ComputerRacerTest, RivalFrameDrivesRacerOne) {
  StraightSection(0, 0, 50);
  RacePhase = 1;
  for (int i = 1; i < 5; ++i) Driver(i, 0, 0, 0, 0);
  UpdateComputerRival();
  EXPECT_NE(Players[1].z, 0);
  EXPECT_EQ(Players[2].z, 0);
  RaceCountdown = 10;
  const s32 z = Players[1].z;
  UpdateComputerRival();
  EXPECT_EQ(Players[1].z, z);
}

}  // namespace
}  // namespace tarvex
