// The same pad script gives the same race: the runner's lines (a hash of
// the race state and each racer's position, speed, lap and place, every
// frame) are the same in every run, and the same from the runner built
// with the build's optimisation as from racerun_O0, the runner with the
// whole game compiled without optimisation (in the sanitizer build both
// run under the sanitizers). In-process, a race with the frame skip on
// (skipped frames are simulated but not drawn) or switched on and off
// mid-race gives the same hash on every frame as the race drawn in full.
// A race the runner recorded (--record) and played back from its demo file
// (--demo) prints the live race's lines, hashes included, from race frame 0
// on, in both builds. A race whose rand() stream is disturbed gives the
// same hashes, in every game mode and sub-mode. Races run one after another
// in one process hash as each does in a fresh process.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_paths.h"
#include "assets/sample_tree.h"
#include "race/headless_race_fixture.h"
#include "race/racers/racer_control.h"
#include "race/effects/racer_effects.h"
#include "shell/loops.h"
#include "support/log_lines.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using testing::RecordedRace;

// Runs a runner program in the sample tree; its output lines, empty (with
// a failure) when it did not end well.
std::vector<std::string> RunRunner(const std::string& program, const std::vector<std::string>& args,
                                   const std::string& tag) {
  const fs::path root = testing::SampleTree::Root();
  const fs::path out = root.parent_path() / (root.filename().string() + "-" + tag + ".out");
  std::string command = "cd '" + root.string() + "' && '" + program + "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " > '" + out.string() + "' 2> /dev/null";
  const int status = std::system(command.c_str());
  EXPECT_EQ(status, 0) << command;
  std::vector<std::string> lines = testing::ReadLines(out.string());
  std::error_code ignored;
  fs::remove(out, ignored);
  return status == 0 ? lines : std::vector<std::string>{};
}

// The first line where two outputs differ, or "" when they are the same.
std::string RaceDeterminismFirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  for (std::size_t i = 0; i < a.size() || i < b.size(); ++i) {
    const std::string x = i < a.size() ? a[i] : "(no line)";
    const std::string y = i < b.size() ? b[i] : "(no line)";
    if (x != y) return "line " + std::to_string(i + 1) + ":\n  " + x + "\n  " + y;
  }
  return "";
}

struct RunnerCase {
  const char* course;
  const char* chars;
  const char* racers;
  const char* players;
  const char* mode;
};

// One race of each course, told apart by its course; each runs as a test of
// its own, so that the races share the machine's cores out.
class RaceDeterminismTest : public ::testing::TestWithParam<int> {};

std::string CourseName(const ::testing::TestParamInfo<int>& info) {
  return "Course" + std::to_string(info.param + 1);
}

TEST_P(RaceDeterminismTest, RunnerLinesAreTheSameEveryRunAndInBothBuilds) {
  ASSERT_FALSE(testing::SampleTree::Root().empty()) << "mkdata did not write the sample tree";
  // Racers stand where the race set-up leaves them; the long drive takes
  // player 0 (and player 1 in the two-player race) across the course's
  // walls and floors, jumping, drifting, braking and rolling.
  const RunnerCase cases[] = {
      {"1", "0,1,2,3,4", "5", "1", "0"},
      {"2", "9,3", "2", "2", "1"},
      {"3", "2,0,4,6,8", "5", "1", "0"},
      {"4", "1", "1", "1", "2"},
      {"5", "0,7,5,9,3", "5", "1", "0"},
  };
  const RunnerCase& c = cases[GetParam()];
  const std::vector<std::string> args = {"--course", c.course, "--chars",  c.chars,
                                         "--racers", c.racers, "--players", c.players,
                                         "--mode",   c.mode,   "--frames",  "600",
                                         "--pads",   testing::ScriptPath(c.players[0] == '1' ? "drive-solo.pads" : "drive.pads"),
                                         "--weather", "0", "--time", "1", "--racer-state"};
  const std::vector<std::string> first = RunRunner(tarvex::testing::RacerunPath(), args, "first");
  const std::vector<std::string> again = RunRunner(tarvex::testing::RacerunPath(), args, "again");
  const std::vector<std::string> unoptimised = RunRunner(tarvex::testing::RacerunO0Path(), args, "O0");
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back(), "end frames frames 600");
  EXPECT_EQ(RaceDeterminismFirstDifference(first, again), "");
  EXPECT_EQ(RaceDeterminismFirstDifference(first, unoptimised), "") << "this build, then racerun_O0";
  // Player 0 left the origin, where the race set-up stood it: the lines
  // are not the same for want of anything happening.
  std::string last;
  for (const std::string& line : first) {
    if (line.rfind("racer 0 ", 0) == 0) last = line;
  }
  EXPECT_NE(last.rfind("racer 0 0 0 0 ", 0), 0u) << last;
}

// The lines from race frame 0 on (the pre-roll of a live race is longer
// than a playback's), without the end line.
std::vector<std::string> RaceLines(const std::vector<std::string>& lines) {
  std::vector<std::string> race;
  bool started = false;
  for (const std::string& line : lines) {
    if (line.rfind("frame 0 ", 0) == 0) started = true;
    if (started && line.rfind("end ", 0) != 0) race.push_back(line);
  }
  return race;
}

TEST_P(RaceDeterminismTest, RecordedRacePlaysBackWithTheSameLinesInBothBuilds) {
  ASSERT_FALSE(testing::SampleTree::Root().empty()) << "mkdata did not write the sample tree";
  const fs::path root = testing::SampleTree::Root();
  struct Case {
    RunnerCase race;
    const char* script;
  };
  const Case cases[] = {
      {{"1", "0,1,2,3,4", "5", "1", "0"}, "drive-solo.pads"},
      {{"2", "9,3", "2", "2", "1"}, "drive.pads"},
      {{"3", "2,0,4,6,8", "5", "1", "0"}, "jump.pads"},
      {{"4", "1,2,0,3,4", "5", "1", "0"}, "turn.pads"},
      {{"5", "0,7,5,9", "4", "4", "1"}, "drive.pads"},
  };
  const Case& c = cases[GetParam()];
  {
    SCOPED_TRACE(std::string("course ") + c.race.course + " " + c.script);
    const std::string demo = (root.parent_path() / (root.filename().string() + "-recorded.dem")).string();
    const std::vector<std::string> live =
        RunRunner(tarvex::testing::RacerunPath(),
                  {"--course", c.race.course, "--chars", c.race.chars, "--racers", c.race.racers,
                   "--players", c.race.players, "--mode", c.race.mode, "--frames", "300", "--pads",
                   testing::ScriptPath(c.script), "--weather", "1", "--time", "2", "--racer-state",
                   "--record", demo},
                  "live");
    ASSERT_FALSE(live.empty());
    EXPECT_EQ(live.back(), "end frames frames 300");
    EXPECT_EQ(fs::file_size(demo), 30u + 2 * 300 * std::stoul(c.race.players));
    const std::vector<std::string> played =
        RunRunner(tarvex::testing::RacerunPath(), {"--demo", demo, "--racer-state"}, "played");
    const std::vector<std::string> unoptimised =
        RunRunner(tarvex::testing::RacerunO0Path(), {"--demo", demo, "--racer-state"}, "played-O0");
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back(), "end frames frames 300");
    EXPECT_EQ(std::count_if(played.begin(), played.end(), [](const std::string& l) { return l.rfind("pre ", 0) == 0; }), 20);
    EXPECT_EQ(RaceDeterminismFirstDifference(RaceLines(live), RaceLines(played)), "");
    EXPECT_EQ(RaceDeterminismFirstDifference(played, unoptimised), "") << "this build, then racerun_O0";
    std::error_code ignored;
    fs::remove(demo, ignored);
  }
}

INSTANTIATE_TEST_SUITE_P(Courses, RaceDeterminismTest, ::testing::Range(0, 5), CourseName);

// The cosmetic generator, rand(), decides nothing a racer meets once the
// race is set up: a race whose rand() stream is disturbed before every
// frame gives the same hash on every frame, in every game mode and
// sub-mode. In one-racer time
// attack the disturbance reaches the guide sparkles, which share the
// homing attacks' pool entries (60-63). The frames are simulated without
// being drawn (the frame skip, which the simulation does not see).

class CosmeticGeneratorTest : public testing::HeadlessGameTest {
 protected:
  void SetUp() override {
    HeadlessGameTest::SetUp();
    SkipFrames = 1 << 20;
  }
  // The next race starts drawn, as a race of a fresh game does.
  void TearDown() override { SkipFrames = SkipRender = 0; }
};

TEST_F(CosmeticGeneratorTest, DisturbingRandLeavesTheHashAloneInEveryMode) {
  const racerun::PadScript script = testing::LoadScript("drive.pads");
  struct Case {
    const char* what;
    int course, mode, submode, racers, players;
    bool sparkles;  // the guide sparkles run
  };
  const Case cases[] = {
      {"single race", 1, 0, 0, 5, 1, false},
      {"multiplayer race", 2, 1, 0, 2, 2, false},
      {"multiplayer balloon game", 3, 1, 3, 3, 3, false},
      {"time attack", 1, 2, 0, 1, 1, true},
      {"time attack reversed", 2, 2, 1, 1, 1, true},
      {"time attack, five racers", 4, 2, 2, 5, 1, false},
      {"time attack balloon game", 3, 2, 3, 1, 1, false},
      {"rival race", 1, 3, 0, 2, 1, false},
      {"podium", 4, 4, 0, 2, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    racerun::Options o = testing::RaceOptions(c.course, c.mode, c.racers, c.players, {4, 8, 0, 1, 2});
    o.submode = c.submode;
    // Where the entries 60-63 stood, and how often they held a guide sparkle.
    std::vector<s32> plainSprites, disturbedSprites;
    int sparkleFrames = 0;
    auto sprites = [](std::vector<s32>& out) {
      for (s32 k = HomingSpriteFirst; k < ParticleCount; ++k) out.push_back(Particles[k].x);
    };
    // The set-up draws on rand() too (the balloon game's balloons): both
    // races start from the same stream.
    srand(1999);
    const RecordedRace plain(o, script, 300, {}, [&](const testing::FrameRecord&) {
      sprites(plainSprites);
      for (s32 k = HomingSpriteFirst; k < ParticleCount; ++k) {
        const Particle& p = Particles[k];
        sparkleFrames += p.life > 0 && p.halfSize == 24 && p.rowV == 96;
      }
    });
    srand(1999);
    const RecordedRace disturbed(o, script, 300, {}, [&](const testing::FrameRecord& f) {
      sprites(disturbedSprites);
      for (s64 k = 0; k <= f.number % 7; ++k) rand();
    });
    ASSERT_EQ(plain.frames.size(), 300u) << plain.reason;
    const std::vector<u64> a = plain.Hashes(), b = disturbed.Hashes();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(b[i], a[i]) << "frame " << static_cast<long>(i) - static_cast<long>(plain.preRoll.size());
    }
    if (c.sparkles) {
      EXPECT_GT(sparkleFrames, 100);
      EXPECT_NE(plainSprites, disturbedSprites) << "the disturbance reached the sparkles";
    } else {
      EXPECT_EQ(sparkleFrames, 0);
    }
  }
}

class FrameSkipTest : public testing::HeadlessGameTest {
 protected:
  // The count of skipped frames starts from a frame that was drawn, whatever
  // a test before left.
  void SetUp() override {
    testing::HeadlessGameTest::SetUp();
    SkipFrames = 0;
    SkipRender = 0;
  }
  void TearDown() override {
    SkipFrames = 0;
    SkipRender = 0;
    testing::HeadlessGameTest::TearDown();
  }
};

TEST_F(FrameSkipTest, SkippedFramesAreSimulatedAlike) {
  const racerun::PadScript script = testing::LoadScript("drive.pads");
  auto place = [] {
    const std::vector<testing::TrackSpot> spots = testing::LevelSpots(2, 12);
    ASSERT_FALSE(spots.empty());
    const testing::TrackSpot spot = spots.front();
    testing::StandRacer(Players[0], spot.x, spot.z, spot.height, spot.heading);
  };
  // SkipFrames as the frame-skip key leaves it: 0 off, 1 on.
  auto race = [&](auto skipAt, int* skipped) {
    *skipped = 0;
    return RecordedRace(testing::RaceOptions(2, 0, 5, 1), script, 600, place,
                        [&](const testing::FrameRecord& next) {
                          *skipped += SkipRender;  // of the frame before
                          SkipFrames = skipAt(next) ? 1 : 0;
                        });
  };
  int none = 0, always = 0, toggled = 0;
  const std::vector<u64> drawn = race([](const testing::FrameRecord&) { return false; }, &none).Hashes();
  const std::vector<u64> skipping = race([](const testing::FrameRecord&) { return true; }, &always).Hashes();
  const std::vector<u64> switched = race(
      [](const testing::FrameRecord& f) { return f.race && f.number >= 100 && f.number < 300; }, &toggled)
      .Hashes();
  ASSERT_EQ(drawn.size(), 750u);  // 150 frames of pre-roll and 600 race frames
  EXPECT_EQ(none, 0);
  EXPECT_GT(always, 300);
  EXPECT_GT(toggled, 50);
  for (const std::vector<u64>* other : {&skipping, &switched}) {
    ASSERT_EQ(other->size(), drawn.size());
    for (std::size_t i = 0; i < drawn.size(); ++i) {
      ASSERT_EQ((*other)[i], drawn[i]) << "frame " << static_cast<long>(i) - 150;
    }
  }
}

// A race in a process that has run other races before simulates as the
// same race in a fresh process: every per-race word the simulation (or the
// hash) reads is set by the race set-up, not left from the race before. The
// races run one after another in this process, each after a different one
// (a time attack after races with item boxes, a race after time attacks),
// and each gives, frame for frame from the first pre-roll frame, the hashes
// of the runner started afresh for it alone. The last two repeat earlier
// races with the frame skip on, so their frames are simulated undrawn. The
// balloon game has four players: with fewer, which balloons come out is
// drawn from rand(), which the game keeps running from race to race.
class RaceDeterminismCarryOverTest : public testing::HeadlessGameTest {
 protected:
  void TearDown() override { SkipFrames = SkipRender = 0; }
};

// The hashes of the "pre" and "frame" lines of the runner's output.
std::vector<u64> RunnerHashes(const std::vector<std::string>& lines) {
  std::vector<u64> hashes;
  for (const std::string& line : lines) {
    if (line.rfind("pre ", 0) != 0 && line.rfind("frame ", 0) != 0) continue;
    hashes.push_back(std::stoull(line.substr(line.rfind(' ') + 1), nullptr, 16));
  }
  return hashes;
}

TEST_F(RaceDeterminismCarryOverTest, EachRaceOfAProcessHashesAsInAFreshOne) {
  struct Case {
    const char* what;
    int course, mode, submode, racers, players;
    const char* chars;
    bool skip;
  };
  const Case cases[] = {
      {"single race", 1, 0, 0, 5, 1, "0,1,2,3,4", false},
      {"time attack", 4, 2, 0, 1, 1, "3", false},
      {"multiplayer race", 5, 1, 0, 2, 2, "9,3", false},
      {"time attack reversed", 2, 2, 1, 1, 1, "1", false},
      {"time attack, five racers", 3, 2, 2, 5, 1, "2,0,4,6,8", false},
      {"multiplayer balloon game", 1, 1, 3, 4, 4, "0,7,5,9", false},
      {"single race again, undrawn", 1, 0, 0, 5, 1, "0,1,2,3,4", true},
      {"time attack again, undrawn", 4, 2, 0, 1, 1, "3", true},
  };
  constexpr int Frames = 240;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string script = c.players == 1 ? "drive-solo.pads" : "drive.pads";
    std::array<int, 5> chars{};
    std::stringstream list(c.chars);
    std::size_t n = 0;
    for (std::string item; std::getline(list, item, ',') && n < chars.size();) chars[n++] = std::stoi(item);
    racerun::Options o = testing::RaceOptions(c.course, c.mode, c.racers, c.players, chars);
    o.submode = c.submode;
    SkipFrames = c.skip ? 1 : 0;
    const RecordedRace here(o, testing::LoadScript(script), Frames);
    SkipFrames = SkipRender = 0;
    const std::vector<u64> fresh = RunnerHashes(RunRunner(
        tarvex::testing::RacerunPath(),
        {"--course", std::to_string(c.course), "--mode", std::to_string(c.mode), "--submode",
         std::to_string(c.submode), "--racers", std::to_string(c.racers), "--players",
         std::to_string(c.players), "--chars", c.chars, "--frames", std::to_string(Frames), "--pads",
         testing::ScriptPath(script), "--weather", "0", "--time", "0"},
        "fresh"));
    const std::vector<u64> hashes = here.Hashes();
    ASSERT_EQ(here.frames.size(), static_cast<std::size_t>(Frames)) << here.reason;
    ASSERT_EQ(hashes.size(), fresh.size());
    for (std::size_t i = 0; i < hashes.size(); ++i) {
      ASSERT_EQ(hashes[i], fresh[i]) << "frame " << static_cast<long>(i) - static_cast<long>(here.preRoll.size());
    }
  }
}

}  // namespace
}  // namespace tarvex
