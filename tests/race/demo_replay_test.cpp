// Recorded races played back through the game's own race frame: a live race
// saved as a demo file and played as the attract mode plays it (through the
// runner's demo path and through the game's own outer loop), and the results
// screen's replay of the race just run, give the live race's state hash on
// every race frame, drawn in full or with the frame skip on, at whatever
// difficulty the race was run; a time-attack run saved as a ghost drives the
// ghost racer of the next run exactly where the run went.
//
// A live race counts down from 210 and a playback from 80, so the two reach
// race frame 0 (the countdown at 60) after different numbers of frames; the
// race-end rules then re-seed the random cursors and frame counters so both
// go on alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "frontend/screens.h"
#include "race/ghosts_demos.h"
#include "race/headless_race_fixture.h"
#include "race/race_hash.h"
#include "race/race_state.h"
#include "shell/loop_steps.h"
#include "shell/loops.h"
#include "base/settings.h"
#include "support/files.h"

namespace tarvex {
namespace {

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

// Plays the demo file at `path` through the game's own outer loop, as its
// attract mode plays a demo: the logos and the title stand in (the title
// asks for the attract demo once, then fails, which ends the loop), and the
// file stands as the last demo of the attract list, which the attract start
// loads next; the race set-up, the race loop and the race frame are the
// game's. The hash of every race frame simulated, to the end of the demo's
// fade-out.
RaceRun RunAttract(const std::string& path) {
  static RaceRun* run = nullptr;
  static int titles = 0;
  std::string slot = AttractDemoPaths[AttractDemoCount - 1];
  std::replace(slot.begin(), slot.end(), '\\', '/');
  std::filesystem::copy_file(path, slot, std::filesystem::copy_options::overwrite_existing);
  DemoIndex = AttractDemoCount - 2;

  RaceRun result;
  run = &result;
  titles = 0;
  LoopSteps.OrviLogoScreen = []() -> s32 { return 1; };
  LoopSteps.QuillhavenLogoScreen = []() -> s32 { return 1; };
  LoopSteps.TitleScreen = []() -> s32 { return titles++ == 0 ? 2 : SCREEN_FAILED; };
  LoopSteps.RaceFrame = [] {
    const bool race = RaceCountdown <= 60;
    const FrameOutcome outcome = RaceFrame();
    if (!race) {
      ++run->preRoll;
    } else if (outcome == FrameOutcome::Continue) {
      run->hashes.push_back(RaceStateHash());
    }
    return outcome;
  };
  RunGame();
  LoopSteps = GameOuterLoopSteps;
  run = nullptr;
  std::filesystem::remove(slot);
  EXPECT_EQ(titles, 2) << "the attract demo did not end on its own";
  return result;
}

// For the life of the object, racer 0 is given its third lap in race frame
// `frame` of a live race and of its playback alike, just before the race-end
// rules look: the race ends there, as a finish ends it.
class FinishAt {
 public:
  explicit FinishAt(s32 frame) {
    Frame = frame;
    RaceSteps.CheckRaceEnd = Step;
  }
  ~FinishAt() { RaceSteps.CheckRaceEnd = GameRaceFrameSteps.CheckRaceEnd; }

 private:
  static void Step() {
    // The race frames whose pads were read, this one included.
    const s32 read = PlayState == 0 ? DemoFrameCount : DemoPlayPos;
    if (RaceCountdown <= 60 && read == Frame + 1 && RaceEndReason == 0) Players[0].lap = 3;
    GameRaceFrameSteps.CheckRaceEnd();
  }
  static inline s32 Frame = 0;
};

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
    // The demo a live race saves when it ends.
    std::filesystem::remove("bin/demos/city2.dem", ignored);
    GameSettings.Difficulty = 1;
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

// A demo plays back at the difficulty its file recorded, whatever the
// player's is: the computer racers drive as they drove in the race recorded,
// through the runner's demo path and through the game's attract mode alike,
// and the player's difficulty is back once the demo is over.
TEST_F(DemoReplayTest, DemoPlaysBackAtTheDifficultyItWasRecordedAt) {
  constexpr s64 Frames = 300;
  const racerun::PadScript script = testing::LoadScript("drive.pads");
  Racer normal{};
  for (int difficulty : {1, 0, 2}) {
    SCOPED_TRACE("difficulty " + std::to_string(difficulty));
    racerun::Options o = testing::RaceOptions(2, 0, 5, 1, {3, 1, 4, 0, 2});
    o.difficulty = difficulty;
    const RaceRun live = RunLive(o, script, Frames);
    ASSERT_EQ(live.hashes.size(), std::size_t(Frames));
    ASSERT_EQ(SaveDemoAs("recorded.dem"), 1);
    const std::vector<u8> bytes = testing::ReadFileBytes("recorded.dem");
    ASSERT_GE(bytes.size(), 30u);
    EXPECT_EQ(bytes[12] | bytes[13] << 8, difficulty);
    // The computer racers went elsewhere than at the normal difficulty.
    if (difficulty == 1) {
      normal = live.racer1.back();
    } else {
      EXPECT_NE(live.racer1.back().progress, normal.progress);
    }

    // The player plays at the normal difficulty meanwhile.
    GameSettings.Difficulty = 1;
    const RaceRun demo = RunDemo("recorded.dem", Frames);
    EXPECT_EQ(FirstDifference(live, demo), -1);
    EXPECT_EQ(GameSettings.Difficulty, 1);

    GameSettings.Difficulty = 1;
    RaceRun attract = RunAttract("recorded.dem");
    EXPECT_EQ(attract.preRoll, 20);
    // The demo's fade-out runs on after its last recorded frame.
    ASSERT_GE(attract.hashes.size(), std::size_t(Frames));
    attract.hashes.resize(Frames);
    EXPECT_EQ(FirstDifference(live, attract), -1);
    EXPECT_EQ(GameSettings.Difficulty, 1);
  }
}

// A race recorded to its end: the fade-out that its end started is over on
// its last frame, and the playback, whose stream runs out on that frame,
// leaves the race loop there before simulating it. The runner prints the
// live race's hash for every frame before it, and no line for that one.
TEST_F(DemoReplayTest, DemoPlayedToItsEndHasNoLineForTheFrameItLeavesOn) {
  constexpr s32 Finish = 120;
  FinishAt finish(Finish);
  racerun::Options o = testing::RaceOptions(2, 0, 5, 1, {3, 1, 4, 0, 2});
  const RaceRun live = RunLive(o, testing::LoadScript("drive.pads"), 1000);
  ASSERT_EQ(live.reason, "1");
  const s64 frames = static_cast<s64>(live.hashes.size());
  ASSERT_GT(frames, Finish);
  ASSERT_LT(frames, Finish + 40);
  ASSERT_EQ(DemoFrameCount, frames);
  ASSERT_EQ(SaveDemoAs("recorded.dem"), 1);

  racerun::Options demo;
  demo.demoFile = "recorded.dem";
  demo.frames = -1;
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(racerun::PrintRace(demo, racerun::PadScript(), out), racerun::ExitOk);
  std::rewind(out);
  std::string text;
  for (int c; (c = std::fgetc(out)) != EOF;) text += static_cast<char>(c);
  std::fclose(out);

  std::vector<std::string> frameLines;
  std::string last;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("frame ", 0) == 0) frameLines.push_back(line);
    last = line;
  }
  ASSERT_EQ(frameLines.size(), std::size_t(frames - 1));
  for (std::size_t f = 0; f < frameLines.size(); ++f) {
    char wanted[64];
    std::snprintf(wanted, sizeof wanted, "frame %zu %016" PRIx64, f, live.hashes[f]);
    ASSERT_EQ(frameLines[f], wanted);
  }
  EXPECT_EQ(last, "end left frames " + std::to_string(frames - 1));
}

TEST_F(DemoReplayTest, FrameSkipChangesNeitherTheRecordingNorThePlayback) {
  constexpr s64 Frames = 300;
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
