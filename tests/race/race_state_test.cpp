// The racer reset, the race-state resets, the end-of-frame counters and
// cursors, the start countdown and its network hold, and the random draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "assets/track.h"
#include "devices/input.h"
#include "net/network.h"
#include "race/cameras/cameras.h"
#include "race/items/collectables.h"
#include "race/courses/course_scenery.h"
#include "race/ghosts_demos.h"
#include "race/race_rules.h"
#include "race/race_state.h"
#include "race/racers/racer_control.h"
#include "race/effects/racer_effects.h"
#include "race/racer_layout.h"
#include "shell/loops.h"
#include "base/tables.h"
#include "base/unbuilt.h"
#include "shell/race_drawing.h"

namespace tarvex {
namespace {

using testing::RacerField;

// Fixture for the frame-end, countdown and reset tests. It saves no globals: SetUp writes the
// values the tests depend on, and TearDown puts the network state back to a lone offline player
// and resets the race again.
class RaceStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unbuilt::Reset();
    // The random tables have to be filled before the draw test compares against them.
    InitRandomTables();
    GameMode = 0;
    SubMode = 0;
    Course = 1;
    PlayState = 0;
    PlayerCount = 1;
    RacerCount = 5;
    NetGame = 0;
    NetRace = 0;
    AllPlayersGo = 1;
    PlayerSlot = 0;
    for (s32& go : GoReceived) go = 0;
    ResetRaceState();
    // Set by hand after the reset, because the frame-end tests expect AnimFrame to count from 0.
    AnimFrame = 0;
  }
  void TearDown() override {
    // A network flag left set would make a later test's countdown wait at 3 for Go messages.
    NetGame = 0;
    NetRace = 0;
    AllPlayersGo = 1;
    PlayerSlot = 0;
    PlayerCount = 1;
    for (s32& go : GoReceived) go = 0;
    ResetRaceState();
    unbuilt::Reset();
  }
};

// Reads a field by offset and size so that one table can hold fields of different types. Two and
// four byte fields are sign-extended, which lets a stored -1 compare equal to -1. Other sizes copy
// at most 8 bytes into a zeroed value without extending the sign, so a single byte 0xFF would read
// as 255 on a little-endian machine.
s64 ReadSigned(const Racer& r, const RacerField& f) {
  const u8* at = reinterpret_cast<const u8*>(&r) + f.offset;
  switch (f.size) {
    case 2: { s16 v; std::memcpy(&v, at, 2); return v; }
    case 4: { s32 v; std::memcpy(&v, at, 4); return v; }
    default: { s64 v = 0; std::memcpy(&v, at, f.size < 8 ? f.size : 8); return v; }
  }
}

// Checks every byte of the field, so arrays and pointers of any length can stand in the same list
// as plain numbers.
bool AllZero(const Racer& r, const RacerField& f) {
  const u8* at = reinterpret_cast<const u8*>(&r) + f.offset;
  return std::all_of(at, at + f.size, [](u8 b) { return b == 0; });
}

// Compares raw bytes, which also suits the matrices and names that ReadSigned would cut off at 8
// bytes.
bool SameBytes(const Racer& a, const Racer& b, const RacerField& f) {
  return std::memcmp(reinterpret_cast<const u8*>(&a) + f.offset,
                     reinterpret_cast<const u8*>(&b) + f.offset, f.size) == 0;
}

// Sorts each field of Racer into one of three groups: set to a given value, zeroed, or left alone.
// A change to ResetRacer has to move the field to its new group here.
TEST_F(RaceStateTest, ResetRacerSetsItsListAndLeavesEveryOtherFieldAsItWas) {
  Racer r;
  // The fill makes each outcome visible: a field the reset forgot still holds 0xAA bytes, which
  // match neither zero nor any wanted value.
  std::memset(&r, 0xAA, sizeof r);
  // Written after the fill because the reset copies them: the position into prevX, prevY, prevZ
  // and floorY, the heading into headingSmooth.
  r.x = 0x123456;
  r.y = -0x45678;
  r.z = 0x777000;
  r.heading = 0x0ABC;
  Racer before;
  // The snapshot is taken after the position and heading are in place, so the kept group can
  // require those to be unchanged as well.
  std::memcpy(&before, &r, sizeof r);
  ResetRacer(&r, 7);

  struct Set {
    RacerField field;
    s64 want;
  };
  // The first five values are copies of the racer's own position and heading, and type and
  // modelIndex both take the number passed in. The two -1 entries need the sign extension in
  // ReadSigned.
  const Set set[] = {
      {TARVEX_RACER_FIELD(prevX), 0x123456}, {TARVEX_RACER_FIELD(prevY), -0x45678},
      {TARVEX_RACER_FIELD(prevZ), 0x777000}, {TARVEX_RACER_FIELD(floorY), -0x45678},
      {TARVEX_RACER_FIELD(headingSmooth), 0x0ABC}, {TARVEX_RACER_FIELD(type), 7},
      {TARVEX_RACER_FIELD(modelIndex), 7},       {TARVEX_RACER_FIELD(checkpointFlag), 1},
      {TARVEX_RACER_FIELD(onGround), 1},         {TARVEX_RACER_FIELD(animPrev), -1},
      {TARVEX_RACER_FIELD(pendingSound), -1},
  };
  const RacerField zeroed[] = {
      TARVEX_RACER_FIELD(animEntry),     TARVEX_RACER_FIELD(velX),          TARVEX_RACER_FIELD(velY),
      TARVEX_RACER_FIELD(velZ),          TARVEX_RACER_FIELD(offTrack),      TARVEX_RACER_FIELD(noSlopeTimer),
      TARVEX_RACER_FIELD(speedFwd),      TARVEX_RACER_FIELD(speedSide),     TARVEX_RACER_FIELD(progress),
      TARVEX_RACER_FIELD(lap),           TARVEX_RACER_FIELD(lineCode),      TARVEX_RACER_FIELD(itemKind),
      TARVEX_RACER_FIELD(itemTimer),     TARVEX_RACER_FIELD(sinkDepth),     TARVEX_RACER_FIELD(brakeState),
      TARVEX_RACER_FIELD(skidDir),       TARVEX_RACER_FIELD(jumpButton),    TARVEX_RACER_FIELD(jumpRising),
      TARVEX_RACER_FIELD(trailActive),   TARVEX_RACER_FIELD(trailActive2),  TARVEX_RACER_FIELD(dashLength),
      TARVEX_RACER_FIELD(attackTimer),   TARVEX_RACER_FIELD(abilityFlag),   TARVEX_RACER_FIELD(magnetTimer),
      TARVEX_RACER_FIELD(chargeLevel),   TARVEX_RACER_FIELD(boostTimer),    TARVEX_RACER_FIELD(channelSection),
      TARVEX_RACER_FIELD(airTime),       TARVEX_RACER_FIELD(rings),         TARVEX_RACER_FIELD(animClock),
      TARVEX_RACER_FIELD(animPtr),       TARVEX_RACER_FIELD(inChannel),     TARVEX_RACER_FIELD(floorIndex),
      TARVEX_RACER_FIELD(floorQuad),     TARVEX_RACER_FIELD(floorFound),    TARVEX_RACER_FIELD(floorFoundPrev),
      TARVEX_RACER_FIELD(normalX),       TARVEX_RACER_FIELD(normalY),       TARVEX_RACER_FIELD(normalZ),
      TARVEX_RACER_FIELD(wallContact),   TARVEX_RACER_FIELD(channelEntry),  TARVEX_RACER_FIELD(channelAcross),
      TARVEX_RACER_FIELD(channelAlong),  TARVEX_RACER_FIELD(channelSpeedA), TARVEX_RACER_FIELD(channelSpeedB),
      TARVEX_RACER_FIELD(yawOffset),     TARVEX_RACER_FIELD(turnInput),     TARVEX_RACER_FIELD(wallBroken),
      TARVEX_RACER_FIELD(lean),          TARVEX_RACER_FIELD(progressBest),  TARVEX_RACER_FIELD(dropY),
      TARVEX_RACER_FIELD(controlFlag),   TARVEX_RACER_FIELD(animId),        TARVEX_RACER_FIELD(aiSpringFlight),
      TARVEX_RACER_FIELD(abilityState),  TARVEX_RACER_FIELD(markRing),      TARVEX_RACER_FIELD(animFrameIndex),
      TARVEX_RACER_FIELD(balloons),      TARVEX_RACER_FIELD(blinkTimer),    TARVEX_RACER_FIELD(faceState),
      TARVEX_RACER_FIELD(wrongWayTimer),
  };
  // Position, angles, place, lap times and the driver block come from the
  // start grid and the computer-racer set-up.
  std::vector<RacerField> kept = {
      TARVEX_RACER_FIELD(x),           TARVEX_RACER_FIELD(y),           TARVEX_RACER_FIELD(z),
      TARVEX_RACER_FIELD(pitch),       TARVEX_RACER_FIELD(heading),     TARVEX_RACER_FIELD(roll),
      TARVEX_RACER_FIELD(place),       TARVEX_RACER_FIELD(lapTime),     TARVEX_RACER_FIELD(level),
      TARVEX_RACER_FIELD(markerHeight), TARVEX_RACER_FIELD(auraSize),   TARVEX_RACER_FIELD(trailLength),
      TARVEX_RACER_FIELD(animStepped), TARVEX_RACER_FIELD(pad),         TARVEX_RACER_FIELD(slowZone),
      TARVEX_RACER_FIELD(matrixValid), TARVEX_RACER_FIELD(bodyMatrix),  TARVEX_RACER_FIELD(partMatrices),
      TARVEX_RACER_FIELD(limbCacheValid), TARVEX_RACER_FIELD(netSlotUsed), TARVEX_RACER_FIELD(status),
      TARVEX_RACER_FIELD(netName),
  };
  // The driver block is listed by the layout helper, so its fields join the kept group without
  // being repeated here.
  for (const RacerField& f : testing::RacerDriverFields()) kept.push_back(f);

  for (const Set& s : set) EXPECT_EQ(ReadSigned(r, s.field), s.want) << s.field.name;
  for (const RacerField& f : zeroed) EXPECT_TRUE(AllZero(r, f)) << f.name;
  EXPECT_EQ(r.animPtr, nullptr);
  for (const RacerField& f : kept) EXPECT_TRUE(SameBytes(r, before, f)) << f.name;

  // The three lists name every field of the record.
  std::vector<RacerField> all(kept);
  // Together with the zeroed fields this builds the full list for the coverage check. A field
  // newly added to Racer has to go into one of the three groups.
  for (const Set& s : set) all.push_back(s.field);
  all.insert(all.end(), std::begin(zeroed), std::end(zeroed));
  testing::ExpectCoversRacer(all);
}

// Every planted value is the opposite of what the reset leaves, lap 2 and checkpointFlag 0 among
// them, so each expectation needs a real write. The racer is one of the global Players, not a
// local record as in the test above.
TEST_F(RaceStateTest, ResetRacerBehindTheLapLineStartsWithTheLapUnarmed) {
  Racer& r = Players[2];
  r.lap = 2;
  r.checkpointFlag = 0;
  r.lineCode = 5;
  r.progress = 0x12345678;
  ResetRacer(&r, 3);
  EXPECT_EQ(r.lap, 0);
  EXPECT_EQ(r.checkpointFlag, 1);
  EXPECT_EQ(r.lineCode, 0);
  EXPECT_EQ(r.progress, 0u);
}

// Each counter is a function of the number of frames since the reset. 1300 frames take the word
// cursor through its 514 steps twice and the byte cursor through its 256 steps five times, so
// every wrap is crossed.
TEST_F(RaceStateTest, EndRaceFrameAdvancesEveryCounterAndCursorFromAReset) {
  for (s32 k = 1; k <= 1300; ++k) {
    EndRaceFrame(1);
    // The frame end keeps this cursor within 0 to 513, although the table it indexes has 1024
    // words.
    ASSERT_EQ(RandomWordPtr, k % 514) << k;
    ASSERT_EQ(RandomByteIndex, k % 256) << k;
    // Entries 0 to 8 wrap at 1, 2, 3, 4, 5, 6, 8, 16 and 32. At frame 37 they read 0, 1, 1, 1, 2,
    // 1, 5, 5, 5.
    const s32 want[9] = {0, k & 1, k % 3, k & 3, k % 5, k % 6, k & 7, k & 15, k & 31};
    for (int i = 0; i < 9; ++i) ASSERT_EQ(FrameCounters[i], want[i]) << "FrameCounters[" << i << "] frame " << k;
    ASSERT_EQ(EffectCycle16, k & 15);
    ASSERT_EQ(EffectPhase, k & 7);
    ASSERT_EQ(AuraPhase, k & 7);
    ASSERT_EQ(AnimFrame, k);
  }
  // The pool cursors and the counters the frame end does not own stay put.
  for (int i : {9, 10, 11, 12, 13, 14}) EXPECT_EQ(FrameCounters[i], 0) << i;
}

// Each colour wave moves on by its own amount every frame and wraps at 4096.
TEST_F(RaceStateTest, ColourWavesStepByTheirOwnAmountsAndWrapAt4096) {
  struct Case {
    s32 from[3], to[3];
  };
  // The steps are 77, 182 and 115. The second row wraps and keeps the remainder, 4050 + 77 - 4096
  // = 31, and the third lands exactly on 4096, which must become 0.
  const Case cases[] = {
      {{123, 700, 2011}, {200, 882, 2126}},
      {{4050, 4000, 4095}, {31, 86, 114}},
      {{4019, 3914, 3981}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::copy(c.from, c.from + 3, CyclePhase);
    AdvanceCyclePhases();
    EXPECT_EQ((std::vector<s32>(CyclePhase, CyclePhase + 3)), (std::vector<s32>(c.to, c.to + 3))) << c.from[0];
  }
}

// The cursor goes up by one, and anything past 513 goes back to 0. This is not a remainder: 900
// gives 0, where 901 modulo 514 would give 387.
TEST_F(RaceStateTest, FrameEndBringsTheWordCursorBackIntoTheFrameRange) {
  struct Case {
    s32 before, after;
  };
  // Draws inside a frame may carry the cursor past 513 and past the table.
  for (const Case& c : {Case{0, 1}, Case{512, 513}, Case{513, 0}, Case{514, 0}, Case{900, 0},
                        Case{1023, 0}, Case{5000, 0}}) {
    RandomWordPtr = c.before;
    EndRaceFrame(1);
    EXPECT_EQ(RandomWordPtr, c.after) << c.before;
  }
}

// EndRaceFrame(0) still moves the per-frame counters and cursors but none of the race clocks.
TEST_F(RaceStateTest, UnsimulatedFrameEndLeavesCountdownTimersAndSoundsAlone) {
  // At 1, a single simulated frame would bring the countdown to 0 and start GoTimer at 60, so a
  // wrong tick would show in both values.
  RaceCountdown = 1;
  GoTimer = 0;
  BumpSoundTimer = 3;
  std::vector<std::string> trace;
  unbuilt::SetTrace(&trace);
  EndRaceFrame(0);
  EXPECT_EQ(RaceCountdown, 1);
  EXPECT_EQ(GoTimer, 0);
  EXPECT_EQ(BumpSoundTimer, 3);
  // An empty trace means that no traced call was made during the frame end.
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(FrameCounters[1], 1);
  EXPECT_EQ(RandomWordPtr, 1);
  EXPECT_EQ(AnimFrame, 1);
}

TEST_F(RaceStateTest, SimulatedFrameEndRunsLapTimersAndSoundsExceptOnSceneCourses) {
  // The racer sounds take the player's queued sound (played and cleared).
  struct Case {
    s32 course;
    s16 pendingAfter;
  };
  // The lap timers run on every course: racer 0's first lap gains two ticks.
  for (const Case& c : {Case{1, -1}, Case{5, -1}, Case{6, 29}}) {
    // Courses 1 and 5 play the queued sound and set it to -1, while course 6 leaves the 29
    // waiting. The lap time goes from 100 to 102 on all three.
    Course = c.course;
    RaceCountdown = 0;
    EndSequenceFrames = 0;
    Players[0].lap = 0;
    Players[0].lapTime[0] = 100;
    Players[0].pendingSound = 29;
    EndRaceFrame(1);
    EXPECT_EQ(Players[0].lapTime[0], 102u) << c.course;
    EXPECT_EQ(Players[0].pendingSound, c.pendingAfter) << c.course;
  }
  // The last case leaves its sound queued, so it is taken out before the test ends.
  Players[0].pendingSound = -1;
}

// Three frames from 2 give 1, 0 and 0: the timer stops at zero and does not go negative.
TEST_F(RaceStateTest, BumpSoundHoldOffCountsDownToZero) {
  BumpSoundTimer = 2;
  EndRaceFrame(1);
  EXPECT_EQ(BumpSoundTimer, 1);
  EndRaceFrame(1);
  EndRaceFrame(1);
  EXPECT_EQ(BumpSoundTimer, 0);
}

// Runs simulated frame ends as the race loop does (FrameCount + 1 after each)
// until the countdown leaves `from`, at most `limit` frames; the frames taken.
s32 FramesUntilCountdownLeaves(s32 from, s32 limit) {
  for (s32 n = 1; n <= limit; ++n) {
    // The order matters, because the network hold compares FrameCount with CountdownHoldStart. The
    // counter has to rise after each frame end, as it does in the race loop.
    EndRaceFrame(1);
    ++FrameCount;
    // Returns 1 when the very first frame changes the countdown. A countdown that stays put for
    // the whole limit gives -1, which no frame count can equal.
    if (RaceCountdown != from) return n;
  }
  return -1;
}

// Offline, the countdown drops by one each frame without a stop at 3. GoTimer gets 60 on the frame
// that reaches 0, not one later.
TEST_F(RaceStateTest, LiveCountdownGivesGoTimer60OnTheFrameItReachesZero) {
  for (s32 start : {210, 80}) {
    ResetRaceState();
    RaceCountdown = start;
    s32 frames = 0;
    while (RaceCountdown > 0) {
      const s32 was = RaceCountdown;
      EndRaceFrame(1);
      ++frames;
      ASSERT_EQ(RaceCountdown, was - 1) << was;
      ASSERT_EQ(GoTimer, was == 1 ? 60 : 0) << was;
    }
    EXPECT_EQ(frames, start);
    // The frame that sets 60 does not also count it down, so the next frame shows 59 and 60
    // further frames bring it to 0.
    for (s32 go = 59; go >= 0; --go) {
      EndRaceFrame(1);
      ASSERT_EQ(GoTimer, go);
      ASSERT_EQ(RaceCountdown, 0);
    }
    // One frame more checks that GoTimer rests at 0 and that a countdown already at 0 does not
    // start it again.
    EndRaceFrame(1);
    EXPECT_EQ(GoTimer, 0);
  }
}

// In a network race the countdown stops at 3 until every other player's Go has arrived or the wait
// runs out. Either NetGame or NetRace is enough to bring in the hold.
TEST_F(RaceStateTest, NetworkCountdownHoldsAtThreeForTheGoMessages) {
  struct Case {
    const char* what;
    u32 netGame;
    s32 netRace;
    s32 players;
    u16 slot;
    s32 goArrivesAt;  // frame after the hold starts at which the missing Go messages arrive, 0 never
    s32 leavesAfter;  // frames at 3 until the countdown goes to 2
  };
  // Once the missing Go messages are in, the countdown leaves 3 on that same frame, so 40 gives
  // 40. A player alone has nobody to wait for and leaves after 1. Without a Go, the wait ends on
  // the first frame more than 600 past the start of the hold, which is frame 601.
  const Case cases[] = {
      {"every Go already in", 1, 0, 3, 1, 1, 1},
      {"Go messages arrive late", 1, 0, 3, 1, 40, 40},
      {"race flag alone counts as network play", 0, 1, 2, 0, 25, 25},
      {"a player that never sends Go", 1, 0, 4, 2, 0, 601},
      {"alone in the session", 1, 0, 1, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetRaceState();
    NetGame = c.netGame;
    NetRace = c.netRace;
    PlayerCount = c.players;
    PlayerSlot = c.slot;
    // Cleared so that the hold applies: SetUp leaves it at 1, the state in which everyone is
    // ready.
    AllPlayersGo = 0;
    for (s32& go : GoReceived) go = 0;
    // These messages are in before the countdown even reaches 3, and it still spends one frame
    // there.
    if (c.goArrivesAt == 1) {
      for (s32 p = 0; p < 4; ++p) GoReceived[p] = 1;
    }
    FrameCount = 5000;
    RaceCountdown = 4;
    EndRaceFrame(1);
    ++FrameCount;
    // The frame that goes from 4 to 3 records FrameCount as it was before the increment. The first
    // held frame therefore runs at 5001 and the 601st at 5601, a difference of 601.
    EXPECT_EQ(CountdownHoldStart, 5000);
    ASSERT_EQ(RaceCountdown, 3);

    s32 frames = 0;
    // The bound of 2000 lies well past the 601 frames of the longest case, so a countdown that
    // never leaves 3 fails the test and does not hang it.
    while (RaceCountdown == 3 && frames < 2000) {
      ++frames;
      if (frames == c.goArrivesAt) {
        for (s32 p = 0; p < 4; ++p) GoReceived[p] = 1;
      }
      EndRaceFrame(1);
      ++FrameCount;
    }
    EXPECT_EQ(frames, c.leavesAfter);
    EXPECT_EQ(RaceCountdown, 2);
    // Set in every case, including the one where the wait ran out, so the race goes on without the
    // silent player.
    EXPECT_EQ(AllPlayersGo, 1u);
  }
}

// GoReceived[1], this machine's own slot, stays 0. Leaving 3 on the first frame shows that the own
// slot is skipped.
TEST_F(RaceStateTest, OwnGoIsNotAwaited) {
  NetGame = 1;
  PlayerCount = 2;
  PlayerSlot = 1;
  AllPlayersGo = 0;
  GoReceived[0] = 1;  // the other player; slot 1 is this machine
  FrameCount = 100;
  // The test starts at 3 and skips the step from 4 that would record this. Set equal to
  // FrameCount, it makes the wait 0 frames old, so a wait that ran out cannot be what releases the
  // countdown.
  CountdownHoldStart = 100;
  RaceCountdown = 3;
  EXPECT_EQ(FramesUntilCountdownLeaves(3, 5), 1);
}

// Modes 0, 1 and 3 give phases 2, 3 and 1 whatever the sub-mode shown. Mode 2 gives 4, or 5 for
// sub-mode 2. Mode 4 keeps the phase it finds, which is why it is listed with both 1 and 0 before
// the call.
TEST_F(RaceStateTest, InitRaceStartStatePicksThePhaseByGameMode) {
  struct Case {
    s32 gameMode, subMode, before, phase;
  };
  for (const Case& c : {Case{0, 0, 0, 2}, Case{0, 3, 0, 2}, Case{1, 0, 0, 3}, Case{1, 3, 0, 3},
                        Case{2, 0, 0, 4}, Case{2, 1, 0, 4}, Case{2, 2, 0, 5}, Case{2, 3, 0, 4},
                        Case{3, 0, 0, 1}, Case{4, 0, 1, 1}, Case{4, 0, 0, 0}}) {
    GameMode = c.gameMode;
    SubMode = c.subMode;
    RacePhase = c.before;
    GoTimer = 7;
    RaceEndReason = 2;
    EndSequenceFrames = 40;
    for (int v = 0; v < 4; ++v) {
      // Planted so that the loop after the call can tell a reset camera from an untouched one. The
      // point goes back to -1, since 0 is a valid index, and the other four go to 0.
      TrackCamPoint[v] = 9;
      TrackCamShot[v] = TrackCamParam[v] = TrackCamTimer[v] = TrackCamCursor[v] = 5;
    }
    InitRaceStartState();
    EXPECT_EQ(RacePhase, c.phase) << c.gameMode << " " << c.subMode;
    EXPECT_EQ(GoTimer, 0);
    EXPECT_EQ(RaceEndReason, 0);
    EXPECT_EQ(EndSequenceFrames, 0);
    EXPECT_EQ(FadeLevel, -256);
    EXPECT_EQ(FadeState, 1);
    EXPECT_EQ(FadeStep, 4);
    for (int v = 0; v < 4; ++v) {
      EXPECT_EQ(TrackCamPoint[v], -1);
      EXPECT_EQ(TrackCamShot[v] | TrackCamParam[v] | TrackCamTimer[v] | TrackCamCursor[v], 0);
    }
  }
}

// Dirties state from many modules with nonzero values, resets once, and then checks that nothing
// of the old race is left.
TEST_F(RaceStateTest, ResetRaceStateClearsThePreviousRaceAndSetsTheStartValues) {
  TrackPathPoint points[4] = {};
  for (s32& c : FrameCounters) c = 9;
  RandomWordPtr = 700;
  RandomByteIndex = 200;
  RacePhase = 3;
  RaceCountdown = 12;
  GoTimer = 30;
  EndSequenceFrames = 5;
  FinishedCount = 2;
  TokenCount = 4;
  EmeraldTaken = 3;
  RaceEndReason = 1;
  Paused = 1;
  PauseCursor = 2;
  DemoPlayPos = 400;
  DemoFrameCount = 400;
  AuraSwing = AuraSwingSpeed = AuraSwing2 = AuraSwingSpeed2 = 384;
  AuraPhase = 5;
  PlayerPad[2] = PAD_UP;
  MenuPad = PAD_START;
  RaceOrder[0] = 4;
  // Points at an array on this test's stack. The reset has to drop the pointer as well as the
  // counts, or it would outlive the array.
  PathList[3] = points;
  PathCount[3] = 4;
  TrackPathLength = 4;
  ObjectPhases.boxRate[1] = 256;
  PickupBurstPos[0] = 0x100;
  Particles[5].life = 9;
  HomingCollectables[31].life = 100;
  HomingAttacks[3].timer = 20;
  GroundMarkHeads[4][15].inUse = 100;
  Players[0].pendingSound = 29;

  ResetRaceState();

  // The waves restart at three different phases, not at 0. They are the first starting row of the
  // colour wave test.
  EXPECT_EQ(CyclePhase[0], 123);
  EXPECT_EQ(CyclePhase[1], 700);
  EXPECT_EQ(CyclePhase[2], 2011);
  EXPECT_EQ(PlayersPtr[0], &Players[0]);
  EXPECT_EQ(PlayersPtr[1], &Players[1]);
  // Four views share two racers: entries 2 and 3 repeat entries 0 and 1.
  EXPECT_EQ(PlayersPtr[2], &Players[0]);
  EXPECT_EQ(PlayersPtr[3], &Players[1]);
  // Not in the zero list below because -1 is the empty value here, while 0 would count as a queued
  // sound.
  EXPECT_EQ(Players[0].pendingSound, -1);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(FrameCounters[i], 0) << i;
  EXPECT_EQ(RandomWordPtr, 0);
  EXPECT_EQ(RandomByteIndex, 0);
  struct Cleared {
    const char* name;
    // Wide enough for the signed and unsigned integer types gathered here, so one loop can check
    // them all and name the one that fails.
    s64 value;
  };
  for (const Cleared& c : {Cleared{"RacePhase", RacePhase}, Cleared{"RaceCountdown", RaceCountdown},
                           Cleared{"GoTimer", GoTimer}, Cleared{"EndSequenceFrames", EndSequenceFrames},
                           Cleared{"FinishedCount", FinishedCount}, Cleared{"TokenCount", TokenCount},
                           Cleared{"EmeraldTaken", EmeraldTaken}, Cleared{"RaceEndReason", RaceEndReason},
                           Cleared{"Paused", Paused}, Cleared{"PauseCursor", PauseCursor},
                           Cleared{"DemoPlayPos", DemoPlayPos}, Cleared{"DemoFrameCount", DemoFrameCount},
                           Cleared{"AuraSwing", AuraSwing}, Cleared{"AuraSwingSpeed", AuraSwingSpeed},
                           Cleared{"AuraSwing2", AuraSwing2}, Cleared{"AuraSwingSpeed2", AuraSwingSpeed2},
                           Cleared{"AuraPhase", AuraPhase}, Cleared{"RaceOrder[0]", RaceOrder[0]},
                           Cleared{"PathCount[3]", PathCount[3]}, Cleared{"TrackPathLength", TrackPathLength},
                           Cleared{"boxRate[1]", ObjectPhases.boxRate[1]},
                           Cleared{"PickupBurstPos", PickupBurstPos[0]},
                           Cleared{"Particles[5].life", Particles[5].life},
                           Cleared{"HomingCollectables[31].life", HomingCollectables[31].life},
                           Cleared{"HomingAttacks[3].timer", HomingAttacks[3].timer},
                           Cleared{"GroundMarkHeads[4][15]", GroundMarkHeads[4][15].inUse},
                           Cleared{"PlayerPad[2]", PlayerPad[2]}, Cleared{"MenuPad", MenuPad}}) {
    EXPECT_EQ(c.value, 0) << c.name;
  }
  EXPECT_EQ(PathList[3], nullptr);
}

// The two cursors wrap in different places: a word draw wraps only the index it reads with, while
// a byte draw wraps the stored cursor itself.
TEST_F(RaceStateTest, RandomDrawsReadTheTablesAtTheirCursors) {
  // Words: little-endian pairs of RandomWords, read modulo 1024.
  struct WordCase {
    s32 cursor, word;
  };
  for (const WordCase& c : {WordCase{0, 0}, WordCase{513, 513}, WordCase{1023, 1023}, WordCase{1024, 0},
                            WordCase{1029, 5}}) {
    RandomWordPtr = c.cursor;
    // The low byte comes first. Cursor 1029 reads word 1029 - 1024 = 5, which is bytes 10 and 11.
    const u16 want = static_cast<u16>(RandomWords[2 * c.word] | RandomWords[2 * c.word + 1] << 8);
    EXPECT_EQ(PeekRandomWord(), want) << c.cursor;
    EXPECT_EQ(RandomWordPtr, c.cursor);
    EXPECT_EQ(NextRandomWord(), want) << c.cursor;
    // From 1023 the stored cursor goes on to 1024 and from 1029 to 1030. It is the frame end that
    // brings it back to 0.
    EXPECT_EQ(RandomWordPtr, c.cursor + 1);
  }
  // Starting at 254, three draws read entries 254, 255 and 0, and the cursor is already 0 after
  // the second.
  RandomByteIndex = 254;
  EXPECT_EQ(NextRandomByte(), RandomBytes[254]);
  EXPECT_EQ(NextRandomByte(), RandomBytes[255]);
  EXPECT_EQ(RandomByteIndex, 0);
  EXPECT_EQ(NextRandomByte(), RandomBytes[0]);
  EXPECT_EQ(RandomByteIndex, 1);
}

}  // namespace
}  // namespace tarvex
