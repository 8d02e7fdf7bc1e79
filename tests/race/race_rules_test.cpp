// The race rules on small fixtures: the lap line and its codes on every
// course and in reverse time attack, the lap records and lap clocks, the
// item draw and the items' effects, the icon and the magnet aura, water by
// character class, the playfield's water under a racer, progress along the
// racing line and the places, and the reasons a race ends.
#include "race/ghosts_demos.h"
#include "race/race_rules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "assets/file_formats.h"
#include "assets/level_state.h"
#include "assets/playfield_data.h"
#include "assets/track.h"
#include "devices/audio_fixtures.h"
#include "devices/input.h"
#include "devices/sound.h"
#include "devices/sound_slots.h"
#include "net/network.h"
#include "platform/dsound.h"
#include "race/ground/playfield_texel.h"
#include "race/race_state.h"
#include "race/racers/racer_control.h"
#include "race/saved_globals.h"
#include "shell/scratch_folder.h"
#include "base/settings.h"
#include "base/tables.h"
#include "base/unbuilt.h"
#include "softrender/screen_fade.h"

namespace tarvex {
namespace {

constexpr u32 RaceRulesMark = 0x01000000;  // a lap time's record mark
constexpr s32 NothingDrawn = 0x0FFFFFFF;
constexpr s32 RaceRulesUnit = 4096;        // one world unit in 20.12

class RaceRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.KeepAll(Players, GameMode, SubMode, Course, PlayState, PlayerCount, RacerCount, Weather,
                   RaceCountdown, RaceEndReason, EndSequenceFrames, EndOrbitAngle, FinishedCount,
                   TokenCount, FadeState, FadeStep, FadeLevel, FrameCounters, AnimFrame, RandomByteIndex,
                   RandomWordPtr, RaceOrder, PathList, PathCount, TrackPathLength, CourseBestLap,
                   CourseBestLapByType, AuraSwing, AuraSwingSpeed, MenuPad, NetGame, NetRace,
                   NetStateBroadcast, RandomBytes, CourseMap, PlayfieldSolidRows, PlayfieldBounds,
                   PlayfieldScale, FramesPerSecond);
    ResetState();
  }
  void TearDown() override {
    saved_.Restore();
    unbuilt::Reset();
  }

  // A five-racer single race on course 1 before its first frame.
  static void ResetState() {
    unbuilt::Reset();
    InitSinTables();
    InitRandomTables();
    FramesPerSecond = 30;
    GameMode = SubMode = PlayState = 0;
    Course = 1;
    PlayerCount = 1;
    RacerCount = 5;
    Weather = 0;
    RaceCountdown = RaceEndReason = EndSequenceFrames = EndOrbitAngle = 0;
    FinishedCount = TokenCount = 0;
    FadeState = FadeStep = 0;
    // The demo streams as the program starts them, whatever demo a suite
    // before loaded.
    DemoStride = DemoPadWords;
    DemoFrameCount = 0;
    NetGame = 0;
    NetRace = 0;
    NetStateBroadcast = 0;
    MenuPad = 0;
    for (s32& c : FrameCounters) c = 0;
    for (s32& r : RaceOrder) r = -1;
    for (int i = 0; i < 6; ++i) {
      Players[i] = Racer{};
      Players[i].type = static_cast<s16>(i % 5);
      Players[i].place = static_cast<s16>(i + 1);
      Players[i].checkpointFlag = 1;
      Players[i].onGround = 1;
      Players[i].pendingSound = -1;
    }
    for (int n = 0; n < PathListCount; ++n) {
      PathList[n] = nullptr;
      PathCount[n] = 0;
    }
    TrackPathLength = 0;
  }

  testing::SavedGlobals saved_;
};

// ---------------------------------------------------------------------------
// The lap line

// The lap line of these tests, in whole units: P0 (-100, 0) to P1 (100, 0)
// across a track that runs toward +z, P1 -> P2 and P3 -> P0 back along its
// edges. Between the edges a racer before the line (z <= 0) has code 7 and
// one past it code 6.
const TrackPathPoint LapLinePoints[4] = {{-100, 0, 0}, {100, 0, 0}, {100, 0, -100}, {-100, 0, -100}};

// Where a racer is put: B before the line, A past it, O and Q beside the
// track past and before the line (codes 4 and 5), so that a racer can go
// round without crossing the line backward.
void PutAt(Racer& r, char spot, s32 y) {
  switch (spot) {
    case 'B': r.x = 0, r.z = -10 * RaceRulesUnit; break;
    case 'A': r.x = 0, r.z = 10 * RaceRulesUnit; break;
    case 'O': r.x = 500 * RaceRulesUnit, r.z = 10 * RaceRulesUnit; break;
    case 'Q': r.x = 500 * RaceRulesUnit, r.z = -10 * RaceRulesUnit; break;
    default: ADD_FAILURE() << spot;
  }
  r.y = y;
}

class LapLineTest : public RaceRulesTest {
 protected:
  void SetUp() override {
    RaceRulesTest::SetUp();
    line_ = std::make_unique<TrackPathPoint[]>(4);  // exactly four, on the heap
    for (int k = 0; k < 4; ++k) line_[k] = LapLinePoints[k];
    PathList[2] = line_.get();
    PathCount[2] = 4;
    for (s32& record : CourseBestLapByType) record = 0x7FFFFFFF;
    CourseBestLap = 0x7FFFFFFF;
  }
  // Drives racer i along the spots, one lap-line test per spot.
  static void Drive(s32 i, const std::string& spots, s32 y = 0) {
    for (char spot : spots) {
      PutAt(Players[i], spot, y);
      UpdateLapCounter(&Players[i]);
    }
  }

  std::unique_ptr<TrackPathPoint[]> line_;
};

TEST_F(LapLineTest, CrossingsCountLapsOnlyForward) {
  const std::string lap = "OQBA";  // once round the track and over the line
  struct Case {
    const char* name;
    s32 gameMode, subMode, course, y;
    std::string spots;
    s16 lap, checkpointFlag, lineCode;
  };
  const Case cases[] = {
      {"the first forward crossing only re-arms", 0, 0, 1, 0, "BA", 0, 0, 6},
      {"the next forward crossing counts lap 1", 0, 0, 1, 0, "BA" + lap, 1, 0, 6},
      {"a backward crossing arms the re-arm", 0, 0, 1, 0, "BA" + lap + "B", 1, 1, 7},
      {"backward then forward counts nothing", 0, 0, 1, 0, "BA" + lap + "BA", 1, 0, 6},
      {"and the next full crossing counts", 0, 0, 1, 0, "BA" + lap + "BA" + lap, 2, 0, 6},
      {"three laps finish", 0, 0, 1, 0, "BA" + lap + lap + lap, 3, 0, 6},
      {"a finished racer stays on lap 3", 0, 0, 1, 0, "BA" + lap + lap + lap + lap, 3, 0, 6},
      {"coming in from the side counts nothing", 0, 0, 1, 0, "BQOA", 0, 1, 6},
      {"time attack counts as a race does", 2, 0, 1, 0, "BA" + lap, 1, 0, 6},
      // Reverse time attack: codes 6 and 7 swap, so the way back counts.
      {"reverse time attack counts the way back", 2, 1, 1, 0, "ABQOAB", 1, 0, 6},
      {"reverse time attack: the usual way is backward", 2, 1, 1, 0, "BA" + lap, 0, 1, 7},
      // The heights where the line counts, y read as an unsigned number.
      {"course 2 on the ground", 0, 0, 2, 0, "BA" + lap, 1, 0, 6},
      {"course 2 at its limit", 0, 0, 2, -0x56B000, "BA" + lap, 0, 1, 6},
      {"course 2 above its limit", 0, 0, 2, -0x56B001, "BA" + lap, 1, 0, 6},
      {"course 5 at its limit", 0, 0, 5, -0x700000, "BA" + lap, 0, 1, 6},
      {"course 5 above its limit", 0, 0, 5, -0x700001, "BA" + lap, 1, 0, 6},
      {"course 3 at any height", 0, 0, 3, -0x800000, "BA" + lap, 1, 0, 6},
      {"course 4 at any height", 0, 0, 4, -0x56B000, "BA" + lap, 1, 0, 6},
      {"no other course id", 0, 0, 6, 0, "BA" + lap, 0, 1, 6},
      {"nor course 0", 0, 0, 0, 0, "BA" + lap, 0, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameMode = c.gameMode;
    SubMode = c.subMode;
    Course = c.course;
    FinishedCount = 0;
    Players[0] = Racer{};
    Players[0].checkpointFlag = 1;
    Drive(0, c.spots, c.y);
    EXPECT_EQ(Players[0].lap, c.lap);
    EXPECT_EQ(Players[0].checkpointFlag, c.checkpointFlag);
    EXPECT_EQ(Players[0].lineCode, c.lineCode);
    EXPECT_EQ(FinishedCount, c.lap == 3 ? 1 : 0);
  }
}

TEST_F(LapLineTest, EachSpotHasItsCode) {
  struct Case {
    char spot;
    s16 code;
  };
  for (const Case c : {Case{'B', 7}, Case{'A', 6}, Case{'O', 4}, Case{'Q', 5}}) {
    PutAt(Players[0], c.spot, 0);
    UpdateLapCounter(&Players[0]);
    EXPECT_EQ(Players[0].lineCode, c.code) << c.spot;
  }
  // On the line itself the racer is still before it.
  Players[0].x = 0;
  Players[0].z = 0;
  UpdateLapCounter(&Players[0]);
  EXPECT_EQ(Players[0].lineCode, 7);
}

TEST_F(LapLineTest, FinishersTakeKeysInFinishingOrder) {
  const std::string threeLaps = "BAOQBAOQBAOQBA";
  FinishedCount = 0;
  Drive(2, threeLaps);
  Drive(4, threeLaps);
  EXPECT_EQ(Players[2].progress, 0xFFFFFFFFu);
  EXPECT_EQ(Players[4].progress, 0xFFFFFFFEu);
  EXPECT_EQ(FinishedCount, 2);
}

TEST_F(LapLineTest, LapRecordsComeFromRacerZeroOrAnyMultiplayerRacer) {
  // Racer 1 (character 2) completes lap 1 in 500 ticks against a record of
  // 1000. Racer 0 and racer 2 hold record marks; racer 0 is of the same
  // character, racer 2 of another.
  struct Case {
    const char* name;
    s32 gameMode;
    s32 recordAfter;
    bool racer1Marked, racer0Marks, racer2Marks;
  };
  const Case cases[] = {
      {"a computer racer's lap is no record", 0, 1000, false, true, true},
      {"in multiplayer the player's lap is, and takes the mark", 1, 500, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameMode = c.gameMode;
    PlayerCount = 3;
    for (int i = 0; i < 3; ++i) {
      Players[i] = Racer{};
      Players[i].checkpointFlag = 1;
    }
    Players[0].type = 2;
    Players[1].type = 2;
    Players[2].type = 3;
    Players[0].lapTime[0] = 400 | RaceRulesMark;
    Players[2].lapTime[0] = 400 | RaceRulesMark;
    CourseBestLapByType[2] = 1000;
    Drive(1, "BAOQB");
    Players[1].lapTime[0] = 500;
    Drive(1, "A");
    EXPECT_EQ(Players[1].lap, 1);
    EXPECT_EQ(CourseBestLapByType[2], c.recordAfter);
    EXPECT_EQ((Players[1].lapTime[0] & RaceRulesMark) != 0, c.racer1Marked);
    EXPECT_EQ((Players[0].lapTime[0] & RaceRulesMark) != 0, c.racer0Marks);
    EXPECT_EQ((Players[2].lapTime[0] & RaceRulesMark) != 0, c.racer2Marks);
    EXPECT_EQ(Players[0].lapTime[0] & 0xFFFFFF, 400u);
  }
}

TEST_F(RaceRulesTest, ACourseWithoutItsFourLapLinePointsHasNoLine) {
  // Three points on the heap: the fourth would be read past them.
  auto line = std::make_unique<TrackPathPoint[]>(3);
  for (int k = 0; k < 3; ++k) line[k] = LapLinePoints[k];
  PathList[2] = line.get();
  PathCount[2] = 3;
  Players[0].lineCode = 7;
  PutAt(Players[0], 'A', 0);
  UpdateLapCounter(&Players[0]);
  EXPECT_EQ(Players[0].lineCode, 7);
  EXPECT_EQ(Players[0].lap, 0);
  PathList[2] = nullptr;
  PathCount[2] = 0;
  UpdateLapCounter(&Players[0]);
  EXPECT_EQ(Players[0].lineCode, 7);
}

// ---------------------------------------------------------------------------
// Lap records and lap clocks

TEST_F(RaceRulesTest, LapRecordsMatchFromTheLastLapDown) {
  struct Case {
    const char* name;
    s16 lap;
    u32 lapTime[3];
    s32 courseBest, typeBest;
    s32 result;
    u32 lapTimeAfter[3];
    s32 courseBestAfter, typeBestAfter;
  };
  const Case cases[] = {
      {"a faster first lap", 1, {1000, 0, 0}, 5000, 2000, 1, {1000 | RaceRulesMark, 0, 0}, 1000, 1000},
      {"a lap equal to the record holds it", 1, {2000, 0, 0}, 5000, 2000, 1, {2000 | RaceRulesMark, 0, 0}, 2000, 2000},
      {"a slower lap", 1, {2001, 0, 0}, 5000, 2000, 0, {2001, 0, 0}, 2001, 2000},
      {"the lowest matching lap is the result", 3, {900, 800, 850}, 5000, 1000, 2,
       {900, 800 | RaceRulesMark, 850 | RaceRulesMark}, 800, 800},
      {"old marks are cleared first", 2, {1000 | RaceRulesMark, 1200, 0}, 1000, 1000, 1, {1000 | RaceRulesMark, 1200, 0},
       1000, 1000},
      {"no lap completed: only the marks go", 0, {1000 | RaceRulesMark, 0, 0}, 5000, 5000, 0, {1000, 0, 0}, 5000,
       5000},
      {"the course record is kept apart", 1, {1000, 0, 0}, 500, 2000, 1, {1000 | RaceRulesMark, 0, 0}, 500, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Racer& r = Players[0];
    r.type = 7;
    r.lap = c.lap;
    for (int k = 0; k < 3; ++k) r.lapTime[k] = c.lapTime[k];
    CourseBestLap = c.courseBest;
    CourseBestLapByType[7] = c.typeBest;
    CourseBestLapByType[6] = 1;  // another character's record is not this one's
    EXPECT_EQ(UpdateLapRecords(&r), c.result);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(r.lapTime[k], c.lapTimeAfter[k]) << k;
    EXPECT_EQ(CourseBestLap, c.courseBestAfter);
    EXPECT_EQ(CourseBestLapByType[7], c.typeBestAfter);
    EXPECT_EQ(CourseBestLapByType[6], 1);
  }
}

TEST_F(RaceRulesTest, ARecordLapPlaysItsSoundOnceAndNotInTheAttractDemo) {
  constexpr s32 RecordSound = 34;
  testing::ScratchFolder folder;
  InitOptionDefaults();
  for (const SoundEffectFile& e : SoundEffectList) {
    if (e.id != RecordSound) continue;
    std::string path = e.file;
    for (char& ch : path) ch = ch == '\\' ? '/' : ch;
    testing::WriteBytes(path, testing::ToneWave(400, 2000));
  }
  InitDirectSound();
  ASSERT_NE(SoundBuffer[RecordSound], nullptr);
  struct Case {
    const char* name;
    s32 playState;
    u32 lapTime[3];
    s16 lap;
    bool heard;
  };
  const Case cases[] = {
      {"a new record lap", 0, {900, 0, 0}, 1, true},
      {"in a replay too", 2, {900, 0, 0}, 1, true},
      {"not in the attract demo", 1, {900, 0, 0}, 1, false},
      {"the same lap matched again is no news", 0, {900 | RaceRulesMark, 1200, 0}, 2, false},
      {"no match", 0, {1200, 0, 0}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StopSFX(RecordSound);
    PlayState = c.playState;
    CourseBestLap = CourseBestLapByType[0] = 1000;
    Players[0].type = 0;
    Players[0].lap = c.lap;
    for (int k = 0; k < 3; ++k) Players[0].lapTime[k] = c.lapTime[k];
    UpdateLapRecords(&Players[0]);
    EXPECT_EQ((testing::Status(RecordSound) & DSBSTATUS_PLAYING) != 0, c.heard);
  }
  CloseDirectSound();
}

TEST_F(RaceRulesTest, LapClocksRunWhileTheRaceRuns) {
  struct Case {
    const char* name;
    s32 countdown, endSequence;
    s16 lap;
    u32 after[3];
  };
  const Case cases[] = {
      {"the first lap", 0, 0, 0, {12, 20 | RaceRulesMark, 30}},
      {"a lap with a record mark keeps it", 0, 0, 1, {10, 22 | RaceRulesMark, 30}},
      {"the third lap", 0, 0, 2, {10, 20 | RaceRulesMark, 32}},
      {"finished", 0, 0, 3, {10, 20 | RaceRulesMark, 30}},
      {"during the countdown", 1, 0, 0, {10, 20 | RaceRulesMark, 30}},
      {"during the end sequence", 0, 1, 0, {10, 20 | RaceRulesMark, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaceCountdown = c.countdown;
    EndSequenceFrames = c.endSequence;
    RacerCount = 1;  // every racer record's clock runs, in the race or not
    for (int i = 0; i < 5; ++i) {
      Players[i].lap = c.lap;
      Players[i].lapTime[0] = 10;
      Players[i].lapTime[1] = 20 | RaceRulesMark;
      Players[i].lapTime[2] = 30;
    }
    AdvanceLapTimers();
    for (int i = 0; i < 5; ++i) {
      for (int k = 0; k < 3; ++k) EXPECT_EQ(Players[i].lapTime[k], c.after[k]) << i << " " << k;
    }
  }
}

// ---------------------------------------------------------------------------
// Item boxes

TEST_F(RaceRulesTest, ItemDrawIsTheTableAtPlaceAndRandomByteOverThirteen) {
  // ItemTable[place - 1][RandomBytes[i] / 13], items above 4 giving 4 to
  // characters 3-9. The byte is put at the cursor for each case.
  struct Case {
    s16 place;
    u8 byte;
    s16 type;
    s16 item;
  };
  const Case cases[] = {
      {1, 0, 0, 2},   {1, 220, 0, 4}, {1, 221, 2, 5}, {1, 255, 0, 6}, {1, 255, 3, 4},
      {2, 0, 0, 1},   {2, 25, 0, 1},  {2, 26, 0, 2},  {2, 233, 1, 5}, {3, 130, 0, 3},
      {4, 116, 0, 2}, {4, 117, 0, 3}, {5, 207, 0, 4}, {5, 208, 0, 6}, {5, 208, 9, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "place " << c.place << " byte " << int{c.byte} << " type " << c.type);
    RandomByteIndex = 40;
    RandomBytes[40] = c.byte;
    Racer& r = Players[0];
    r = Racer{};
    r.place = c.place;
    r.type = c.type;
    r.itemTimer = 90;
    ApplyItemBox(&r);
    EXPECT_EQ(r.itemKind, c.item);
    EXPECT_EQ(RandomByteIndex, 41);
    EXPECT_EQ(r.itemTimer, 89);
  }
  // The cursor wraps after byte 255.
  RandomByteIndex = 255;
  RandomBytes[255] = 0;
  Players[0].itemTimer = 90;
  Players[0].place = 4;
  ApplyItemBox(&Players[0]);
  EXPECT_EQ(Players[0].itemKind, 1);
  EXPECT_EQ(RandomByteIndex, 0);
  // Only the frame the box was hit draws.
  Players[0].itemTimer = 89;
  Players[0].itemKind = 3;
  ApplyItemBox(&Players[0]);
  EXPECT_EQ(RandomByteIndex, 0);
  EXPECT_EQ(Players[0].itemKind, 3);
}

TEST_F(RaceRulesTest, EachItemHasItsEffect) {
  struct Case {
    const char* name;
    s16 place;
    u8 byte;
    s16 rings, boostTimer, magnetTimer, pendingSound;
    s32 auraSwing;
  };
  // Racer 0 holds 7 rings; the aura spring stands at 1000 with speed 9.
  const Case cases[] = {
      {"speed boost", 2, 0, 7, 240, 0, 9, 1000},
      {"five rings", 1, 0, 12, 0, 0, -1, 1000},
      {"ten rings", 1, 130, 17, 0, 0, -1, 1000},
      {"twenty rings", 1, 220, 27, 0, 0, -1, 1000},
      {"magnet until lost", 1, 221, 7, 0, -1, -1, 384},
      {"magnet for 30 seconds", 1, 255, 7, 0, 900, -1, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Racer& r = Players[0];
    r = Racer{};
    r.pendingSound = -1;
    r.rings = 7;
    r.place = c.place;
    r.itemTimer = 90;
    AuraSwing = 1000;
    AuraSwingSpeed = 9;
    RandomByteIndex = 0;
    RandomBytes[0] = c.byte;
    ApplyItemBox(&r);  // controlFlag 0: the aura spring is not moved
    EXPECT_EQ(r.rings, c.rings);
    EXPECT_EQ(r.boostTimer, c.boostTimer);
    EXPECT_EQ(r.magnetTimer, c.magnetTimer);
    EXPECT_EQ(r.pendingSound, c.pendingSound);
    EXPECT_EQ(AuraSwing, c.auraSwing);
    EXPECT_EQ(AuraSwingSpeed, c.auraSwing == 384 ? 0 : 9);
  }
}

TEST_F(RaceRulesTest, ItemIconStandsThenBobsAboveTheRacer) {
  struct Case {
    s16 itemTimer, itemKind;
    s32 markerHeight;
    s16 itemTimerAfter;
  };
  const Case cases[] = {
      {82, 3, -(0x40000 + 16 * 11585), 81},  // sin 135 degrees: 11585
      {74, 3, -0x80000, 73},
      {46, 3, -0x80000, 45},
      {45, 3, NothingDrawn, 44},
      {60, 0, NothingDrawn, 59},  // nothing drawn from the box
      {0, 3, NothingDrawn, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.itemTimer);
    Players[0].itemTimer = c.itemTimer;
    Players[0].itemKind = c.itemKind;
    ApplyItemBox(&Players[0]);
    EXPECT_EQ(Players[0].markerHeight, c.markerHeight);
    EXPECT_EQ(Players[0].itemTimer, c.itemTimerAfter);
  }
  // From the hit to the end, the item sound comes once: as the timer
  // reaches 75.
  Players[0].itemTimer = 90;
  std::vector<s16> soundAt;
  while (Players[0].itemTimer > 0) {
    Players[0].pendingSound = -1;
    ApplyItemBox(&Players[0]);
    if (Players[0].pendingSound == 27) soundAt.push_back(Players[0].itemTimer);
  }
  EXPECT_EQ(soundAt, std::vector<s16>{75});
}

TEST_F(RaceRulesTest, ThePermanentMagnetsAuraSwingsAbout2048) {
  struct Case {
    s32 swing, speed;
    s32 swingAfter, speedAfter;
  };
  const Case cases[] = {
      {384, 0, 390, 6},
      {2040, 30, 2076, 36},    // 36: not halved
      {2040, 34, 2080, 40},    // 40 is not above 40
      {2040, 35, 2081, 20},    // 41 halved
      {2048, 0, 2042, -6},     // at 2048 it swings back
      {2100, -50, 2044, -28},  // -56 halved
      {2050, -40, 2004, -23},  // -46 halved
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.swing << ", " << c.speed);
    AuraSwing = c.swing;
    AuraSwingSpeed = c.speed;
    Players[0].magnetTimer = -1;
    Players[0].controlFlag = 1;
    ApplyItemBox(&Players[0]);
    EXPECT_EQ(AuraSwing, c.swingAfter);
    EXPECT_EQ(AuraSwingSpeed, c.speedAfter);
  }
  // Its size is the sine of the swing over 1024: 16 at a quarter turn.
  AuraSwing = 1018;
  AuraSwingSpeed = 0;
  ApplyItemBox(&Players[0]);
  EXPECT_EQ(Players[0].auraSize, 16);
  // A timed magnet's aura has size 0; without a magnet, or without control,
  // there is none, and the spring stands.
  struct Still {
    s16 magnetTimer, controlFlag;
    s32 auraSize;
  };
  for (const Still s : {Still{500, 1, 0}, Still{0, 1, NothingDrawn}, Still{-1, 0, NothingDrawn}}) {
    AuraSwing = 1018;
    Players[0].magnetTimer = s.magnetTimer;
    Players[0].controlFlag = s.controlFlag;
    ApplyItemBox(&Players[0]);
    EXPECT_EQ(Players[0].auraSize, s.auraSize) << s.magnetTimer << " " << s.controlFlag;
    EXPECT_EQ(AuraSwing, 1018);
  }
}

// ---------------------------------------------------------------------------
// Water

// Marks racer 0 as CheckTrackZone leaves a racer over water: on the
// ground, low, no floor under it.
void OverWater(Racer& r) {
  r.offTrack = 0x8000;
  r.onGround = 1;
  r.y = 0;
  r.floorFound = 0;
  r.floorFoundPrev = 0;
  r.inChannel = 0;
}

TEST_F(RaceRulesTest, WaterIsTheMarkOnTheGroundWithNoFloor) {
  struct Case {
    const char* name;
    std::function<void(Racer&)> change;
    u16 offTrack;
  };
  const Case cases[] = {
      {"over water", [](Racer&) {}, 1},
      {"not marked", [](Racer& r) { r.offTrack = 0; }, 0},
      {"in the air", [](Racer& r) { r.onGround = 0; }, 0},
      {"the race is over", [](Racer&) { EndSequenceFrames = 1; }, 0},
      {"at the height limit", [](Racer& r) { r.y = -0x30000; }, 0},
      {"just below it", [](Racer& r) { r.y = -0x2FFFF; }, 1},
      {"a floor this frame and the last", [](Racer& r) { r.floorFound = r.floorFoundPrev = 1; }, 0},
      {"a floor this frame only", [](Racer& r) { r.floorFound = 1; }, 1},
      {"a floor the last frame only", [](Racer& r) { r.floorFoundPrev = 1; }, 1},
      {"in a channel", [](Racer& r) { r.inChannel = 1; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndSequenceFrames = 0;
    Racer& r = Players[0];
    r.type = 6;  // ignores water: only the test itself is seen
    OverWater(r);
    c.change(r);
    const s16 found = r.floorFound;
    UpdateOffTrackState(&r);
    EXPECT_EQ(r.offTrack, c.offTrack);
    EXPECT_EQ(r.floorFoundPrev, found);
  }
}

TEST_F(RaceRulesTest, EachWaterClassMeetsWaterItsOwnWay) {
  struct Case {
    const char* name;
    s16 type;
    bool inWater;
    s32 sinkDepth;
    s16 magnetTimer, abilityState;
    s32 speedFwd, speedSide;
    s16 noSlopeTimer;
    // after
    s32 sinkAfter;
    s16 magnetAfter, abilityAfter, soundAfter, noSlopeAfter, chargeAfter;
  };
  const Case cases[] = {
      {"class 0 sinks a step, splashing at the first", 0, true, 0, 0, 0, 0, 0, 0, 0x10000, 0, 0, 21, 0, 0},
      {"class 0 sinks on without a splash", 1, true, 0x10000, 0, 0, 0, 0, 0, 0x20000, 0, 0, -1, 0, 0},
      {"class 0 sinks no deeper than 0x60000", 2, true, 0x60000, 0, 0, 0, 0, 0, 0x60000, 0, 0, -1, 0, 0},
      {"the permanent magnet keeps the racer up", 0, true, 0, -1, 0, 0, 0, 0, 0, -2, 0, -1, 0, 3},
      {"and keeps it up while suspended", 0, true, 0x10000, -2, 0, 0, 0, 0, 0x10000, -2, 0, -1, 0, 3},
      {"the timed magnet is lost in water", 0, true, 0, 500, 0, 0, 0, 0, 0x10000, 0, 0, 21, 0, 0},
      {"out of water the racer comes up", 0, false, 0x30000, 0, 0, 0, 0, 0, 0x20000, 0, 0, -1, 0, 3},
      {"coming up from the bottom splashes and holds the slopes", 0, false, 0x60000, 0, 0, 0, 0, 0, 0x50000,
       0, 0, 21, 20, 3},
      {"on dry ground the suspended magnet is gone", 0, false, 0, -2, 0, 0, 0, 0, 0, 0, 0, -1, 0, 3},
      {"while the slopes are held the racer comes up", 0, true, 0x20000, 0, 0, 0, 0, 5, 0x10000, 0, 0, -1, 5,
       3},
      {"class 1 stays on the surface", 3, true, 0, 0, 0, 0, 0, 0, 0, 0, 2, -1, 0, 3},
      {"class 1 leaves the surface on dry ground", 4, false, 0, 0, 2, 0, 0, 0, 0, 0, 0, -1, 0, 3},
      {"class 1 keeps another ability on dry ground", 3, false, 0, 0, 1, 0, 0, 0, 0, 0, 1, -1, 0, 3},
      {"class 2 skims when fast", 5, true, 0, 0, 0, 0x4001, 0, 0, 0, 0, 2, -1, 0, 3},
      {"class 2 skims when sliding fast", 7, true, 0, 0, 0, 0, -0x4001, 0, 0, 0, 2, -1, 0, 3},
      {"class 2 at 0x4000 sinks", 8, true, 0, 0, 2, -0x4000, 0x4000, 0, 0x10000, 0, 0, 21, 0, 0},
      {"class 2 once sunk sinks however fast", 9, true, 0x10000, 0, 0, 0x8000, 0, 0, 0x20000, 0, 0, -1, 0, 0},
      {"class 2 fast on dry ground does not skim", 5, false, 0, 0, 2, 0x8000, 0, 0, 0, 0, 0, -1, 0, 3},
      {"class 3 ignores water", 6, true, 0x20000, 0, 0, 0, 0, 0, 0x20000, 0, 0, -1, 0, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Racer& r = Players[0];
    r = Racer{};
    OverWater(r);
    if (!c.inWater) r.offTrack = 0;
    r.type = c.type;
    r.sinkDepth = c.sinkDepth;
    r.magnetTimer = c.magnetTimer;
    r.abilityState = c.abilityState;
    r.speedFwd = c.speedFwd;
    r.speedSide = c.speedSide;
    r.noSlopeTimer = c.noSlopeTimer;
    r.chargeLevel = 3;
    r.pendingSound = -1;
    UpdateOffTrackState(&r);
    EXPECT_EQ(r.offTrack, c.inWater ? 1 : 0);
    EXPECT_EQ(r.sinkDepth, c.sinkAfter);
    EXPECT_EQ(r.magnetTimer, c.magnetAfter);
    EXPECT_EQ(r.abilityState, c.abilityAfter);
    EXPECT_EQ(r.pendingSound, c.soundAfter);
    EXPECT_EQ(r.noSlopeTimer, c.noSlopeAfter);
    EXPECT_EQ(r.chargeLevel, c.chargeAfter);
  }
  // Six frames in water take a class-0 racer to the bottom; the splash
  // comes on the first alone.
  Racer& r = Players[0];
  r = Racer{};
  std::vector<s32> depths;
  std::vector<s16> sounds;
  for (int frame = 0; frame < 7; ++frame) {
    OverWater(r);
    r.pendingSound = -1;
    UpdateOffTrackState(&r);
    depths.push_back(r.sinkDepth);
    sounds.push_back(r.pendingSound);
  }
  EXPECT_EQ(depths, (std::vector<s32>{0x10000, 0x20000, 0x30000, 0x40000, 0x50000, 0x60000, 0x60000}));
  EXPECT_EQ(sounds, (std::vector<s16>{21, -1, -1, -1, -1, -1, -1}));
}

// The playfield of these tests: 4096 world units square at one texel a
// unit (bounds -1024..1024 times scale 2), so col = x + 2048 and
// row = z + 2048. Every map cell is tile 0 (solid) but two: the bottom-left
// cell holds tile 5, whose texel (3, 31) is water, and cell (row 0,
// column 1) tile 12, whose texel (0, 0) is water. Tile 119, all water, is
// in the cell of x and z 0..31, tile 200, past the picture, in the next
// cell along x.
class PlayfieldTest : public RaceRulesTest {
 protected:
  void SetUp() override {
    RaceRulesTest::SetUp();
    PlayfieldBounds[0] = -1024.0f, PlayfieldBounds[1] = 1024.0f;
    PlayfieldBounds[2] = 1024.0f, PlayfieldBounds[3] = -1024.0f;
    PlayfieldScale = 2.0f;
    std::fill(std::begin(CourseMap), std::end(CourseMap), u8{0});
    CourseMap[127 * 256 + 0] = 5;
    CourseMap[0 * 256 + 1] = 12;
    CourseMap[63 * 256 + 64] = 119;
    CourseMap[63 * 256 + 65] = 200;
    picture_ = Picture();
    BuildPlayfieldSolidMask(picture_.data(), picture_.size());
  }
  // The RGB picture: ten tiles across, twelve down, grey but for the water.
  static std::vector<u8> Picture() {
    std::vector<u8> rgb(static_cast<std::size_t>(PlayfieldFileWidth) * PlayfieldFileHeight * 3, 128);
    auto key = [&](int x, int y, u8 r, u8 g, u8 b) {
      u8* p = &rgb[(static_cast<std::size_t>(y) * PlayfieldFileWidth + x) * 3];
      p[0] = r, p[1] = g, p[2] = b;
    };
    key(5 * 32 + 3, 31, 0, 255, 0);    // tile 5, texel (3, 31)
    key(2 * 32 + 0, 32 + 0, 7, 248, 7);  // tile 12, texel (0, 0): the key's limits
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) key(9 * 32 + x, 11 * 32 + y, 0, 255, 0);  // tile 119
    }
    key(5 * 32 + 4, 31, 8, 255, 0);  // next to it: red 8 is no key
    key(5 * 32 + 5, 31, 0, 0, 0);    // black is ground, whatever a depth makes of it
    return rgb;
  }
  std::vector<u8> picture_;
};

TEST_F(PlayfieldTest, TexelsComeFromTheMaskOfTheRGBPicture) {
  struct Case {
    float x, z;
    s32 solid;
  };
  const Case cases[] = {
      {-2045, -2048, 0},  // tile 5 texel (3, 31): the map's rows run upward
      {-2044, -2048, 1},  // (4, 31): red 8
      {-2043, -2048, 1},  // (5, 31): black
      {-2045, -2047, 1},  // (3, 30)
      {-2016, 2047, 0},   // tile 12 texel (0, 0)
      {-2015, 2047, 1},
      {-2017, 2047, 1},   // the cell before it: tile 0
      {0, 0, 0},          // tile 119: col 2048, row 2048, so map row 2047 >> 5
      {31, 31, 0},
      {32, 0, 0},         // tile 200: past the picture's tiles, no ground
      {2047, 0, 1},       // the last column
      {2048, 0, 0},       // past it: off the playfield
      {-2049, 0, 0},
      {-2048.5f, 0, 1},   // truncates into column 0
      {0, 2048, 0},
      {0, -2049, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsPlayfieldTexel(c.x, c.z), c.solid) << c.x << ", " << c.z;
  }
  // A playfield of no size has no texels.
  PlayfieldScale = 0.0f;
  EXPECT_EQ(IsPlayfieldTexel(0, 0), 0);
}

TEST_F(PlayfieldTest, AShortOrMissingPictureHoldsNoGroundPastItsEnd) {
  // Tile 100, ground in the picture's eleventh row of tiles, in the cell of
  // x 64..95 and z 0..31.
  CourseMap[63 * 256 + 66] = 100;
  EXPECT_EQ(IsPlayfieldTexel(64, 0), 1);
  // Half the picture: tile 100, in its last rows, is not in it; tile 5, in
  // its first, still is.
  BuildPlayfieldSolidMask(picture_.data(), picture_.size() / 2);
  EXPECT_EQ(IsPlayfieldTexel(64, 0), 0);
  EXPECT_EQ(IsPlayfieldTexel(-2045, -2048), 0);
  EXPECT_EQ(IsPlayfieldTexel(-2044, -2048), 1);
  // No picture at all: no ground anywhere.
  BuildPlayfieldSolidMask(nullptr, 0);
  EXPECT_EQ(IsPlayfieldTexel(-2044, -2048), 0);
  EXPECT_EQ(IsPlayfieldTexel(64, 0), 0);
}

TEST_F(PlayfieldTest, TrackZoneMarksWaterAndSnow) {
  struct Case {
    const char* name;
    s32 course, weather;
    s32 x, z;  // 20.12
    u16 offTrack;
    s32 slowZone;
  };
  const Case cases[] = {
      {"over water", 1, 0, -2045 * RaceRulesUnit, -2048 * RaceRulesUnit, 0x8000, 0},
      {"on ground", 1, 0, -2044 * RaceRulesUnit, -2048 * RaceRulesUnit, 0, 0},
      {"over water in rain", 2, 1, -2045 * RaceRulesUnit, -2048 * RaceRulesUnit, 0x8000, 0},
      {"over water in snow: slow, not off the track", 3, 2, -2045 * RaceRulesUnit, -2048 * RaceRulesUnit, 0, 1},
      {"on ground in snow", 4, 2, -2044 * RaceRulesUnit, -2048 * RaceRulesUnit, 0, 0},
      {"off the playfield", 1, 0, 3000 * RaceRulesUnit, 0, 0x8000, 0},
      {"never on course 5", 5, 0, -2045 * RaceRulesUnit, -2048 * RaceRulesUnit, 0, 0},
      // Whole units truncate toward zero: just above -2045 is -2044.
      {"whole units toward zero", 1, 0, -2045 * RaceRulesUnit + 1, -2048 * RaceRulesUnit, 0, 0},
      {"and below it stays -2045", 1, 0, -2045 * RaceRulesUnit - 1, -2048 * RaceRulesUnit - 1, 0x8000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Course = c.course;
    Weather = c.weather;
    Racer& r = Players[0];
    r.x = c.x;
    r.z = c.z;
    r.offTrack = 7;
    r.slowZone = 9;
    CheckTrackZone(&r);
    EXPECT_EQ(r.offTrack, c.offTrack);
    EXPECT_EQ(r.slowZone, c.slowZone);
  }
}

// ---------------------------------------------------------------------------
// Progress and places

// A racing line of 20 nodes, 100 units apart along x, on the heap so that
// a read past its end is caught.
class PlacesTest : public RaceRulesTest {
 protected:
  static constexpr s32 Length = 20;
  void SetUp() override {
    RaceRulesTest::SetUp();
    line_ = std::make_unique<TrackPathPoint[]>(Length);
    for (s32 k = 0; k < Length; ++k) line_[k] = {100 * k, 0, 0};
    PathList[3] = line_.get();
    PathCount[3] = Length;
    TrackPathLength = Length;
  }
  std::unique_ptr<TrackPathPoint[]> line_;
};

TEST_F(PlacesTest, ProgressIsNodesAndLapsAboveATieTerm) {
  constexpr u32 N = 1u << 21;  // one node
  struct Case {
    const char* name;
    s32 x, z;  // whole units
    s16 lap, checkpointFlag;
    u32 progressBefore, progress;
  };
  const Case cases[] = {
      // Nearest node 0 (a tie with node 1 keeps the lower); the tie term
      // from node 1: ((100 + 50)^2 + (0 + 10)^2) >> 11 = 11.
      {"node 0 of lap 1", 50, 10, 1, 0, 20 * N, 20 * N + 11},
      // The node after the last is node 0: (0 + 1900)^2 >> 11 = 1762.
      {"the last node", 1900, 0, 0, 0, 19 * N, 19 * N + 1762},
      // Over the line while node 19 is still nearest: a lap less.
      {"counted before the last node", 1900, 0, 1, 0, 18 * N, 19 * N + 1762},
      // Past node 0 before the line is counted: a lap more. (300^2 >> 11 = 43)
      {"past node 0 before the line", 100, 0, 0, 0, 18 * N, 21 * N + 43},
      // Behind the line again after a lap: lap - checkpointFlag = 0.
      {"back behind the line", 1900, 0, 1, 1, 20 * N + 5, 19 * N + 1762},
      {"before the first counted crossing", 1000, 0, 0, 1, 7 * N, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Racer& r = Players[0];
    r.x = c.x * RaceRulesUnit;
    r.z = c.z * RaceRulesUnit;
    r.lap = c.lap;
    r.checkpointFlag = c.checkpointFlag;
    r.progress = c.progressBefore;
    r.progressBest = 0;
    UpdateRacePositions(5);  // FrameCounters[4] = 0: racer 0's turn
    EXPECT_EQ(r.progress, c.progress);
    EXPECT_EQ(r.progressBest, c.progress);
  }
  // The best progress only grows.
  Players[0].progressBest = 0xF0000000u;
  Players[0].lap = 1;
  Players[0].checkpointFlag = 0;
  UpdateRacePositions(5);
  EXPECT_EQ(Players[0].progressBest, 0xF0000000u);
}

// In the loaded path block the lists lie back to back: after the racing
// line's last node comes the first point of the start list, and that is the
// node the last node's tie term is taken from.
TEST_F(PlacesTest, TheLastNodesTieTermComesFromThePointAfterTheLineInThePathBlock) {
  constexpr u32 N = 1u << 21;
  std::vector<TrackPathPoint> block(TrackPathPointMax);
  for (s32 k = 0; k < Length; ++k) block[static_cast<std::size_t>(k)] = {100 * k, 0, 0};
  block[Length] = {5000, 0, 700};  // start list, point 0
  TrackPathPoint* const savedBlock = TrackPathBlock;
  TrackPathBlock = block.data();
  PathList[3] = block.data();
  Racer& r = Players[0];
  r.x = 1900 * RaceRulesUnit;
  r.z = 0;
  r.lap = 0;
  r.checkpointFlag = 0;
  r.progress = 19 * N;
  UpdateRacePositions(5);
  // ((5000 + 1900)^2 + 700^2) >> 11 = 48100000 >> 11 = 23486.
  EXPECT_EQ(r.progress, 19 * N + 23486);
  // A line that ends at the block's end has node 0 after its last.
  PathList[3] = block.data() + (TrackPathPointMax - Length);
  for (s32 k = 0; k < Length; ++k) PathList[3][k] = {100 * k, 0, 0};
  r.progress = 19 * N;
  UpdateRacePositions(5);
  EXPECT_EQ(r.progress, 19 * N + 1762);
  TrackPathBlock = savedBlock;
  PathList[3] = line_.get();
}

TEST_F(PlacesTest, OneRacerAFrameAndFinishedOrLinelessRacersKeepTheirKeys) {
  constexpr u32 N = 1u << 21;
  for (int i = 0; i < 5; ++i) {
    Players[i].x = 500 * RaceRulesUnit;  // node 5 of lap 1: (600 + 500)^2 >> 11 = 590
    Players[i].lap = 1;
    Players[i].checkpointFlag = 0;
    Players[i].progress = 25 * N;
  }
  FrameCounters[4] = 3;  // the mod-5 counter: racer 3's turn, and no sort
  UpdateRacePositions(5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Players[i].progress, i == 3 ? 25 * N + 590 : 25 * N) << i;
  EXPECT_EQ(RaceOrder[0], -1);

  // A finished racer's key stays its finishing key.
  Players[3].lap = 3;
  Players[3].progress = 0xFFFFFFFFu;
  UpdateRacePositions(5);
  EXPECT_EQ(Players[3].progress, 0xFFFFFFFFu);

  // No racing line: no progress, and nothing read.
  PathList[3] = nullptr;
  PathCount[3] = TrackPathLength = 0;
  FrameCounters[4] = 0;
  Players[0].progress = 12345;
  UpdateRacePositions(5);
  EXPECT_EQ(Players[0].progress, 12345u);
  EXPECT_EQ(RaceOrder[0], 3);  // the places are still sorted
}

TEST_F(PlacesTest, PlacesSortLargestKeyFirstExchangingEqualKeys) {
  struct Case {
    const char* name;
    s32 count;
    u32 keys[5];
    s32 order[5];
  };
  constexpr u32 N = 1u << 21;
  const Case cases[] = {
      {"five equal keys: racer 0 last", 5, {0, 0, 0, 0, 0}, {4, 3, 2, 1, 0}},
      {"finished racers first, in finishing order", 5, {5 * N, 7 * N, 0xFFFFFFFFu, 7 * N, 0xFFFFFFFEu},
       {2, 4, 3, 1, 0}},
      {"keys compared unsigned", 5, {0x80000000u, 1, 2, 0x7FFFFFFFu, 3}, {0, 3, 4, 2, 1}},
      {"two equal keys", 2, {3, 3, 0, 0, 0}, {1, 0, -1, -1, -1}},
  };
  // No racing line, so the keys stay as given.
  PathList[3] = nullptr;
  TrackPathLength = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RacerCount = c.count;
    for (s32& r : RaceOrder) r = -1;
    for (int i = 0; i < 5; ++i) {
      Players[i].progress = c.keys[i];
      Players[i].place = 9;
    }
    UpdateRacePositions(c.count);
    for (int p = 0; p < 5; ++p) EXPECT_EQ(RaceOrder[p], c.order[p]) << p;
    for (int p = 0; p < c.count; ++p) EXPECT_EQ(Players[c.order[p]].place, p + 1) << p;
    for (int i = c.count; i < 5; ++i) EXPECT_EQ(Players[i].place, 9) << i;
  }
}

TEST_F(PlacesTest, PlacesAreSortedOnlyEveryCountFrames) {
  PathList[3] = nullptr;
  TrackPathLength = 0;
  struct Case {
    s32 count;
    s32 counterIndex;  // the counter that cycles 0..count-1
  };
  for (const Case c : {Case{5, 4}, Case{2, 1}, Case{3, 2}}) {
    SCOPED_TRACE(c.count);
    RacerCount = c.count;
    for (int i = 0; i < 5; ++i) Players[i].progress = static_cast<u32>(i);  // racer 4 leads
    for (s32& r : RaceOrder) r = -1;
    for (s32 frame = 1; frame < c.count; ++frame) {
      FrameCounters[c.counterIndex] = frame;
      UpdateRacePositions(c.count);
      EXPECT_EQ(RaceOrder[0], -1) << "frame " << frame;
    }
    FrameCounters[c.counterIndex] = 0;
    UpdateRacePositions(c.count);
    EXPECT_EQ(RaceOrder[0], c.count - 1);
  }
  // Not once the race is over.
  for (s32& r : RaceOrder) r = -1;
  EndSequenceFrames = 1;
  UpdateRacePositions(5);
  EXPECT_EQ(RaceOrder[0], -1);
}

// ---------------------------------------------------------------------------
// The end of the race

// SaveDemo ran: as a placeholder it leaves its name in the trace; built,
// it writes the course's demo file.
bool SaveDemoRan(const std::vector<std::string>& trace) {
  for (const std::string& entry : trace) {
    if (entry == "SaveDemo") return true;
  }
  return std::filesystem::exists("bin/demos/island2.dem");
}

TEST_F(RaceRulesTest, RaceEndReasons) {
  struct Case {
    const char* name;
    std::function<void()> set;
    s32 reason;
    bool saveDemo;
  };
  const Case cases[] = {
      {"racing on", [] {}, 0, false},
      {"player 0 finished", [] { Players[0].lap = 3; }, 1, true},
      {"player 1 of two finished", [] {
         GameMode = 1;
         PlayerCount = 2;
         Players[1].lap = 3;
       }, 1, true},
      {"a computer racer finished", [] { Players[1].lap = 3; }, 0, false},
      {"the rival finished", [] {
         GameMode = 4;
         Players[1].lap = 3;
       }, 1, false},
      {"59 minutes of racer 0's laps", [] {
         Players[0].lapTime[0] = 100000 | RaceRulesMark;
         Players[0].lapTime[1] = 100000;
         Players[0].lapTime[2] = 12401;
       }, 2, true},
      {"exactly 59 minutes", [] {
         Players[0].lapTime[0] = 100000;
         Players[0].lapTime[1] = 100000;
         Players[0].lapTime[2] = 12400;
       }, 0, false},
      {"59 minutes overrides a finish", [] {
         Players[0].lap = 3;
         Players[0].lapTime[0] = 212401;
       }, 2, true},
      {"four finishers", [] { FinishedCount = 4; }, 2, true},
      {"start in a replay", [] {
         PlayState = 2;
         MenuPad = PAD_START;
       }, 3, false},
      {"start in the attract demo overrides a finish", [] {
         PlayState = 1;
         MenuPad = PAD_START;
         Players[0].lap = 3;
       }, 3, false},
      {"start in a live race", [] { MenuPad = PAD_START; }, 0, false},
      {"a finish in time attack", [] {
         GameMode = 2;
         Players[0].lap = 3;
       }, 1, false},
      {"a finish in a network race", [] {
         GameMode = 1;
         NetGame = 1;
         Players[0].lap = 3;
       }, 1, false},
      {"a finish in a replay", [] {
         PlayState = 2;
         Players[0].lap = 3;
       }, 1, false},
      {"four tokens in five-racer time attack", [] {
         GameMode = 2;
         SubMode = 2;
         TokenCount = 4;
       }, 1, false},
      {"five balloons", [] {
         GameMode = 1;
         SubMode = 3;
         PlayerCount = 2;
         Players[1].balloons = 5;
       }, 1, false},
      {"five balloons of a racer who is no player", [] {
         GameMode = 1;
         SubMode = 3;
         PlayerCount = 2;
         Players[2].balloons = 5;
       }, 0, false},
      {"a client fed by the host", [] {
         NetStateBroadcast = 1;
         Players[0].lap = 3;
       }, 0, false},
      {"a finish when the race is over", [] {
         EndSequenceFrames = 100;
         Players[0].lap = 3;
       }, 0, false},
      {"the end sequence has run 8 seconds", [] { EndSequenceFrames = 240; }, 4, false},
      {"an end reason stays", [] {
         RaceEndReason = 1;
         EndSequenceFrames = 240;
       }, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScratchFolder folder;
    // The game's tree has its demo folder; the saver makes none.
    std::filesystem::create_directories("bin/demos");
    ResetState();
    std::vector<std::string> trace;
    unbuilt::SetTrace(&trace);
    c.set();
    const s32 before = RaceEndReason;
    CheckRaceEnd();
    unbuilt::SetTrace(nullptr);
    EXPECT_EQ(RaceEndReason, c.reason);
    const bool faded = c.reason != 0 && before == 0;
    EXPECT_EQ(FadeState, faded ? 2 : 0);
    EXPECT_EQ(FadeStep, faded ? 16 : 0);
    EXPECT_EQ(SaveDemoRan(trace), c.saveDemo);
  }
}

TEST_F(RaceRulesTest, TheEndSequenceTurnsItsCameraAndCounts) {
  struct Case {
    s32 frames, angle;
    s32 framesAfter, angleAfter;
  };
  // 0x4000 / (30 x 35) = 15 a frame, kept to 12 bits.
  for (const Case c : {Case{0, 100, 0, 100}, Case{1, 100, 2, 115}, Case{239, 4090, 240, 9}}) {
    EndSequenceFrames = c.frames;
    EndOrbitAngle = c.angle;
    CheckRaceEnd();
    EXPECT_EQ(EndSequenceFrames, c.framesAfter) << c.frames;
    EXPECT_EQ(EndOrbitAngle, c.angleAfter) << c.frames;
  }
  // Reason 4 is given on the frame that finds 240, before counting on.
  RaceEndReason = 0;
  CheckRaceEnd();
  EXPECT_EQ(RaceEndReason, 4);
  EXPECT_EQ(EndSequenceFrames, 241);
}

TEST_F(RaceRulesTest, CountdownSixtyRestartsTheRandomSequence) {
  for (s32 countdown : {61, 60, 59}) {
    SCOPED_TRACE(countdown);
    RaceCountdown = countdown;
    RandomByteIndex = 77;
    RandomWordPtr = 300;
    AnimFrame = 9;
    for (s32& c : FrameCounters) c = 3;
    CheckRaceEnd();
    const bool restart = countdown == 60;
    EXPECT_EQ(RandomByteIndex, restart ? 0 : 77);
    EXPECT_EQ(RandomWordPtr, restart ? 0 : 300);
    EXPECT_EQ(AnimFrame, restart ? 150 : 9);
    for (int k = 0; k <= 8; ++k) EXPECT_EQ(FrameCounters[k], restart ? 0 : 3) << k;
    for (int k = 9; k < 15; ++k) EXPECT_EQ(FrameCounters[k], 3) << k;
  }
}

}  // namespace
}  // namespace tarvex
