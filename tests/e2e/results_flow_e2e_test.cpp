// The real game through a whole single race on the ruin (the shortest of
// the sample races: the player stands on the grid while the four computer
// racers drive their three laps) to the results screen, typed by an input
// script on the frame clock with the test trace on: the results screen
// shows its pictures, its replay choice replays the race just run with the
// live race's state on every frame, leaving the replay brings the results
// back, and leaving them returns to the menus, with the race counted in the
// save block. The run takes a few minutes (its suite is among the long ones).
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/game_run.h"

namespace tarvex::e2e {
namespace {

// The race frames' hashes of each run of the race loop (the race, its
// podium, the replay), in order, and for each the number of results screens
// before it: a new run starts at its frame 0.
struct ResultsFlowRace {
  int resultsBefore = 0;
  std::vector<std::string> hashes;
};

std::vector<ResultsFlowRace> ResultsFlowRaceHashes(const std::vector<std::string>& lines) {
  std::vector<ResultsFlowRace> races;
  int results = 0;
  for (const std::string& line : lines) {
    if (line.starts_with("results: ")) ++results;
    int frame = -1;
    char hash[32] = {};
    if (std::sscanf(line.c_str(), "race frame %d hash %16s", &frame, hash) != 2) continue;
    if (frame == 0) races.push_back({results, {}});
    if (races.empty() || frame != static_cast<int>(races.back().hashes.size())) {
      ADD_FAILURE() << "race frame " << frame << " out of order";
      continue;
    }
    races.back().hashes.push_back(hash);
  }
  return races;
}

// The pixel of a grabbed picture at the point (x, y) of the 640 x 480
// layout, whatever the screen's size.
struct ResultsFlowPixel {
  int r = -1, g = -1, b = -1;
};

ResultsFlowPixel ResultsFlowPixelAt(const RgbPicture& grab, int x, int y) {
  x = x * grab.width / 640;
  y = y * grab.height / 480;
  if (grab.Empty() || x < 0 || y < 0 || x >= grab.width || y >= grab.height) {
    ADD_FAILURE() << "not a picture holding (" << x << ", " << y << "): " << grab.width << " x " << grab.height;
    return {};
  }
  const u8* p = grab.At(x, y);
  return {p[0], p[1], p[2]};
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
      "ReplayResultsScreen+130 press Right\n"
      "ReplayResultsScreen+180 press Space\n"
      // Back in the menus, the close button.
      "ReplayResultsScreen+320 quit\n";
  const RunResult run = Run({.script = script, .trace = true, .timeLimit = std::chrono::seconds(900)});
  ExpectCleanEnd(run);
  EXPECT_TRUE(LinesInOrder(run.lines, {"LoadTrack3(ruin\\ruin%s.bin)", "MAIN GAME LOOP!", "results: RaceCount 1, records %s",
                                       "MAIN GAME LOOP!", "results: RaceCount 1, records %s", "ModeSelectScreen"}))
      << run.Describe();

  // The replay (the first race after the first results) follows the live
  // race (the run's first) frame by frame until Start leaves it (its last
  // frames are the fade-out that leaving starts).
  const std::vector<ResultsFlowRace> races = ResultsFlowRaceHashes(run.rawLines);
  ASSERT_GE(races.size(), 3u) << run.Describe();
  ASSERT_EQ(races[0].resultsBefore, 0);
  const auto replayRun = std::find_if(races.begin(), races.end(), [](const ResultsFlowRace& r) { return r.resultsBefore == 1; });
  ASSERT_NE(replayRun, races.end()) << run.Describe();
  const std::vector<std::string>& live = races[0].hashes;
  const std::vector<std::string>& replay = replayRun->hashes;
  EXPECT_GT(live.size(), 3000u);
  ASSERT_GT(replay.size(), 1000u);
  ASSERT_LE(replay.size(), live.size());
  constexpr std::size_t leaving = 40;
  for (std::size_t i = 0; i + leaving < replay.size(); ++i) {
    ASSERT_EQ(replay[i], live[i]) << "race frame " << i;
  }

  // The results picture: the panels' labels and the replay choice under its
  // highlight, each in its own plate colour, none of them the tinted
  // background.
  const RgbPicture grab = ReadPpmPicture(GameFile("results.ppm"));
  ASSERT_FALSE(grab.Empty()) << "no results grab";
  const ResultsFlowPixel lap = ResultsFlowPixelAt(grab, 30, 220);      // "LAP 1"
  const ResultsFlowPixel race = ResultsFlowPixelAt(grab, 286, 220);    // "RACE TIME"
  const ResultsFlowPixel record = ResultsFlowPixelAt(grab, 286, 260);  // "LAP RECORD"
  const ResultsFlowPixel replayPanel = ResultsFlowPixelAt(grab, 68, 396);
  EXPECT_GT(lap.b, lap.r + 60);
  EXPECT_GT(race.r, race.g + 50);
  EXPECT_GT(race.b, race.g + 50);
  EXPECT_GT(record.r, record.b + 80);
  EXPECT_GT(record.g, record.b + 50);
  EXPECT_GT(replayPanel.b, replayPanel.r + 60);
}

}  // namespace
}  // namespace tarvex::e2e
