// Recorded races played back through the game's own race frame: a live race
// saved as a demo file and played as the attract mode plays it, and the
// results screen's replay of the race just run, give the live race's state
// hash on every race frame, drawn in full or with the frame skip on; a
// time-attack run saved as a ghost drives the ghost racer of the next run
// exactly where the run went.
//
// A live race counts down from 210 and a playback from 80, so the two reach
// race frame 0 (the countdown at 60) after different numbers of frames; the
// race-end rules then re-seed the random cursors and frame counters so both
// go on alike. While those rules are still a placeholder, a stand-in here
// does that re-seed, and only that.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "race/ghosts_demos.h"
#include "race/headless_race_fixture.h"
#include "race/race_state.h"
#include "shell/loop_steps.h"
#include "shell/loops.h"
#include "shell/settings.h"
#include "shell/unbuilt.h"

namespace tarvex {
namespace {

// The race-end step with the countdown-60 re-seed stood in while the game's
// is a placeholder, for the life of the object.
class CountdownReseed {
 public:
  CountdownReseed() { RaceSteps.CheckRaceEnd = Step; }
  ~CountdownReseed() { RaceSteps.CheckRaceEnd = GameRaceFrameSteps.CheckRaceEnd; }

 private:
  static void Step() {
    std::vector<std::string> trace;
    unbuilt::SetTrace(&trace);
    GameRaceFrameSteps.CheckRaceEnd();
    unbuilt::SetTrace(nullptr);
    const bool placeholder = std::find(trace.begin(), trace.end(), "CheckRaceEnd") != trace.end();
    if (placeholder && RaceCountdown == 60) {
      RandomByteIndex = 0;
      for (int k = 0; k <= 8; ++k) FrameCounters[k] = 0;
      AnimFrame = 150;
      RandomWordPtr = 0;
    }
  }
};

// What a run of race frames left: the hash of each race frame and racers 0
// and 1 after it.
struct RaceRun {
  std::vector<u64> hashes;
  std::vector<Racer> racer0, racer1;
  std::string reason;
  s64 preRoll = 0;
};

// Runs `race` to `frames` race frames (or its end); `skip` says whether the
// frame skip is on for race frame n (-1 in the pre-roll).
RaceRun RunFrames(racerun::HeadlessRace& race, s64 frames, const std::function<bool(s64)>& skip = {}) {
  RaceRun run;
  while (race.Running()) {
    const bool isRace = race.AtRaceFrames();
    if (isRace && race.RaceFrames() >= frames) break;
    SkipFrames = skip && skip(isRace ? race.RaceFrames() : -1) ? 1 : 0;
    const u64 hash = race.Step();
    if (!isRace) {
      ++run.preRoll;
      continue;
    }
    run.hashes.push_back(hash);
    run.racer0.push_back(Players[0]);
    run.racer1.push_back(Players[1]);
  }
  SkipFrames = 0;
  run.reason = race.Reason();
  return run;
}

RaceRun RunLive(const racerun::Options& o, const racerun::PadScript& script, s64 frames,
            const std::function<bool(s64)>& skip = {}) {
  racerun::HeadlessRace race(o, script);
  return RunFrames(race, frames, skip);
}

RaceRun RunDemo(const std::string& path, s64 frames, const std::function<bool(s64)>& skip = {}) {
  racerun::Options o;
  o.demoFile = path;
  const racerun::PadScript none;
  racerun::HeadlessRace race(o, none);
  EXPECT_EQ(race.DemoError(), "");
  return RunFrames(race, frames, skip);
}

// The first race frame whose hash differs, or -1.
s64 FirstDifference(const RaceRun& a, const RaceRun& b) {
  for (std::size_t i = 0; i < a.hashes.size() && i < b.hashes.size(); ++i) {
    if (a.hashes[i] != b.hashes[i]) return static_cast<s64>(i);
  }
  return a.hashes.size() == b.hashes.size() ? -1 : static_cast<s64>(std::min(a.hashes.size(), b.hashes.size()));
}

class DemoReplayTest : public testing::HeadlessGameTest {
 protected:
  void TearDown() override {
    SkipFrames = 0;
    GameSettings.Ghost = 0;
    GhostPresent = 0;
    std::error_code ignored;
    for (const auto& [course, character] : {std::pair{1, 2}, std::pair{4, 7}}) {
      std::string path = GhostFilePath(0, course, character);
      std::replace(path.begin(), path.end(), '\\', '/');
      std::filesystem::remove(path, ignored);
    }
    std::filesystem::remove("recorded.dem", ignored);
  }
};

TEST_F(DemoReplayTest, SavedDemoPlaysBackFrameForFrameOnEveryCourse) {
  struct Case {
    int course, mode, racers, players;
    const char* script;
    std::array<int, 5> chars;
  };
  const Case cases[] = {
      {1, 0, 5, 1, "drive.pads", {0, 1, 2, 3, 4}},
      {2, 0, 5, 1, "turn.pads", {3, 1, 4, 0, 2}},
      {3, 0, 5, 1, "jump.pads", {9, 8, 7, 6, 5}},
      {4, 0, 5, 1, "drive.pads", {6, 2, 0, 1, 3}},
      {5, 0, 5, 1, "wall.pads", {2, 4, 6, 8, 0}},
      {2, 1, 2, 2, "drive.pads", {1, 5, 0, 0, 0}},  // two players, both streams
      {4, 1, 3, 3, "drive.pads", {7, 3, 9, 0, 0}},
  };
  constexpr s64 Frames = 400;
  CountdownReseed reseed;
  for (const Case& c : cases) {
    SCOPED_TRACE("course " + std::to_string(c.course) + " mode " + std::to_string(c.mode) + " " + c.script);
    racerun::Options o = testing::RaceOptions(c.course, c.mode, c.racers, c.players, c.chars);
    o.timeOfDay = c.course % 4;
    const RaceRun live = RunLive(o, testing::LoadScript(c.script), Frames);
    ASSERT_EQ(live.hashes.size(), std::size_t(Frames));
    ASSERT_EQ(DemoFrameCount, Frames);
    ASSERT_EQ(SaveDemoAs("recorded.dem"), 1);
    EXPECT_EQ(std::filesystem::file_size("recorded.dem"), std::uintmax_t(30 + 2 * Frames * c.players));

    // The whole stream by default; the playback sets itself up from the file.
    const RaceRun demo = RunDemo("recorded.dem", Frames);
    EXPECT_EQ(PlayState, 1);
    EXPECT_EQ(Course, c.course);
    EXPECT_EQ(PlayerCount, c.players);
    EXPECT_EQ(demo.preRoll, 20);
    EXPECT_EQ(FirstDifference(live, demo), -1);
    EXPECT_EQ(DemoPlayPos, DemoStride);
    // Racer 0 went somewhere: the hashes agree for more than standing still.
    EXPECT_NE(live.racer0.back().x, live.racer0.front().x);
  }
}

TEST_F(DemoReplayTest, FrameSkipChangesNeitherTheRecordingNorThePlayback) {
  constexpr s64 Frames = 300;
  CountdownReseed reseed;
  const racerun::PadScript script = testing::LoadScript("drive.pads");
  const racerun::Options o = testing::RaceOptions(3, 0, 5, 1, {4, 0, 1, 2, 3});
  const RaceRun drawn = RunLive(o, script, Frames);
  ASSERT_EQ(SaveDemoAs("recorded.dem"), 1);
  const std::vector<u16> words(DemoPads, DemoPads + Frames);

  // Recorded with the skip on from the pre-roll, or switched on mid-race.
  const std::function<bool(s64)> skips[] = {
      [](s64) { return true; },
      [](s64 f) { return f >= 50 && f < 200; },
  };
  for (const auto& skip : skips) {
    const RaceRun skipped = RunLive(o, script, Frames, skip);
    EXPECT_EQ(FirstDifference(drawn, skipped), -1);
    EXPECT_EQ(std::vector<u16>(DemoPads, DemoPads + Frames), words);
  }
  // Played back with the skip on.
  for (const auto& skip : skips) {
    const RaceRun demo = RunDemo("recorded.dem", Frames, skip);
    EXPECT_EQ(FirstDifference(drawn, demo), -1);
  }
}

TEST_F(DemoReplayTest, ReplayOfTheRaceJustRunRepeatsIt) {
  constexpr s64 Frames = 350;
  CountdownReseed reseed;
  for (int course = 1; course <= 5; ++course) {
    SCOPED_TRACE(course);
    const racerun::Options o = testing::RaceOptions(course, 0, 5, 1, {course, 0, 1, 2, 3});
    const racerun::PadScript script = testing::LoadScript("drive.pads");
    const RaceRun live = RunLive(o, script, Frames);
    // The race's end closes the stream with its end mark, as the game's
    // flow after a race does.
    ASSERT_LT(DemoFrameCount, DemoStride);
    DemoPads[DemoFrameCount] = 0xFFFF;
    const s32 stride = DemoStride;

    racerun::HeadlessRace replay(o, script, true);
    const RaceRun again = RunFrames(replay, Frames);
    EXPECT_EQ(PlayState, 2);
    EXPECT_EQ(DemoStride, stride);  // 32768 / PlayerCount, as the live race left it
    EXPECT_EQ(again.preRoll, 20);
    EXPECT_EQ(FirstDifference(live, again), -1);
  }
}

TEST_F(DemoReplayTest, GhostRacerDrivesWhereTheSavedRunWent) {
  constexpr s64 Frames = 400;
  const racerun::PadScript script = testing::LoadScript("drive.pads");
  const racerun::PadScript idle;
  for (int course : {1, 4}) {
    SCOPED_TRACE(course);
    const int character = course == 1 ? 2 : 7;
    // RaceRun A: time attack, one racer.
    racerun::Options a = testing::RaceOptions(course, 2, 1, 1, {character, 0, 0, 0, 0});
    GameSettings.Ghost = 1;
    GhostPresent = 0;
    const RaceRun runA = RunLive(a, script, Frames);
    ASSERT_EQ(runA.hashes.size(), std::size_t(Frames));
    // The flow after a finished run keeps player 0's stream as the ghost.
    std::copy(DemoPads, DemoPads + GhostSampleMax, GhostSamples);
    GhostSampleCount = DemoFrameCount;
    for (u32& lap : Players[0].lapTime) lap = 1000;
    ASSERT_EQ(SaveGhost(), 1);

    // RaceRun B: the ghost loaded as the menus load it, racer 0 idle.
    GhostPresent = 0;
    std::fill(std::begin(GhostSamples), std::end(GhostSamples), u16{0});
    Course = course;
    SubMode = 0;
    Players[0].type = static_cast<s16>(character);
    ASSERT_EQ(LoadGhost(), 1);
    EXPECT_EQ(GhostSampleCount, Frames);
    GhostCharacter = character;
    racerun::Options b = a;
    b.racers = 2;
    b.chars[1] = character;
    const RaceRun runB = RunLive(b, idle, Frames);
    ASSERT_EQ(runB.hashes.size(), std::size_t(Frames));
    for (std::size_t f = 0; f < runB.racer1.size(); ++f) {
      const Racer& ghost = runB.racer1[f];
      const Racer& was = runA.racer0[f];
      ASSERT_TRUE(ghost.x == was.x && ghost.y == was.y && ghost.z == was.z && ghost.heading == was.heading &&
                  ghost.speedFwd == was.speedFwd && ghost.speedSide == was.speedSide && ghost.lap == was.lap &&
                  ghost.lapTime[0] == was.lapTime[0])
          << "frame " << f << ": ghost " << ghost.x << " " << ghost.y << " " << ghost.z << " " << ghost.heading
          << ", run " << was.x << " " << was.y << " " << was.z << " " << was.heading;
    }
    // Racer 0 stood still meanwhile; the ghost left it behind.
    EXPECT_EQ(runB.racer0.back().speedFwd, 0);
    EXPECT_NE(runB.racer1.back().x, runB.racer0.back().x);
  }
}

TEST_F(DemoReplayTest, ADemoThatCannotBePlayedIsNotSetUp) {
  racerun::Options o;
  o.demoFile = "no-such.dem";
  const racerun::PadScript none;
  racerun::HeadlessRace race(o, none);
  EXPECT_EQ(race.DemoError(), "the demo file no-such.dem is missing or refused (see tarvex.log)");
  EXPECT_FALSE(race.Running());
  EXPECT_EQ(race.Reason(), "refused");
}

}  // namespace
}  // namespace tarvex
