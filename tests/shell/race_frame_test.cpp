// The race frame's steps in their order for each kind of race, the pause
// menu cursor, and the pacing of drawn and skipped frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "devices/input.h"
#include "display/display_fixture.h"
#include "display/framework.h"
#include "frontend/menu_vars.h"
#include "net/network.h"
#include "platform/timer.h"
#include "race/cameras/cameras.h"
#include "race/ghosts_demos.h"
#include "race/race_state.h"
#include "shell/loop_steps.h"
#include "shell/loops.h"
#include "base/settings.h"
#include "shell/race_drawing.h"

namespace tarvex {
namespace {

// The clock's present value in milliseconds. Only a reading through the time source moves it on; a
// test that looks at this variable directly does not, so differences taken from it show how long
// the frame itself waited.
DWORD RaceFrameFakeNow = 0;
// Every reading of the clock moves it on by one millisecond.
DWORD RaceFrameTickingClock() { return RaceFrameFakeNow++; }

using Trace = std::vector<std::string>;

// The calls of the frame being run, as "Name" or "Name(a,b)".
Trace* RaceFrameRecording = nullptr;

// Adds one entry to the trace of the running test. RaceFrameRecording must point at a trace, which
// holds only between SetUp and TearDown. With no arguments the entry is the bare name;
// "UpdateChaseCamera" with {1, 1} becomes "UpdateChaseCamera(1,1)", without spaces, and the
// expected strings must match that form exactly.
void RaceFrameNote(const char* name, std::initializer_list<long> args = {}) {
  std::string entry = name;
  if (args.size() > 0) {
    entry += '(';
    for (const long* a = args.begin(); a != args.end(); ++a) {
      if (a != args.begin()) entry += ',';
      entry += std::to_string(*a);
    }
    entry += ')';
  }
  RaceFrameRecording->push_back(entry);
}

// Pointer subtraction counts elements and not bytes, so &Players[2] gives 2. The pointer must lie
// in the Players table; the overload below has the same rule for ViewCameras.
long Index(const Racer* racer) { return racer - Players; }
long Index(const ViewCamera* view) { return view - ViewCameras; }

// A table whose every entry records its call. The steps are not run: the
// order is the frame's, and each step has tests of its own. The message
// peek, the flip and the pacing still run the game's own functions, so
// frames are presented through the framework (and a flip can fail) and
// paced on the clock. An entry left out here is null and fails the test.
RaceFrameSteps RecordingSteps() {
  RaceFrameSteps s{};
  // None of these lambdas captures anything, so they reach the test's trace through the global
  // RaceFrameRecording. The window is recorded only as given or not given, because a handle's
  // value would differ between runs; "PeekMessageA(0,1)" is a call with no window and a remove
  // flag of 1.
  s.PeekMessageA = [](MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT remove) {
    RaceFrameNote("PeekMessageA", {hwnd != nullptr, static_cast<long>(remove)});
    return GameRaceFrameSteps.PeekMessageA(msg, hwnd, filterMin, filterMax, remove);
  };
  s.NetExchangePads = [] { RaceFrameNote("NetExchangePads"); };
  s.NetSendPadAndPoll = [] { RaceFrameNote("NetSendPadAndPoll"); };
  s.StepScreenFade = [] { RaceFrameNote("StepScreenFade"); };
  s.UpdateCDMusic = [] { RaceFrameNote("UpdateCDMusic"); };
  s.ReadRacePads = [] { RaceFrameNote("ReadRacePads"); };
  s.HandleRaceFunctionKeys = [] { RaceFrameNote("HandleRaceFunctionKeys"); };
  // Zero is S_OK, so the frame sees a session that closed without error.
  s.CloseSession = []() -> HRESULT {
    RaceFrameNote("CloseSession");
    return 0;
  };
  s.DestroyThread = []() -> s32 {
    RaceFrameNote("DestroyThread");
    return 1;
  };
  s.StopCD = [] { RaceFrameNote("StopCD"); };
  s.StopLoopedSFX = [] { RaceFrameNote("StopLoopedSFX"); };
  s.ResetView = [] { RaceFrameNote("ResetView"); };
  s.InitOptionStuff = [] { RaceFrameNote("InitOptionStuff"); };
  s.SetSFXVolume = [] { RaceFrameNote("SetSFXVolume"); };
  s.PlaySoundEffect = [](s32 id, s32 direction, s32 attenuation, s32 pitch) {
    RaceFrameNote("PlaySoundEffect", {id, direction, attenuation, pitch});
  };
  s.CheckRaceEnd = [] { RaceFrameNote("CheckRaceEnd"); };
  s.UpdateWeather = [] { RaceFrameNote("UpdateWeather"); };
  s.UpdateAmbientParticles = [] { RaceFrameNote("UpdateAmbientParticles"); };
  s.SpawnTrackSparkles = [] { RaceFrameNote("SpawnTrackSparkles"); };
  // The payload is dropped and only the sender and the size are kept, so a resent pad frame of 16
  // bytes from player id 0 reads "NetSendToAll(0,16)". Both values are unsigned and need the
  // casts, since a braced list of long refuses a narrowing conversion.
  s.NetSendToAll = [](u32 from, const void*, u32 size) -> HRESULT {
    RaceFrameNote("NetSendToAll", {static_cast<long>(from), static_cast<long>(size)});
    return 0;
  };
  s.CheckTrackZone = [](Racer* r) { RaceFrameNote("CheckTrackZone", {Index(r)}); };
  s.UpdateOffTrackState = [](Racer* r) { RaceFrameNote("UpdateOffTrackState", {Index(r)}); };
  s.UpdateLapCounter = [](Racer* r) { RaceFrameNote("UpdateLapCounter", {Index(r)}); };
  s.ApplyItemBox = [](Racer* r) { RaceFrameNote("ApplyItemBox", {Index(r)}); };
  s.UpdateRacePositions = [](s32 count) { RaceFrameNote("UpdateRacePositions", {count}); };
  // The pad word is part of the entry. SetUp clears all pads, which is why the expected strings
  // end in ",0".
  s.UpdateRacerControl = [](Racer* r, u16 pad) { RaceFrameNote("UpdateRacerControl", {Index(r), pad}); };
  s.CollideRacers = [](s32 a, s32 b) { RaceFrameNote("CollideRacers", {a, b}); };
  s.UpdateComputerRival = [] { RaceFrameNote("UpdateComputerRival"); };
  s.UpdateComputerRacers = [] { RaceFrameNote("UpdateComputerRacers"); };
  s.MoveCharacter = [](Racer* r) { RaceFrameNote("MoveCharacter", {Index(r)}); };
  s.CycleCameraMode = [](ViewCamera* v, u16 pad) { RaceFrameNote("CycleCameraMode", {Index(v), pad}); };
  s.SelectRacerAnimation = [](Racer* r) { RaceFrameNote("SelectRacerAnimation", {Index(r)}); };
  s.UpdateRacerEffects = [](Racer* r, s32 first) { RaceFrameNote("UpdateRacerEffects", {Index(r), first}); };
  s.UpdateGroundMarks = [] { RaceFrameNote("UpdateGroundMarks"); };
  s.UpdateParticles = [] { RaceFrameNote("UpdateParticles"); };
  s.UpdateHomingAttacks = [] { RaceFrameNote("UpdateHomingAttacks"); };
  s.UpdateCourseObjects = [] { RaceFrameNote("UpdateCourseObjects"); };
  s.AnimateCourseObjects = [] { RaceFrameNote("AnimateCourseObjects"); };
  s.UpdatePlayfieldQuad = [] { RaceFrameNote("UpdatePlayfieldQuad"); };
  s.UpdateCollectables = [] { RaceFrameNote("UpdateCollectables"); };
  s.UpdateMagnetCollectables = [] { RaceFrameNote("UpdateMagnetCollectables"); };
  // The camera record is left out of the entry; what is checked is which racer is paired with
  // which view.
  s.UpdateChaseCamera = [](Racer* r, ViewCamera* v, CameraRecord*) {
    RaceFrameNote("UpdateChaseCamera", {Index(r), Index(v)});
  };
  s.UpdateTracksideCamera = [](Racer* r, ViewCamera* v, CameraRecord*, s32 view) {
    RaceFrameNote("UpdateTracksideCamera", {Index(r), Index(v), view});
  };
  s.StepGroundEffects = [] { RaceFrameNote("StepGroundEffects"); };
  s.SpawnGroundEffect = [](s32 view) { RaceFrameNote("SpawnGroundEffect", {view}); };
  // The first number is 0 when the call is given the start of the Players table and 1 for any
  // other pointer, so a wrong table shows up as a mismatch in the trace.
  s.UpdateBlinkTimers = [](Racer* racers, s32 count) {
    RaceFrameNote("UpdateBlinkTimers", {racers == Players ? 0L : 1L, count});
  };
  s.RenderRace = [] { RaceFrameNote("RenderRace"); };
  s.EndRaceFrame = [](s32 simulate) { RaceFrameNote("EndRaceFrame", {simulate}); };
  // The result 1 stands for a frame that was drawn. The test with the back buffer that will not
  // lock puts in a version that answers 0.
  s.PXL_RenderRaceFrame = [] {
    RaceFrameNote("PXL_RenderRaceFrame");
    return s32{1};
  };
  // The entry is made before the real flip runs, so a flip that fails still leaves "Flip" in the
  // trace, followed by whatever the frame does about the failure.
  s.FlipFrontBuffer = [] {
    RaceFrameNote("Flip");
    return GameRaceFrameSteps.FlipFrontBuffer();
  };
  s.D3DAppShowBackBuffer = []() -> s32 {
    RaceFrameNote("D3DAppShowBackBuffer");
    return 1;
  };
  s.DestroyWindow = [](HWND hwnd) {
    RaceFrameNote("DestroyWindow");
    return GameRaceFrameSteps.DestroyWindow(hwnd);
  };
  s.HostWaitAcks = [] { RaceFrameNote("HostWaitAcks"); };
  s.NetBroadcastRaceState = [] { RaceFrameNote("NetBroadcastRaceState"); };
  // The flag is recorded as 0 for a drawn frame and 1 for a skipped one. The real pacing then
  // waits on the ticking clock, which moves on with each reading, so the wait can end without real
  // time passing.
  s.PaceFrame = [](bool skipped) {
    RaceFrameNote("PaceFrame", {skipped});
    GameRaceFrameSteps.PaceFrame(skipped);
  };
  return s;
}

// Each frame is presented through a software framework on this machine's
// primary display driver, as in the game.
class RaceFrameTest : public testing::DisplayTest {
 protected:
  // Sets the starting state that each test alters: a live single race in software mode with one
  // player, one view and five racers, not paused, fading or networked. The race state is global
  // and outlives a test, so a new test that depends on another global should set it here or in its
  // own body.
  void SetUp() override {
    DisplayTest::SetUp();
    Examine(testing::SoftwareOnlyProfile());
    XQOverrideDisplayMode(320, 240, 16);
    // A fatal failure here keeps the test body from running without a framework; TearDown still
    // runs.
    ASSERT_EQ(CreateD3DApp(nullptr), 1);
    RaceFrameRecording = &trace;
    RaceSteps = RecordingSteps();
    RaceFrameFakeNow = 100000;
    SetTimeSource(RaceFrameTickingClock);
    // The defaults are loaded before the assignments below, so where both touch a value the one
    // written here wins.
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
    // Mode 1 is the lock-step exchange of pads that the host test relies on. The racer-state
    // client test changes it to 3.
    NetSyncMode = 1;
    NetStateBroadcast = 0;
    NetGameFailed = 0;
    PlayerSlot = 0;
    LocalPlayerId = 0;  // the host's own id, which its pad frames are sent from
    // With 2 here the lock-step host resends its pad frame; the host test changes the entry to 3
    // to see the resends stop.
    MenuVars[35] = 2;
    MenuPad = 0;
    for (u16& pad : PlayerPad) pad = 0;
  }
  // The game's own steps go back in before the recording pointer is cleared, so no recording step
  // is left installed that would write through a null pointer. The trace is a member of the
  // fixture and dies with it, so the pointer must not outlive the test.
  void TearDown() override {
    RaceSteps = GameRaceFrameSteps;
    RaceFrameRecording = nullptr;
    SetTimeSource(nullptr);
    DisplayTest::TearDown();
  }
  Trace trace;
};

void Append(Trace& t, std::initializer_list<const char*> items) {
  t.insert(t.end(), items.begin(), items.end());
}

// The trace of one simulated, drawn software frame, built from the parts
// that vary between kinds of race.
struct Expect {
  Trace front = {"PeekMessageA(0,1)", "UpdateCDMusic", "ReadRacePads", "HandleRaceFunctionKeys",
                 "CheckRaceEnd", "UpdateWeather", "UpdateAmbientParticles"};
  Trace resend;   // the lock-step host's re-send, before and after the racers
  Trace racers;   // rules, control, computer racers, movement, camera keys
  Trace cameras;
  // The views that get a ground effect, in order. The racer-state client replaces the list with
  // its own slot, {1}.
  std::vector<int> spawnViews = {0};
  Trace end;      // after the present, before the pacing
  int racerCount = 5;
  // False for the racer-state client, whose frame has no SelectRacerAnimation calls though the
  // racer effects still run.
  bool animated = true;
  // False for the time attack, which updates neither kind of collectable.
  bool collectables = true;

  // Joins the parts in the frame's order. Tests compare the whole vector, so a missing, extra or
  // swapped call fails. The live single race comes to 59 entries: 7 in front, 25 for the racers, 5
  // animations, 5 effects, 6 world steps, 2 for collectables, 1 camera, 3 for ground effects and
  // blinking, 4 to draw and flip, and 1 for pacing.
  Trace Build() const {
    Trace t = front;
    t.insert(t.end(), resend.begin(), resend.end());
    t.insert(t.end(), racers.begin(), racers.end());
    if (animated) {
      for (int i = 0; i < racerCount; ++i) {
        t.push_back("SelectRacerAnimation(" + std::to_string(i) + ")");
      }
    }
    for (int i = 0; i < racerCount; ++i) {
      // The second argument is 1 for racer 0 and 0 for the others, marking the first call of the
      // pass.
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
    // The second resend falls after all movement and world updates and before the cameras; the
    // first came ahead of the racers' rules. For any other kind of race the list is empty and both
    // inserts add nothing.
    t.insert(t.end(), resend.begin(), resend.end());
    t.insert(t.end(), cameras.begin(), cameras.end());
    t.push_back("StepGroundEffects");
    for (int v : spawnViews) t.push_back("SpawnGroundEffect(" + std::to_string(v) + ")");
    t.push_back("UpdateBlinkTimers(0," + std::to_string(racerCount) + ")");
    Append(t, {"RenderRace", "EndRaceFrame(1)", "PXL_RenderRaceFrame", "Flip"});
    t.insert(t.end(), end.begin(), end.end());
    t.push_back("PaceFrame(0)");
    return t;
  }
};

// All the rules for one racer come before those of the next. RulesFor(2, true, false) gives six
// entries: zone, off-track state and lap counter for racer 0, then the same three for racer 1.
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

// Matches a whole entry with its arguments, so "SpawnGroundEffect" alone would not find
// "SpawnGroundEffect(1)".
bool RaceFrameHas(const Trace& trace, const std::string& entry) {
  return std::find(trace.begin(), trace.end(), entry) != trace.end();
}

TEST_F(RaceFrameTest, LiveSingleRaceRunsEveryStepInOrder) {
  Expect e;
  e.racers = RulesFor(5, true, true);
  // Only racer 0 is controlled and moved by its own calls. The four others appear in the rules and
  // effects, but their driving is the single UpdateComputerRacers entry.
  Append(e.racers, {"UpdateRacePositions(5)", "UpdateRacerControl(0,0)", "UpdateComputerRacers",
                    "MoveCharacter(0)", "CycleCameraMode(0,0)"});
  e.cameras = {"UpdateChaseCamera(0,0)"};
  // The present counter is read before the frame and compared as a difference, so presents made
  // earlier do not matter.
  const u32 presents = DDrawPresentCount();
  EXPECT_EQ(RaceFrame(), FrameOutcome::Continue);
  EXPECT_EQ(trace, e.Build());
  EXPECT_EQ(DDrawPresentCount(), presents + 1);  // flipped to the screen
}

TEST_F(RaceFrameTest, ThreePlayerRaceCollidesEachNewRacerWithTheEarlierOnes) {
  GameMode = 1;
  // With as many players as racers there is no computer step. Each of the three pairs collides
  // once, as soon as its later racer has been controlled. The argument order differs, (0,1) but
  // (2,0) and (2,1), and the expected strings keep that difference.
  PlayerCount = ViewCount = RacerCount = 3;
  Expect e;
  e.racerCount = 3;
  e.spawnViews = {0, 1, 2};
  e.racers = RulesFor(3, true, true);
  Append(e.racers, {"UpdateRacePositions(3)", "UpdateRacerControl(0,0)", "UpdateRacerControl(1,0)",
                    "CollideRacers(0,1)", "UpdateRacerControl(2,0)", "CollideRacers(2,0)",
                    "CollideRacers(2,1)", "MoveCharacter(0)", "MoveCharacter(1)", "MoveCharacter(2)",
                    "CycleCameraMode(0,0)", "CycleCameraMode(1,0)", "CycleCameraMode(2,0)"});
  e.cameras = {"UpdateChaseCamera(0,0)", "UpdateChaseCamera(1,1)", "UpdateChaseCamera(2,2)"};
  RaceFrame();
  EXPECT_EQ(trace, e.Build());
}

TEST_F(RaceFrameTest, TimeAttackWithAGhostDrivesAndMovesTheGhost) {
  // The ghost is racer 1: it is controlled and moved like the player but has no camera keys and no
  // camera. This mode also has no position ranking, item boxes or collisions, and the sparkle
  // setting adds one step after the ambient particles.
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
  EXPECT_EQ(trace, e.Build());
}

TEST_F(RaceFrameTest, DemoPlaybackUsesTracksideCamerasAndNoCameraKeys) {
  PlayState = 1;
  DemoStride = 100;
  // A position below the stride keeps the demo playing. At 100, equal to the stride, it would
  // count as played out, as the test of the demo's end shows.
  DemoPlayPos = 0;
  Expect e;
  e.racers = RulesFor(5, true, true);
  Append(e.racers, {"UpdateRacePositions(5)", "UpdateRacerControl(0,0)", "UpdateComputerRacers",
                    "MoveCharacter(0)"});
  e.cameras = {"UpdateTracksideCamera(0,0,0)"};
  RaceFrame();
  EXPECT_EQ(trace, e.Build());
}

TEST_F(RaceFrameTest, RacerStateClientOnlyAnimatesWhatTheHostSends) {
  NetGame = 1;
  NetRace = 1;
  GameMode = 1;
  NetSyncMode = 3;
  NetStateBroadcast = 1;
  PlayerCount = RacerCount = 2;
  // The local player is in slot 1, so the camera and ground effect use racer 1 and view 1 even
  // though ViewCount is 1.
  PlayerSlot = 1;
  RaceFrame();
  // These search for the bare name inside each entry, so a call for any racer with any arguments
  // is caught.
  for (const std::string& entry : trace) {
    EXPECT_EQ(entry.find("UpdateRacerControl"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("MoveCharacter"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("CheckTrackZone"), std::string::npos) << entry;
    EXPECT_EQ(entry.find("SelectRacerAnimation"), std::string::npos) << entry;
  }
  // Guards the indexing below: trace[1] and trace[size - 2] need at least two entries, and size -
  // 2 would wrap round on a shorter trace.
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace[1], "NetSendPadAndPoll");
  EXPECT_TRUE(RaceFrameHas(trace, "UpdateChaseCamera(1,1)"));
  EXPECT_TRUE(RaceFrameHas(trace, "SpawnGroundEffect(1)"));
  EXPECT_EQ(trace[trace.size() - 2], "NetBroadcastRaceState");

  // The whole frame: no pads read locally, only the camera keys, the effects
  // and the local player's camera and ground effect.
  Expect e;
  e.front = {"PeekMessageA(0,1)", "NetSendPadAndPoll", "UpdateCDMusic", "HandleRaceFunctionKeys",
             "CheckRaceEnd", "UpdateWeather", "UpdateAmbientParticles"};
  e.racerCount = 2;
  e.animated = false;
  e.racers = {"CycleCameraMode(0,0)", "CycleCameraMode(1,0)"};
  e.cameras = {"UpdateChaseCamera(1,1)"};
  e.spawnViews = {1};
  e.end = {"NetBroadcastRaceState"};
  EXPECT_EQ(trace, e.Build());
}

TEST_F(RaceFrameTest, LockStepHostResendsItsPadFrameTwiceAndWaitsForAcks) {
  NetGame = 1;
  NetRace = 1;
  GameMode = 1;
  IsHost = 1;
  PlayerCount = RacerCount = 2;
  RaceFrame();
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace[1], "NetExchangePads");
  // The sender 0 is LocalPlayerId from SetUp. The count shows that there are two resends; the
  // comparison with Build further down shows where they fall.
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "NetSendToAll(0,16)"), 2);
  EXPECT_EQ(trace[trace.size() - 2], "HostWaitAcks");
  EXPECT_FALSE(RaceFrameHas(trace, "ReadRacePads"));

  Expect e;
  e.front = {"PeekMessageA(0,1)", "NetExchangePads", "UpdateCDMusic", "HandleRaceFunctionKeys",
             "CheckRaceEnd", "UpdateWeather", "UpdateAmbientParticles"};
  e.resend = {"NetSendToAll(0,16)"};
  e.racerCount = 2;
  e.racers = RulesFor(2, true, true);
  Append(e.racers, {"UpdateRacePositions(2)", "UpdateRacerControl(0,0)", "UpdateRacerControl(1,0)",
                    "CollideRacers(0,1)", "MoveCharacter(0)", "MoveCharacter(1)",
                    "CycleCameraMode(0,0)", "CycleCameraMode(1,0)"});
  e.cameras = {"UpdateChaseCamera(0,0)"};
  e.end = {"HostWaitAcks"};
  EXPECT_EQ(trace, e.Build());

  // The steps only append, so without this the two resends of the first frame would still be
  // counted.
  trace.clear();
  MenuVars[35] = 3;  // no re-send over a modem link
  RaceFrame();
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "NetSendToAll(0,16)"), 0);
}

TEST_F(RaceFrameTest, PausedFrameDrawsAndPresentsButSimulatesNothing) {
  Paused = 1;
  // 59 is the value at which the countdown test hears sound 53, so a paused frame that still
  // played it would add an entry here.
  RaceCountdown = 59;  // the countdown sounds stay quiet while paused
  const Trace expected = {"PeekMessageA(0,1)", "UpdateCDMusic", "ReadRacePads",
                          "HandleRaceFunctionKeys", "RenderRace", "PXL_RenderRaceFrame",
                          "Flip", "PaceFrame(0)"};
  // The frame counter goes up by one even though nothing is simulated.
  const s32 frames = FrameCount;
  EXPECT_EQ(RaceFrame(), FrameOutcome::Continue);
  EXPECT_EQ(trace, expected);
  EXPECT_EQ(FrameCount, frames + 1);
}

TEST_F(RaceFrameTest, PauseMenuChoicesLeaveTheFrameOnceTheFadeEnds) {
  Paused = 1;
  // At -256 the fade-out is complete, so each choice leaves on the first frame instead of waiting.
  FadeLevel = -256;
  struct Case {
    s32 cursor, gameMode, emerald;
    FrameOutcome outcome;
  };
  // Entry 1 restarts in the race set-up. Entry 2 quits, and where to depends on the mode: mode 1
  // goes to the choice of multiplayer kind, mode 4 to the rival tally if the emerald was taken and
  // otherwise to the menus, and mode 0 to the menus.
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
  // With frame skipping on, an odd animation frame is the one left undrawn.
  AnimFrame = 1;
  RaceFrame();
  EXPECT_EQ(SkipRender, 1);
  const u32 presents = DDrawPresentCount();
  for (const char* absent :
       {"RenderRace", "PXL_RenderRaceFrame", "UpdateBlinkTimers(0,5)", "Flip"}) {
    EXPECT_FALSE(RaceFrameHas(trace, absent)) << absent;
  }
  // The frame still ends as a simulated one, so the race advances at the same rate whether or not
  // it is drawn.
  EXPECT_TRUE(RaceFrameHas(trace, "EndRaceFrame(1)"));
  EXPECT_EQ(trace.back(), "PaceFrame(1)");  // paced as a skipped frame
  EXPECT_EQ(DDrawPresentCount(), presents);
}

TEST_F(RaceFrameTest, Direct3DFrameShowsTheBackBuffer) {
  RenderMode = RENDER_D3D;
  RaceFrame();
  ASSERT_GE(trace.size(), 3u);
  // Compares the tail as a sequence, which fixes that the back buffer is shown after the frame's
  // end step and before the pacing.
  EXPECT_EQ(Trace(trace.end() - 3, trace.end()),
            (Trace{"EndRaceFrame(1)", "D3DAppShowBackBuffer", "PaceFrame(0)"}));
  EXPECT_FALSE(RaceFrameHas(trace, "Flip"));
  EXPECT_FALSE(RaceFrameHas(trace, "PXL_RenderRaceFrame"));
}

TEST_F(RaceFrameTest, FailedFlipEndsTheFrameLoop) {
  // The recording step calls the real flip, so the DirectDraw error injected here reaches the
  // frame, which keeps the code in DXResult and answers Failed.
  InjectFailure(DDrawCall::Flip, DDERR_SURFACEBUSY, 1);
  EXPECT_EQ(RaceFrame(), FrameOutcome::Failed);
  EXPECT_EQ(DXResult, DDERR_SURFACEBUSY);
  // The window is destroyed and the frame ends there, unpaced.
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(Trace(trace.end() - 2, trace.end()), (Trace{"Flip", "DestroyWindow"}));
}

TEST_F(RaceFrameTest, ABackBufferThatWouldNotLockIsStillFlippedAndTheRaceGoesOn) {
  // The presenter drew nothing (its lock failed); the flip shows the last
  // frame drawn and the frame ends as a drawn one, the window kept.
  RaceSteps.PXL_RenderRaceFrame = [] {
    RaceFrameNote("PXL_RenderRaceFrame");
    // Zero reports that nothing was drawn, where the usual recording step answers 1.
    return s32{0};
  };
  const u32 presents = DDrawPresentCount();
  // Racing and paused frames are both tried, since the paused one leaves out the simulation but
  // must treat the failed draw in the same way. Each flips once, hence two more presents at the
  // end.
  for (const s32 paused : {0, 1}) {
    SCOPED_TRACE(paused ? "paused" : "racing");
    trace.clear();
    Paused = paused;
    EXPECT_EQ(RaceFrame(), FrameOutcome::Continue);
    ASSERT_GE(trace.size(), 3u);
    EXPECT_EQ(Trace(trace.end() - 3, trace.end()), (Trace{"PXL_RenderRaceFrame", "Flip", "PaceFrame(0)"}));
    EXPECT_FALSE(RaceFrameHas(trace, "DestroyWindow"));
  }
  EXPECT_EQ(DDrawPresentCount(), presents + 2);
}

TEST_F(RaceFrameTest, DemoPlayedToItsEndFadesOutAndReturnsToTheLogos) {
  PlayState = 1;
  DemoStride = 100;
  // The position has reached the stride, so the first frame only starts the fade-out and goes on.
  // It also sets the pause cursor to -1, outside the menu's entries 0 to 2.
  DemoPlayPos = 100;
  SavedDifficulty = 2;
  GameSettings.Difficulty = 0;
  EXPECT_EQ(RaceFrame(), FrameOutcome::Continue);
  EXPECT_EQ(FadeState, 2);
  EXPECT_EQ(FadeStep, 12);
  EXPECT_EQ(PauseCursor, -1);
  // StepScreenFade is recorded but not run in these tests, so the level is set by hand. Only then
  // does the frame leave and put back the saved difficulty, 2 in place of 0.
  FadeLevel = -256;  // the fade-out has ended
  EXPECT_EQ(RaceFrame(), FrameOutcome::OuterLoop);
  EXPECT_EQ(GameSettings.Difficulty, 2);
}

TEST_F(RaceFrameTest, FailedNetworkClientGoesBackToTheLobby) {
  NetGame = 1;
  NetGameFailed = 1;
  // Cleared first so that the 1 checked below can only come from the frame.
  ConnectionLost = 0;
  EXPECT_EQ(RaceFrame(), FrameOutcome::NetworkLobby);
  EXPECT_EQ(ConnectionLost, 1);
  EXPECT_EQ(NetGame, 0u);
  // The session is closed (the message thread is not running), the music and
  // looped sounds stop and the menus' view is set up; nothing else runs.
  const Trace expected = {"PeekMessageA(0,1)", "NetExchangePads", "UpdateCDMusic",
                          "HandleRaceFunctionKeys", "CloseSession", "StopCD", "StopLoopedSFX",
                          "ResetView", "InitOptionStuff"};
  EXPECT_EQ(trace, expected);
}

TEST_F(RaceFrameTest, CountdownSoundsPlayOnTheirFrames) {
  struct Case {
    s32 countdown, go;
    const char* sound;
  };
  // Each sound belongs to one exact value: 53 at countdown 59, 54 at countdown 29, and 55 at go
  // timer 60 with the countdown at 0. Both timers are set in each case so that nothing carries
  // over from the one before.
  for (const Case& c : {Case{59, 0, "PlaySoundEffect(53,0,0,0)"}, Case{29, 0, "PlaySoundEffect(54,0,0,0)"},
                        Case{0, 60, "PlaySoundEffect(55,0,0,0)"}}) {
    trace.clear();
    RaceCountdown = c.countdown;
    GoTimer = c.go;
    RaceFrame();
    EXPECT_EQ(std::count(trace.begin(), trace.end(), c.sound), 1) << c.sound;
  }
}

// The bound follows from integer division. With 31 ms elapsed, 1000 / 32 is 31, still too fast;
// with 32 ms, 1000 / 33 is 30 and the wait may end.
TEST_F(RaceFrameTest, DrawnFramesNeverRunAboveThirtyAFrameSecond) {
  DWORD previous = RaceFrameFakeNow;
  for (int i = 0; i < 20; ++i) {
    RaceFrame();
    // The wait ends once 1000 / (elapsed + 1) is 30 or less: 32 ms at least.
    EXPECT_GE(RaceFrameFakeNow - previous, 32u);
    EXPECT_LE(MeasuredFPS, 30);
    previous = RaceFrameFakeNow;
  }
}

TEST_F(RaceFrameTest, FrameSkipDrawsEveryOtherFrameAndPacesEachPairToFifteen) {
  SkipFrames = 1;
  // The end of each simulated frame advances the animation frame.
  RaceSteps.EndRaceFrame = [](s32 simulate) {
    RaceFrameNote("EndRaceFrame", {simulate});
    // The recording step does not run the game's own end of frame, so the counter has to be moved
    // here. Left at 0, it would stay even and the frames would not alternate between drawn and
    // skipped.
    ++AnimFrame;
  };
  int presented = 0;
  DWORD pairStart = RaceFrameFakeNow;
  for (int frame = 0; frame < 20; ++frame) {
    trace.clear();
    RaceFrame();
    presented += static_cast<int>(std::count(trace.begin(), trace.end(), "PXL_RenderRaceFrame"));
    // The run starts on a drawn frame, so each odd index closes a pair. The bound of 62 comes from
    // the same division as for single frames: 1000 / 62 is 16, still above fifteen, while 1000 /
    // 63 is 15.
    if (frame % 2 == 1) {
      // A drawn frame and the skipped one after it take 1000 / 15 ms.
      EXPECT_GE(RaceFrameFakeNow - pairStart, 62u);
      pairStart = RaceFrameFakeNow;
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
  // Entry 1 is the restart, which mode 4 passes over in both directions: 0 goes to 2 and 2 goes to
  // 0. The cursor stops at the bottom instead of wrapping round, and up and down pressed together
  // leave it where it was.
  for (const Case& c : {Case{0, 0, PAD_DOWN, 1}, Case{0, 2, PAD_UP, 1}, Case{4, 0, PAD_DOWN, 2},
                        Case{4, 2, PAD_UP, 0}, Case{0, 2, PAD_DOWN, 2}, Case{0, 1, PAD_UP | PAD_DOWN, 1}}) {
    GameMode = c.gameMode;
    PauseCursor = c.start;
    // The latch must be cleared for each case, or a direction left over from the case before would
    // count as still held and the cursor would not move.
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
  // Sets the latch as if start were already down, so this press is not taken as a choice.
  PauseConfirmLatch = 1;
  EXPECT_EQ(UpdatePauseMenuCursor(), 0);
  MenuPad = 0;
  // The latch lets go only in a call that sees start released, so this call is needed although its
  // result is not used. The next press then answers 2, the cursor's 1 plus 1, which keeps 0 free
  // to mean that nothing was chosen.
  UpdatePauseMenuCursor();
  MenuPad = PAD_START;
  EXPECT_EQ(UpdatePauseMenuCursor(), 2);
  PauseMenuLocked = 1;
  EXPECT_EQ(UpdatePauseMenuCursor(), 0);
}

}  // namespace
}  // namespace tarvex
