// The rival through the real game, in both renderers, typed by an input
// script on the frame clock with the test trace on: a single race on the
// ruin that the player finishes in the first three with all five tokens and
// the course's emeralds (the race runner's follower drives it first,
// steering through the pick-ups, and its pads become the keys) goes on to
// the rival introduction, the rival race (the player stands on the grid, so
// the rival wins it), its podium, the emerald tally and the menus, with no
// results screen; the records and the progress of that flow are in the save
// slot the player then saves into.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/driven_race.h"
#include "e2e/game_run.h"
#include "base/save_block.h"
#include "base/settings.h"

namespace tarvex::e2e {
namespace {

// A race of three laps, the rival race and the screens after them, under
// the sanitizers.
constexpr auto RivalRunTime = std::chrono::seconds(900);

// The race runner's line "NAME N", or -1.
int RivalRunnerValue(const std::string& output, const std::string& name) {
  int value = -1;
  for (const std::string& line : SplitLines(output)) {
    if (line.starts_with(name + " ")) std::sscanf(line.c_str() + name.size() + 1, "%d", &value);
  }
  return value;
}

// Player 1's place after the runner's last frame (its last "racer 0" line).
int RivalRunnerPlace(const std::string& output) {
  int place = -1;
  for (const std::string& line : SplitLines(output)) {
    int p = 0;
    if (std::sscanf(line.c_str(), "racer 0 %*d %*d %*d %*d %*d %*d %d", &p) == 1) place = p;
  }
  return place;
}

// The race loops of the run, in order: for each its number of race frames
// (the trace numbers each loop's frames from 0).
std::vector<int> RivalRaceLoops(const std::vector<std::string>& lines) {
  std::vector<int> loops;
  for (const std::string& line : lines) {
    int frame = -1;
    if (std::sscanf(line.c_str(), "race frame %d hash", &frame) != 1) continue;
    if (frame == 0) loops.push_back(0);
    if (!loops.empty()) ++loops.back();
  }
  return loops;
}

// A settings file of the defaults with the easy difficulty and clear
// weather, as the runner's race has them, and Direct3D at 320 x 240 (the
// software renderer starts there too), which draws the long run fastest.
void WriteRivalSettings(const fs::path& path) {
  const GameSettingsBlock saved = GameSettings;
  InitOptionDefaults();
  GameSettings.Difficulty = 0;
  GameSettings.WeatherSetting = 1;
  GameSettings.D3DMode = 320 << 16 | 240;
  u8 image[GameSettingsSize];
  GameSettingsToBytes(GameSettings, image);
  GameSettings = saved;
  WriteFileBytes(path, std::vector<u8>(std::begin(image), std::end(image)));
}

// The pixel of a grab at a point of the 640 x 480 layout, and whether it
// has a gem's colour: the ruin's gems are yellow and orange (full red, far
// less blue), the tally's background a dark blue-green.
bool RivalGemColoured(const RgbPicture& grab, int x, int y) {
  if (grab.width == 0) return false;
  const u8* p = &grab.rgb[3 * (static_cast<std::size_t>(y * grab.height / 480) * grab.width + x * grab.width / 640)];
  return p[0] >= 150 && p[2] + 100 <= p[0];
}

class EndToEndRival : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    LinkSampleTree();
    fs::remove(GameFile("save"));
    fs::create_directory(GameFile("save"));
    WriteRivalSettings(GameFile("tarvex.inf"));
  }

  void RunRivalFlow(bool direct3d);
};

void EndToEndRival::RunRivalFlow(bool direct3d) {
  const DrivenRace race = DriveRace(Root() / "runner", "--course 4 --chars 0,1,2,3,4 --racers 5 --players 1 "
                                                       "--frames 9000 --weather 0 --time 0 --difficulty 0 --pickups");
  ASSERT_TRUE(race.ran);
  ASSERT_GT(race.finishFrame, 0) << "the follower did not finish the race\n" << race.output;
  const int place = RivalRunnerPlace(race.output);
  const int emeralds = RivalRunnerValue(race.output, "emeralds");
  ASSERT_EQ(RivalRunnerValue(race.output, "tokens"), 5) << race.output;
  ASSERT_GE(place, 1);
  ASSERT_LE(place, 3);
  ASSERT_NE(emeralds, 0) << "the follower took no emerald";

  // The renderer; the title; the mode menu's first item (a single race),
  // counted from the title since the mode menu is entered again at the
  // end; the first character; the ruin (the third course item).
  std::string script = direct3d ? AcceptTheRenderer : "SwitchDriverScreen+30 press Up\nSwitchDriverScreen+40 press Space\n";
  script +=
      "TitleScreen+60 press Return\nTitleScreen+300 press Space\n"
      "CharacterSelectScreen+40 press Space\n"
      "CourseSelectScreen+40 press Right\nCourseSelectScreen+70 press Right\nCourseSelectScreen+100 press Space\n";
  // The race's keys, counted from its entry so that they act in it alone;
  // the introduction starts on the read after the race's last frame.
  script += DrivenRaceScript(race, true);
  const s64 intro = race.preRoll + 1 + static_cast<s64>(race.hashes.size());
  script += "Race+" + std::to_string(intro + 60) + " grab intro\n";
  // A picture of each race after its start signal: the rival race's is the
  // one left.
  script += "RaceGo+90 grab rival\n";
  script += "EmeraldTallyScreen+100 grab tally\n";
  // Back in the mode menu (on its first item): the options' second item,
  // save into slot 1 (left to the save action, accept); the ranking.
  script +=
      "EmeraldTallyScreen+400 press Right\nEmeraldTallyScreen+430 press Right\n"
      "EmeraldTallyScreen+460 press Right\nEmeraldTallyScreen+490 press Right\n"
      "EmeraldTallyScreen+520 press Space\n"
      "EmeraldTallyScreen+610 press Down\nEmeraldTallyScreen+620 press Space\n"
      "LoadSaveScreen+40 press Left\nLoadSaveScreen+70 press Space\n"
      "LoadSaveScreen+170 press Up\nLoadSaveScreen+180 press Space\n"
      "TimeRankingScreen+40 grab ranking\nTimeRankingScreen+60 quit\n";
  // A run that misses its way ends all the same (the whole run takes fewer
  // than 10,000 reads).
  script += "20000 quit\n";

  const RunResult run = Run({.script = script, .trace = true, .timeLimit = RivalRunTime});
  ExpectCleanEnd(run);
  EXPECT_TRUE(AnyLineMatches(run.lines, direct3d ? "RenderMode=RENDER_D3D" : "RenderMode=RENDER_SOFT")) << run.Describe();
  // The race, the introduction, the rival race and its podium, each a race
  // loop of its own; the tally; the menus; no results screen.
  ASSERT_TRUE(LinesInOrder(run.lines, {"LoadTrack3(ruin\\%s)", "MAIN GAME LOOP!", "MAIN GAME LOOP!", "MAIN GAME LOOP!",
                                       "PlayCD(CD_PODIUM)", "MAIN GAME LOOP!", "EmeraldTallyScreen", "ModeSelectScreen",
                                       "LoadSaveScreen", "TimeRankingScreen"}))
      << run.Describe();
  EXPECT_FALSE(AnyLineMatches(run.lines, "results: %s")) << run.Describe();

  // The keys drove the game's race as the runner's pads drove its own.
  const std::vector<std::string> hashes = FirstRaceHashes(run.rawLines);
  ASSERT_EQ(hashes.size(), race.hashes.size()) << run.Describe();
  for (std::size_t i = 0; i < hashes.size(); ++i) ASSERT_EQ(hashes[i], race.hashes[i]) << "race frame " << i;
  // The introduction ends 4 seconds and 16 frames after it starts (with
  // its fade-out); the rival race runs the rival's three laps; the podium
  // ends after 8 seconds (with its fade-out).
  const std::vector<int> loops = RivalRaceLoops(run.rawLines);
  ASSERT_EQ(loops.size(), 4u) << run.Describe();
  EXPECT_GE(loops[1], 4 * 30 + 16);
  EXPECT_LE(loops[1], 4 * 30 + 16 + 20);
  EXPECT_GT(loops[2], 1000);
  EXPECT_GE(loops[3], 8 * 30);
  EXPECT_LE(loops[3], 8 * 30 + 20);

  // The slot: the race's records and win, the rival met and not beaten,
  // the emeralds collected when the race was won.
  const std::vector<u8> saved = ReadFileBytes(GameFile("save/r01.sav"));
  ASSERT_EQ(saved.size(), SaveBlockSize) << run.Describe();
  SaveBlockRecord block{};
  SaveBlockFromBytes(block, saved.data(), saved.size());
  const s32 total = 2 * static_cast<s32>(race.finishFrame - 60);  // two ticks a frame from the start signal
  const int ruin = 4 - 1;                                          // course 4's entries
  EXPECT_EQ(block.courseRecord[0][ruin], total);
  EXPECT_EQ(block.characterRecord[0].rows[0][ruin], total);
  EXPECT_LT(block.courseRecord[1][ruin], total / 2);
  EXPECT_EQ(block.courseState[ruin], place == 1 ? 2 : 1);
  EXPECT_EQ(block.characterCourseWon[0][ruin], place == 1 ? 1 : 0);
  EXPECT_EQ(block.characterWins[0], place == 1 ? 1 : 0);
  EXPECT_EQ(block.characterState[8], 1);  // the ruin's rival
  for (int gem = 0; gem < 7; ++gem) {
    // The ruin's gems are 3 (its first emerald) and 4 (its second).
    const bool taken = (gem == 3 && (emeralds & 1) != 0) || (gem == 4 && (emeralds & 2) != 0);
    EXPECT_EQ(block.emeraldState[gem], taken && place == 1 ? 2 : 0) << "gem " << gem;
  }

  for (const char* grab : {"intro.ppm", "rival.ppm", "ranking.ppm"}) {
    EXPECT_GT(ReadPpmPicture(GameFile(grab)).width, 0) << grab;
  }
  // The tally: the small gems of the collection at their places (a gem at
  // (x, y) drawn 128 x 96 at (2x + 256, 192 - 2y)), the ruin's gems 3 and
  // 4 among them when the race was won; the course's two taken gems large
  // at the top (drawn 160 x 128 at (2x - 80, 2y - 64) from (182, 40) and
  // (272, 40)), where they stay when the race was won.
  const RgbPicture tally = ReadPpmPicture(GameFile("tally.ppm"));
  ASSERT_GT(tally.width, 0) << "no tally grab";
  static constexpr int GemPlace[7][2] = {{-111, -25}, {-37, -25}, {37, -25}, {111, -25}, {-75, -75}, {0, -75}, {75, -75}};
  for (int gem = 0; gem < 7; ++gem) {
    const bool shown = block.emeraldState[gem] == 2;
    EXPECT_EQ(RivalGemColoured(tally, 2 * GemPlace[gem][0] + 320, 240 - 2 * GemPlace[gem][1]), shown) << "gem " << gem;
  }
  if (place == 1) {
    EXPECT_TRUE(RivalGemColoured(tally, 2 * 182, 2 * 40)) << "the first taken gem";
    EXPECT_TRUE(RivalGemColoured(tally, 2 * 272, 2 * 40)) << "the second taken gem";
  }
}

TEST_F(EndToEndRival, ATokenRaceWonLeadsThroughTheRivalRaceAndTheTallyToTheMenusSoftware) { RunRivalFlow(false); }

TEST_F(EndToEndRival, ATokenRaceWonLeadsThroughTheRivalRaceAndTheTallyToTheMenusDirect3D) { RunRivalFlow(true); }

}  // namespace
}  // namespace tarvex::e2e
