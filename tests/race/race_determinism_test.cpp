// The same pad script gives the same race: the runner's lines (a hash of
// the race state and each racer's position, speed, lap and place, every
// frame) are the same in every run, and the same from the runner built
// with the build's optimisation as from racerun_O0, the runner with the
// whole game compiled without optimisation (in the sanitizer build both
// run under the sanitizers). In-process, a race with the frame skip on
// (skipped frames are simulated but not drawn) or switched on and off
// mid-race gives the same hash on every frame as the race drawn in full.
// A race the runner recorded (--record) and played back from its demo file
// (--demo) prints the live race's lines from race frame 0 on, in both
// builds.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "shell/loops.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using testing::RecordedRace;

std::vector<std::string> ReadLines(const fs::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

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
  std::vector<std::string> lines = ReadLines(out);
  std::error_code ignored;
  fs::remove(out, ignored);
  return status == 0 ? lines : std::vector<std::string>{};
}

// The first line where two outputs differ, or "" when they are the same.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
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

TEST(RaceDeterminismTest, RunnerLinesAreTheSameEveryRunAndInBothBuilds) {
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
  for (const RunnerCase& c : cases) {
    SCOPED_TRACE(std::string("course ") + c.course);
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
    EXPECT_EQ(FirstDifference(first, again), "");
    EXPECT_EQ(FirstDifference(first, unoptimised), "") << "this build, then racerun_O0";
    // Player 0 left the origin, where the race set-up stood it: the lines
    // are not the same for want of anything happening.
    std::string last;
    for (const std::string& line : first) {
      if (line.rfind("racer 0 ", 0) == 0) last = line;
    }
    EXPECT_NE(last.rfind("racer 0 0 0 0 ", 0), 0u) << last;
  }
}

// The lines from race frame 0 on (the pre-roll of a live race is longer
// than a playback's), without the end line; with `hashes` false the frame
// lines lose their hash.
std::vector<std::string> RaceLines(const std::vector<std::string>& lines, bool hashes) {
  std::vector<std::string> race;
  bool started = false;
  for (const std::string& line : lines) {
    if (line.rfind("frame 0 ", 0) == 0) started = true;
    if (!started || line.rfind("end ", 0) == 0) continue;
    race.push_back(hashes || line.rfind("frame ", 0) != 0 ? line : line.substr(0, line.rfind(' ')));
  }
  return race;
}

TEST(RaceDeterminismTest, RecordedRacePlaysBackWithTheSameLinesInBothBuilds) {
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
  for (const Case& c : cases) {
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
    // Until the race-end rules re-seed the random cursors and the frame
    // counters at countdown 60, a playback (whose pre-roll is shorter)
    // reaches frame 0 with other values in them than the live race, and so
    // another hash: then the racers' lines alone are compared.
    const std::vector<std::string> log = ReadLines(root / "tarvex.log");
    const bool reseeded = std::find(log.begin(), log.end(), "unbuilt: CheckRaceEnd") == log.end();
    const std::vector<std::string> played =
        RunRunner(tarvex::testing::RacerunPath(), {"--demo", demo, "--racer-state"}, "played");
    const std::vector<std::string> unoptimised =
        RunRunner(tarvex::testing::RacerunO0Path(), {"--demo", demo, "--racer-state"}, "played-O0");
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back(), "end frames frames 300");
    EXPECT_EQ(std::count_if(played.begin(), played.end(), [](const std::string& l) { return l.rfind("pre ", 0) == 0; }), 20);
    EXPECT_EQ(FirstDifference(RaceLines(live, reseeded), RaceLines(played, reseeded)), "");
    EXPECT_EQ(FirstDifference(played, unoptimised), "") << "this build, then racerun_O0";
    std::error_code ignored;
    fs::remove(demo, ignored);
  }
}

class FrameSkipTest : public testing::HeadlessGameTest {
 protected:
  void TearDown() override { SkipFrames = 0; }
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

}  // namespace
}  // namespace tarvex
