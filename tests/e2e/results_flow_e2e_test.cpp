// The real game through a whole single race on the ruin (the shortest of
// the sample races: the player stands on the grid while the four computer
// racers drive their three laps) to the results screen, typed by an input
// script on the frame clock with the test trace on: the results screen
// shows its pictures, its replay choice replays the race just run with the
// live race's state on every frame, leaving the replay brings the results
// back, and leaving them returns to the menus, with the race counted in the
// save block. The run takes a few minutes (its suite is among the long ones).
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/game_run.h"

namespace tarvex::e2e {
namespace {

// The race frames' hashes of each race of the run, in order: a new race
// starts at its frame 0.
std::vector<std::vector<std::string>> ResultsFlowRaceHashes(const std::vector<std::string>& lines) {
  std::vector<std::vector<std::string>> races;
  for (const std::string& line : lines) {
    int frame = -1;
    char hash[32] = {};
    if (std::sscanf(line.c_str(), "race frame %d hash %16s", &frame, hash) != 2) continue;
    if (frame == 0) races.emplace_back();
    if (races.empty() || frame != static_cast<int>(races.back().size())) {
      ADD_FAILURE() << "race frame " << frame << " out of order";
      continue;
    }
    races.back().push_back(hash);
  }
  return races;
}

// One pixel of a grabbed picture (binary PPM, 8 bits a channel).
struct ResultsFlowPixel {
  int r = -1, g = -1, b = -1;
};

ResultsFlowPixel ResultsFlowPixelAt(const std::vector<u8>& ppm, int x, int y) {
  int width = 0, height = 0, depth = 0, used = 0;
  if (std::sscanf(reinterpret_cast<const char*>(ppm.data()), "P6 %d %d %d%n", &width, &height, &depth, &used) != 3 ||
      x < 0 || y < 0 || x >= width || y >= height) {
    return {};
  }
  const std::size_t at = static_cast<std::size_t>(used + 1) + 3 * (static_cast<std::size_t>(y) * width + x);
  if (at + 2 >= ppm.size()) return {};
  return {ppm[at], ppm[at + 1], ppm[at + 2]};
}

class EndToEndResultsFlow : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    LinkSampleTree();
  }
};

TEST_F(EndToEndResultsFlow, ARaceShowsItsResultsAndReplaysTheSameRace) {
  const std::string script =
      "SwitchDriverScreen+30 press Up\nSwitchDriverScreen+40 press Space\n"
      "TitleScreen+60 press Return\n"
      // A single race, the first character, the ruin (the third course item).
      "ModeSelectScreen+40 press Space\n"
      "CharacterSelectScreen+40 press Space\n"
      "CourseSelectScreen+40 press Right\n"
      "CourseSelectScreen+70 press Right\n"
      "CourseSelectScreen+100 press Space\n"
      // The results: a picture, then the replay (the cursor starts on it);
      // the replay is left with Start after a while, which brings the
      // results back, and these are left (two steps right) for the menus.
      "RaceResultsScreen+60 grab results\n"
      "RaceResultsScreen+80 press Space\n"
      "Replay+1500 press Return\n"
      "ReplayResultsScreen+80 press Right\n"
      "ReplayResultsScreen+100 press Right\n"
      "ReplayResultsScreen+120 press Space\n"
      "ModeSelectScreen+30 quit\n";
  const RunResult run = Run({.script = script, .trace = true, .timeLimit = std::chrono::seconds(900)});
  ExpectCleanEnd(run);
  EXPECT_TRUE(LinesInOrder(run.lines, {"LoadTrack3(ruin\\ruin%s.bin)", "MAIN GAME LOOP!", "results: RaceCount 1, records %s",
                                       "MAIN GAME LOOP!", "results: RaceCount 1, records %s", "ModeSelectScreen"}))
      << run.Describe();

  // The replay follows the live race frame by frame as far as it ran.
  const std::vector<std::vector<std::string>> races = ResultsFlowRaceHashes(run.rawLines);
  ASSERT_EQ(races.size(), 2u) << run.Describe();
  const std::vector<std::string>& live = races[0];
  const std::vector<std::string>& replay = races[1];
  EXPECT_GT(live.size(), 3000u);
  ASSERT_GT(replay.size(), 1000u);
  ASSERT_LE(replay.size(), live.size());
  for (std::size_t i = 0; i < replay.size(); ++i) {
    ASSERT_EQ(replay[i], live[i]) << "race frame " << i;
  }

  // The results picture: the three choice panels at their places (grid x
  // 32, 128 and 224, drawn at twice), each its own colour, none of them the
  // tinted background.
  const std::vector<u8> grab = ReadBytes(GameFile("results.ppm"));
  ASSERT_FALSE(grab.empty()) << "no results grab";
  const ResultsFlowPixel panels[3] = {ResultsFlowPixelAt(grab, 68, 396), ResultsFlowPixelAt(grab, 260, 396),
                                      ResultsFlowPixelAt(grab, 452, 396)};
  // The panels' plates: blue (replay), orange (race again), red (leave).
  EXPECT_GT(panels[0].b, panels[0].r + 60);
  EXPECT_GT(panels[1].r, panels[1].b + 80);
  EXPECT_GT(panels[1].g, panels[1].b + 30);
  EXPECT_GT(panels[2].r, panels[2].g + 80);
  EXPECT_GT(panels[2].r, panels[2].b + 80);
}

}  // namespace
}  // namespace tarvex::e2e
