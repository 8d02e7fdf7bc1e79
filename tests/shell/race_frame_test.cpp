// The race frame's steps in their order for each kind of race, the pause
// menu cursor, and the pacing of drawn and skipped frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devices/input.h"
#include "display/display_fixture.h"
#include "display/framework.h"
#include "frontend/menu_vars.h"
#include "net/network.h"
#include "platform/timer.h"
#include "race/ghosts_demos.h"
#include "race/race_state.h"
#include "shell/loops.h"
#include "shell/settings.h"
#include "shell/unbuilt.h"
#include "softrender/presentation.h"

namespace tarvex {
namespace {

DWORD FakeNow = 0;
// Every reading of the clock moves it on by one millisecond.
DWORD TickingClock() { return FakeNow++; }

using Trace = std::vector<std::string>;

// Each frame is presented through a software framework on this machine's
// primary display driver, as in the game.
class RaceFrameTest : public testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    Examine(testing::SoftwareOnlyProfile());
    XQOverrideDisplayMode(320, 240, 16);
    ASSERT_EQ(CreateD3DApp(nullptr), 1);
    unbuilt::Reset();
    unbuilt::SetTrace(&trace);
    FakeNow = 100000;
    SetTimeSource(TickingClock);
    InitOptionDefaults();
    RenderMode = RENDER_SOFT;
    GameMode = 0;
    SubMode = 0;
    Course = 1;
    PlayState = 0;
    ViewCount = 1;
    PlayerCount = 1;
    RacerCount = 5;
    RacePhase = 0;
    RaceCountdown = 0;
    GoTimer = 0;
    EndSequenceFrames = 0;
    FadeState = 0;
    FadeLevel = 0;
    Paused = 0;
    PauseCursor = 0;
    SkipFrames = 0;
    AnimFrame = 0;
    GhostPresent = 0;
    NetGame = 0;
    NetRace = 0;
    IsHost = 0;
    NetSyncMode = 1;
    NetStateBroadcast = 0;
    NetGameFailed = 0;
    PlayerSlot = 0;
    MenuVars[35] = 2;
    MenuPad = 0;
    for (u16& pad : PlayerPad) pad = 0;
  }
  void TearDown() override {
    SetTimeSource(nullptr);
    unbuilt::Reset();
    DisplayTest::TearDown();
  }
  Trace trace;
};

// The calls still made through placeholders, in order. A function that has
// been built no longer appears in the trace: expected entries whose name
// never appears in the trace are left out of the comparison, and the order
// of the rest is compared exactly.
Trace StillTraced(const Trace& expected, const Trace& trace) {
  auto base = [](const std::string& entry) { return entry.substr(0, entry.find('(')); };
  Trace kept;
  for (const std::string& e : expected) {
    const bool seen = std::any_of(trace.begin(), trace.end(),
                                  [&](const std::string& t) { return base(t) == base(e); });
    if (seen) kept.push_back(e);
  }
  return kept;
}

void Append(Trace& t, std::initializer_list<const char*> items) {
  t.insert(t.end(), items.begin(), items.end());
}

// The trace of one simulated, drawn software frame, built from the parts
// that vary between kinds of race.
struct Expect {
  Trace front = {"UpdateCDMusic", "ReadRacePads", "HandleRaceFunctionKeys", "CheckRaceEnd",
                 "UpdateWeather", "UpdateAmbientParticles"};
  Trace racers;   // step 15
  Trace cameras;  // step 19
  int racerCount = 5;
  int views = 1;
  bool collectables = true;

  Trace Build() const {
    Trace t = front;
    t.insert(t.end(), racers.begin(), racers.end());
    for (int i = 0; i < racerCount; ++i) t.push_back("SelectRacerAnimation(" + std::to_string(i) + ")");
    for (int i = 0; i < racerCount; ++i) {
      t.push_back("UpdateRacerEffects(" + std::to_string(i) + "," + (i == 0 ? "1" : "0") + ")");
    }
    for (const char* s : {"UpdateGroundMarks", "UpdateParticles", "UpdateHomingAttacks",
                          "UpdateCourseObjects", "AnimateCourseObjects", "UpdatePlayfieldQuad"}) {
      t.push_back(s);
    }
    if (collectables) {
      t.push_back("UpdateCollectables");
      t.push_back("UpdateMagnetCollectables");
    }
    t.insert(t.end(), cameras.begin(), cameras.end());
    t.push_back("StepGroundEffects");
    for (int v = 0; v < views; ++v) t.push_back("SpawnGroundEffect(" + std::to_string(v) + ")");
    t.push_back("UpdateBlinkTimers(0," + std::to_string(racerCount) + ")");
    Append(t, {"RenderRace", "EndRaceFrame(1)", "AdvanceLapTimers", "UpdateAmbientSounds",
               "UpdateFlightSound", "PXL_RenderRaceFrame", "Flip"});
    return t;
  }
};

Trace RulesFor(int count, bool lap, bool items) {
  Trace t;
  for (int i = 0; i < count; ++i) {
    const std::string r = "(" + std::to_string(i) + ")";
    t.push_back("CheckTrackZone" + r);
    t.push_back("UpdateOffTrackState" + r);
    if (lap) t.push_back("UpdateLapCounter" + r);
    if (items) t.push_back("ApplyItemBox" + r);
  }
  return t;
}

TEST_F(RaceFrameTest, LiveSingleRaceRunsEveryStepInOrder) {
  Expect e;
  e.racers = RulesFor(5, true, true);
  Append(e.racers, {"UpdateRacePositions(5)", "UpdateRacerControl(0,0)", "UpdateComputerRacers",
                    "MoveCharacter(0)", "CycleCameraMode(0,0)"});
  e.cameras = {"UpdateChaseCamera(0,0)"};
  const u32 presents = DDrawPresentCount();
  EXPECT_EQ(RaceFrame(), FrameOutcome::Continue);
  EXPECT_EQ(trace, StillTraced(e.Build(), trace));
  EXPECT_EQ(DDrawPresentCount(), presents + 1);  // flipped to the screen
}

TEST_F(RaceFrameTest, ThreePlayerRaceCollidesEachNewRacerWithTheEarlierOnes) {
  GameMode = 1;
  PlayerCount = ViewCount = RacerCount = 3;
  Expect e;
  e.racerCount = 3;
  e.views = 3;
  e.racers = RulesFor(3, true, true);
  Append(e.racers, {"UpdateRacePositions(3)", "UpdateRacerControl(0,0)", "UpdateRacerControl(1,0)",
                    "CollideRacers(0,1)", "UpdateRacerControl(2,0)", "CollideRacers(2,0)",
                    "CollideRacers(2,1)", "MoveCharacter(0)", "MoveCharacter(1)", "MoveCharacter(2)",
                    "CycleCameraMode(0,0)", "CycleCameraMode(1,0)", "CycleCameraMode(2,0)"});
  e.cameras = {"UpdateChaseCamera(0,0)", "UpdateChaseCamera(1,1)", "UpdateChaseCamera(2,2)"};
  RaceFrame();
  EXPECT_EQ(trace, StillTraced(e.Build(), trace));
}

TEST_F(RaceFrameTest, TimeAttackWithAGhostDrivesAndMovesTheGhost) {
  GameMode = 2;
  RacerCount = 2;
  GhostPresent = 1;
  GameSettings.TrackSparkles = 1;
  Expect e;
  e.racerCount = 2;
  e.collectables = false;
  e.front.push_back("SpawnTrackSparkles");
  e.racers = RulesFor(2, true, false);
  Append(e.racers, {"UpdateRacerControl(0,0)", "UpdateRacerControl(1,0)", "MoveCharacter(0)",
                    "MoveCharacter(1)", "CycleCameraMode(0,0)"});
  e.cameras = {"UpdateChaseCamera(0,0)"};
  RaceFrame();
  EXPECT_EQ(trace, StillTraced(e.Build(), trace));
}

TEST_F(RaceFrameTest, DemoPlaybackUsesTracksideCamerasAndNoCameraKeys) {
  PlayState = 1;
  DemoStride = 100;
  DemoPlayPos = 0;
  Expect e;
  e.racers = RulesFor(5, true, true);
  Append(e.racers, {"UpdateRacePositions(5)", "UpdateRacerControl(0,0)", "UpdateComputerRacers",
                    "MoveCharacter(0)"});
  e.cameras = {"UpdateTracksideCamera(0,0,0)"};
  RaceFrame();
  EXPECT_EQ(trace, StillTraced(e.Build(), trace));
}

TEST_F(RaceFrameTest, RacerStateClientOnlyAnimatesWhatTheHostSends) {
  NetGame = 1;
  NetRace = 1;
  GameMode = 1;
  NetSyncMode = 3;
  NetStateBroadcast = 1;
  PlayerCount = RacerCount = 2;
  PlayerSlot = 1;
  RaceFrame();
  for (const std::string& entry : trace) {
    EXPECT_EQ(entry.find("UpdateRacerControl"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("MoveCharacter"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("CheckTrackZone"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("SelectRacerAnimation"), std::string::npos) << entry;
  }
  EXPECT_EQ(trace.front(), "NetSendPadAndPoll");
  EXPECT_NE(std::find(trace.begin(), trace.end(), "UpdateChaseCamera(1,1)"), trace.end());
  EXPECT_NE(std::find(trace.begin(), trace.end(), "SpawnGroundEffect(1)"), trace.end());
  EXPECT_EQ(trace.back(), "NetBroadcastRaceState");
}

TEST_F(RaceFrameTest, LockStepHostResendsItsPadFrameTwiceAndWaitsForAcks) {
  NetGame = 1;
  NetRace = 1;
  GameMode = 1;
  IsHost = 1;
  PlayerCount = RacerCount = 2;
  RaceFrame();
  EXPECT_EQ(trace.front(), "NetExchangePads");
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "NetSendToAll(0,16)"), 2);
  EXPECT_EQ(trace.back(), "HostWaitAcks");
  EXPECT_EQ(std::find(trace.begin(), trace.end(), "ReadRacePads"), trace.end());

  trace.clear();
  MenuVars[35] = 3;  // no re-send over a modem link
  RaceFrame();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "NetSendToAll(0,16)"), 0);
}

TEST_F(RaceFrameTest, PausedFrameDrawsAndPresentsButSimulatesNothing) {
  Paused = 1;
  RaceCountdown = 59;  // the countdown sounds stay quiet while paused
  const Trace expected = {"UpdateCDMusic", "ReadRacePads", "HandleRaceFunctionKeys", "RenderRace",
                          "PXL_RenderRaceFrame", "Flip"};
  const s32 frames = FrameCount;
  EXPECT_EQ(RaceFrame(), FrameOutcome::Continue);
  EXPECT_EQ(trace, StillTraced(expected, trace));
  EXPECT_EQ(FrameCount, frames + 1);
}

TEST_F(RaceFrameTest, PauseMenuChoicesLeaveTheFrameOnceTheFadeEnds) {
  Paused = 1;
  FadeLevel = -256;
  struct Case {
    s32 cursor, gameMode, emerald;
    FrameOutcome outcome;
  };
  for (const Case& c : {Case{1, 0, 0, FrameOutcome::RaceSetUp}, Case{2, 1, 0, FrameOutcome::MultiplayerKind},
                        Case{2, 4, 1, FrameOutcome::RivalTally}, Case{2, 4, 0, FrameOutcome::MenusEntry},
                        Case{2, 0, 0, FrameOutcome::MenusEntry}}) {
    PauseCursor = c.cursor;
    GameMode = c.gameMode;
    EmeraldTaken = c.emerald;
    EXPECT_EQ(RaceFrame(), c.outcome) << c.cursor << " " << c.gameMode;
  }
}

TEST_F(RaceFrameTest, SkippedFrameIsSimulatedButNeitherDrawnNorPresented) {
  SkipFrames = 1;
  AnimFrame = 1;
  RaceFrame();
  EXPECT_EQ(SkipRender, 1);
  const u32 presents = DDrawPresentCount();
  for (const char* absent : {"RenderRace", "PXL_RenderRaceFrame", "UpdateBlinkTimers(0,5)"}) {
    EXPECT_EQ(std::find(trace.begin(), trace.end(), absent), trace.end()) << absent;
  }
  EXPECT_EQ(AnimFrame, 2);  // the frame end ran
  EXPECT_EQ(DDrawPresentCount(), presents);
}

TEST_F(RaceFrameTest, Direct3DFrameShowsTheBackBuffer) {
  RenderMode = RENDER_D3D;
  RaceFrame();
  // The frame ends with the end of the simulated frame: nothing is drawn
  // after it.
  const Trace tail = StillTraced({"RenderRace", "EndRaceFrame(1)", "AdvanceLapTimers",
                                  "UpdateAmbientSounds", "UpdateFlightSound"},
                                 trace);
  ASSERT_GE(trace.size(), tail.size());
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), trace.end() - static_cast<long>(tail.size())));
  EXPECT_EQ(std::find(trace.begin(), trace.end(), "Flip"), trace.end());
  EXPECT_EQ(std::find(trace.begin(), trace.end(), "PXL_RenderRaceFrame"), trace.end());
}

TEST_F(RaceFrameTest, FailedFlipEndsTheFrameLoop) {
  InjectFailure(DDrawCall::Flip, DDERR_SURFACEBUSY, 1);
  EXPECT_EQ(RaceFrame(), FrameOutcome::Failed);
  EXPECT_EQ(DXResult, DDERR_SURFACEBUSY);
}

TEST_F(RaceFrameTest, DemoPlayedToItsEndFadesOutAndReturnsToTheLogos) {
  PlayState = 1;
  DemoStride = 100;
  DemoPlayPos = 100;
  SavedDifficulty = 2;
  GameSettings.Difficulty = 0;
  EXPECT_EQ(RaceFrame(), FrameOutcome::Continue);
  EXPECT_EQ(FadeState, 2);
  EXPECT_EQ(FadeStep, 12);
  EXPECT_EQ(PauseCursor, -1);
  FadeLevel = -256;  // the fade-out has ended
  EXPECT_EQ(RaceFrame(), FrameOutcome::OuterLoop);
  EXPECT_EQ(GameSettings.Difficulty, 2);
}

TEST_F(RaceFrameTest, FailedNetworkClientGoesBackToTheLobby) {
  NetGame = 1;
  NetGameFailed = 1;
  ConnectionLost = 0;
  EXPECT_EQ(RaceFrame(), FrameOutcome::NetworkLobby);
  EXPECT_EQ(ConnectionLost, 1);
  EXPECT_EQ(NetGame, 0u);
}

TEST_F(RaceFrameTest, CountdownSoundsPlayOnTheirFrames) {
  struct Case {
    s32 countdown, go;
    const char* sound;
  };
  // The end of the simulated frame counts the countdown down before the
  // sounds are chosen: 60 becomes 59, 30 becomes 29, and 1 becomes 0 with
  // GoTimer 60.
  for (const Case& c : {Case{60, 0, "PlaySoundEffect(53,0,0,0)"}, Case{30, 0, "PlaySoundEffect(54,0,0,0)"},
                        Case{1, 0, "PlaySoundEffect(55,0,0,0)"}}) {
    trace.clear();
    RaceCountdown = c.countdown;
    GoTimer = c.go;
    RaceFrame();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), c.sound), 1) << c.sound;
  }
}

TEST_F(RaceFrameTest, DrawnFramesNeverRunAboveThirtyAFrameSecond) {
  DWORD previous = FakeNow;
  for (int i = 0; i < 20; ++i) {
    RaceFrame();
    // The wait ends once 1000 / (elapsed + 1) is 30 or less: 32 ms at least.
    EXPECT_GE(FakeNow - previous, 32u);
    EXPECT_LE(MeasuredFPS, 30);
    previous = FakeNow;
  }
}

TEST_F(RaceFrameTest, FrameSkipDrawsEveryOtherFrameAndPacesEachPairToFifteen) {
  SkipFrames = 1;
  int presented = 0;
  DWORD pairStart = FakeNow;
  for (int frame = 0; frame < 20; ++frame) {
    trace.clear();
    RaceFrame();
    presented += static_cast<int>(std::count(trace.begin(), trace.end(), "PXL_RenderRaceFrame"));
    if (frame % 2 == 1) {
      // A drawn frame and the skipped one after it take 1000 / 15 ms.
      EXPECT_GE(FakeNow - pairStart, 62u);
      pairStart = FakeNow;
    }
  }
  EXPECT_EQ(presented, 10);
}

TEST_F(RaceFrameTest, PauseCursorSkipsRestartInTheRivalRace) {
  struct Case {
    s32 gameMode, start;
    u16 pad;
    s32 after;
  };
  for (const Case& c : {Case{0, 0, PAD_DOWN, 1}, Case{0, 2, PAD_UP, 1}, Case{4, 0, PAD_DOWN, 2},
                        Case{4, 2, PAD_UP, 0}, Case{0, 2, PAD_DOWN, 2}, Case{0, 1, PAD_UP | PAD_DOWN, 1}}) {
    GameMode = c.gameMode;
    PauseCursor = c.start;
    PauseMoveLatch = 0;
    PauseMenuLocked = 0;
    PauseConfirmLatch = 0;
    MenuPad = c.pad;
    EXPECT_EQ(UpdatePauseMenuCursor(), 0);
    EXPECT_EQ(PauseCursor, c.after) << c.gameMode << " " << c.start << " " << c.pad;
  }
  // A held direction moves once; start answers the entry + 1 once released.
  GameMode = 0;
  PauseCursor = 0;
  PauseMoveLatch = 0;
  MenuPad = PAD_DOWN;
  UpdatePauseMenuCursor();
  UpdatePauseMenuCursor();
  EXPECT_EQ(PauseCursor, 1);
  MenuPad = PAD_START;
  PauseConfirmLatch = 1;
  EXPECT_EQ(UpdatePauseMenuCursor(), 0);
  MenuPad = 0;
  UpdatePauseMenuCursor();
  MenuPad = PAD_START;
  EXPECT_EQ(UpdatePauseMenuCursor(), 2);
  PauseMenuLocked = 1;
  EXPECT_EQ(UpdatePauseMenuCursor(), 0);
}

}  // namespace
}  // namespace tarvex
