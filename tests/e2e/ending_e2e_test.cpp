// The ending through the real game (software renderer), typed by an input
// script on the frame clock with the test trace on: a save slot in which
// the whole collection is complete and the emerald course open is loaded,
// a single race on the emerald course is won (the race runner's follower
// drives it first, and its pads become the keys), and leaving its results runs
// the ending: the gem picture, the winning character's picture, the 37
// credits pages in order, each for its seconds (one skipped with START),
// the closing picture, and then the logos of a new start; START with
// accept stops the credits on the page it is pressed on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "e2e/driven_race.h"
#include "e2e/game_run.h"
#include "base/save_block.h"
#include "base/settings.h"

namespace tarvex::e2e {
namespace {

// A race of three laps on the emerald course and the whole ending, under
// the sanitizers.
constexpr auto EndingRunTime = std::chrono::seconds(1500);

// The slot: every character selectable, every emerald collected, the four
// courses won and the emerald course open; records at ten minutes.
std::vector<u8> EndingSaveSlot() {
  SaveBlockRecord b{};
  for (s32& s : b.courseState) s = 2;
  b.courseState[4] = 1;
  for (s32& s : b.characterState) s = 2;
  for (s32& s : b.emeraldState) s = 2;
  for (auto& row : b.courseRecord) std::fill(std::begin(row), std::end(row), 600 * 30);
  for (CharacterRecordEntry& c : b.characterRecord) {
    for (auto& row : c.rows) std::fill(std::begin(row), std::end(row), 600 * 30);
  }
  u8 bytes[SaveBlockSize];
  SaveBlockToBytes(b, bytes);
  return std::vector<u8>(bytes, bytes + SaveBlockSize);
}

// A grab and the pixel of it at a point of the 640 x 480 layout.
struct EndingPicture : RgbPicture {
  explicit EndingPicture(RgbPicture grab) : RgbPicture(std::move(grab)) {}
  const u8* At(int x, int y) const {
    return &rgb[3 * (static_cast<std::size_t>(y * height / 480) * width + x * width / 640)];
  }
};

EndingPicture EndingReadPpm(const fs::path& path) { return EndingPicture(ReadPpmPicture(path)); }

// Whether the grab shows the 640 x 480 picture file: at four points in five
// of a grid (a gradient loses more to the screen's depth than this allows), each channel within the loss of a 15- or 16-bit screen of one
// of the file's pixels that the grab's pixel stands for.
::testing::AssertionResult EndingShows(const EndingPicture& grab, const std::vector<u8>& picture) {
  if (grab.width == 0 || picture.size() != 640u * 480 * 3) return ::testing::AssertionFailure() << "no picture";
  int points = 0, matched = 0;
  for (int y = 20; y < 480; y += 40) {
    for (int x = 20; x < 640; x += 40) {
      const u8* g = grab.At(x, y);
      const int x0 = x * grab.width / 640 * 640 / grab.width, y0 = y * grab.height / 480 * 480 / grab.height;
      bool same = false;
      for (int dy = 0; dy < 480 / grab.height && !same; ++dy) {
        for (int dx = 0; dx < 640 / grab.width && !same; ++dx) {
          const u8* f = &picture[3 * (static_cast<std::size_t>(y0 + dy) * 640 + x0 + dx)];
          same = std::abs(g[0] - f[0]) <= 12 && std::abs(g[1] - f[1]) <= 12 && std::abs(g[2] - f[2]) <= 12;
        }
      }
      ++points;
      if (same) ++matched;
    }
  }
  if (matched * 5 >= points * 4) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << matched << " of " << points << " points as in the file";
}

struct EndingShown {
  std::string what;
  int number, frames, seconds, result;
};

std::vector<EndingShown> EndingSequence(const std::vector<std::string>& lines) {
  std::vector<EndingShown> out;
  for (const std::string& line : lines) {
    for (const char* what : {"ending picture", "credits page"}) {
      if (auto n = MatchLine(std::string(what) + " %i: %i frames, %i seconds, result %i", line)) {
        out.push_back({what, static_cast<int>((*n)[0]), static_cast<int>((*n)[1]), static_cast<int>((*n)[2]),
                       static_cast<int>((*n)[3])});
      }
    }
  }
  return out;
}

class EndToEndEnding : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    LinkSampleTree();
    fs::remove(GameFile("save"));
    fs::create_directory(GameFile("save"));
    WriteFileBytes(GameFile("save/r01.sav"), EndingSaveSlot());
  }

  // The win and the results left, then `credits` (lines for the ending):
  // the run, with the test trace on.
  RunResult RunEnding(const std::string& credits);
};

// The credits page START skips, and the read after the credits' entry at
// which it is pressed: the two pictures and pages 0 and 1 take 150 + 149 +
// 2 x 149 reads, so this is page 2's 43rd frame, past its fade-in.
constexpr int EndingSkippedPage = 2;
constexpr int EndingSkipRead = 640;

RunResult EndToEndEnding::RunEnding(const std::string& credits) {
  // The easy difficulty and clear weather, the rest as the options'
  // defaults; the runner drives the same race first.
  WriteClearWeatherSettings(GameFile("tarvex.inf"), 0);
  const DrivenRace race = DriveRace(Root() / "runner", "--course 5 --chars 0,1,2,3,4 --racers 5 --players 1 "
                                                       "--frames 9000 --weather 0 --time 0 --difficulty 0");
  if (!race.ran || race.finishFrame < 0) {
    ADD_FAILURE() << "the follower did not finish the emerald course\n" << race.output;
    return {};
  }
  const std::string script =
      // Software; the title; the mode menu's options, their load and save
      // item; slot 1 loaded (accept, yes, accept); back to the options,
      // out of them, and the mode menu's first item (a single race).
      "SwitchDriverScreen+30 press Up\nSwitchDriverScreen+40 press Space\n"
      "TitleScreen+60 press Return\n"
      "ModeSelectScreen+40 press Right\nModeSelectScreen+70 press Right\n"
      "ModeSelectScreen+100 press Right\nModeSelectScreen+130 press Right\n"
      "ModeSelectScreen+160 press Space\n"
      "ModeSelectScreen+250 press Down\nModeSelectScreen+260 press Space\n"
      "LoadSaveScreen+40 press Space\nLoadSaveScreen+55 press Left\nLoadSaveScreen+70 press Space\n"
      "LoadSaveScreen+170 press Escape\n"
      "LoadSaveScreen+260 press Left\nLoadSaveScreen+290 press Left\n"
      "LoadSaveScreen+320 press Left\nLoadSaveScreen+350 press Left\n"
      "LoadSaveScreen+380 press Space\n"
      // The first character; the emerald course (the fifth item).
      "CharacterSelectScreen+40 press Space\n"
      "CourseSelectScreen+40 press Right\nCourseSelectScreen+70 press Right\n"
      "CourseSelectScreen+100 press Right\nCourseSelectScreen+130 press Right\n"
      "CourseSelectScreen+160 press Space\n" +
      DrivenRaceScript(race) +
      // The results left (two steps right from the replay, accept).
      "RaceResultsScreen+80 press Right\nRaceResultsScreen+130 press Right\n"
      "RaceResultsScreen+180 press Space\n" +
      credits;
  return Run({.script = script, .trace = true, .timeLimit = EndingRunTime});
}

TEST_F(EndToEndEnding, AWinOnTheEmeraldCourseRunsTheEndingThenTheLogos) {
  // The two pictures, a credits page, START on page 2; the logo of the new
  // start (its last entry's grab is kept); the close button in the title
  // that follows.
  const RunResult run = RunEnding("CreditsScreen+60 grab gems\nCreditsScreen+220 grab character\n"
                                         "CreditsScreen+380 grab page\n"
                                         "CreditsScreen+" + std::to_string(EndingSkipRead) + " press Return\n"
                                         "OrviLogoScreen+40 grab logo\n"
                                         "CreditsScreen+6800 quit\n");
  ExpectCleanEnd(run);
  ASSERT_TRUE(LinesInOrder(run.lines, {"LoadTrack3(emerald\\%s)", "MAIN GAME LOOP!", "results: %s",
                                       "ending picture 0: %s", "ending picture 11: %s", "OrviLogoScreen",
                                       "QuillhavenLogoScreen", "TitleScreen"}))
      << run.Describe();

  // The gem picture (the collection is complete), the first character's,
  // pages 0 to 36 and the closing picture, in that order, each until its
  // seconds count exceeds 4 (20 on the last page) and then its fade-out;
  // the page START was pressed on ended early and the next came.
  std::vector<EndingShown> expected = {{"ending picture", 0, 0, 0, 1}, {"ending picture", 1, 0, 0, 1}};
  for (int page = 0; page < 37; ++page) expected.push_back({"credits page", page, 0, 0, 1});
  expected.push_back({"ending picture", 11, 0, 0, 1});
  const std::vector<EndingShown> shown = EndingSequence(run.lines);
  ASSERT_EQ(shown.size(), expected.size()) << run.Describe();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    const EndingShown& s = shown[i];
    SCOPED_TRACE(s.what + " " + std::to_string(s.number));
    EXPECT_EQ(s.what, expected[i].what);
    EXPECT_EQ(s.number, expected[i].number);
    EXPECT_EQ(s.result, 1);
    const bool last = s.what == "credits page" && s.number == 36;
    const bool skipped = s.what == "credits page" && s.number == EndingSkippedPage;
    const int limit = last ? 20 : 4;
    if (skipped) {
      EXPECT_LE(s.seconds, 4);
      EXPECT_LT(s.frames, 4 * 30);
    } else {
      EXPECT_GT(s.seconds, limit);
      EXPECT_LE(s.seconds, limit + 2);
      EXPECT_GT(s.frames, limit * 30);
      EXPECT_LE(s.frames, (limit + 2) * 30);
    }
  }

  // The grabs show the pictures of the files; the two ending pictures are
  // told apart.
  const std::vector<u8> gems = ReadFileBytes(GameFile("bin/end/emeralds.raw"));
  const std::vector<u8> brisko = ReadFileBytes(GameFile("bin/end/brisko.raw"));
  const EndingPicture gemsGrab = EndingReadPpm(GameFile("gems.ppm"));
  const EndingPicture characterGrab = EndingReadPpm(GameFile("character.ppm"));
  EXPECT_TRUE(EndingShows(gemsGrab, gems));
  EXPECT_TRUE(EndingShows(characterGrab, brisko));
  EXPECT_FALSE(EndingShows(gemsGrab, brisko));
  EXPECT_FALSE(EndingShows(characterGrab, gems));
  EXPECT_FALSE(EndingShows(EndingReadPpm(GameFile("page.ppm")), brisko));
  EXPECT_TRUE(EndingShows(EndingReadPpm(GameFile("logo.ppm")), ReadFileBytes(GameFile("bin/titles/orvilogo.raw"))));
}

// START with accept on page 5, once its fade-in is over: the page fades out
// with the result that stops the sequence, no page or closing picture
// follows, and the logos of a new start come next.
TEST_F(EndToEndEnding, StartWithAcceptStopsTheCredits) {
  const int read = 150 + 149 + 5 * 149 + 40;
  const RunResult run = RunEnding("CreditsScreen+" + std::to_string(read) + " down Return\n"
                                         "CreditsScreen+" + std::to_string(read) + " down Space\n"
                                         "CreditsScreen+" + std::to_string(read + 3) + " up Return\n"
                                         "CreditsScreen+" + std::to_string(read + 3) + " up Space\n"
                                         "CreditsScreen+1500 quit\n");
  ExpectCleanEnd(run);
  const std::vector<EndingShown> shown = EndingSequence(run.lines);
  ASSERT_EQ(shown.size(), 2u + 6u) << run.Describe();
  for (std::size_t i = 0; i < shown.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shown[i].what, i < 2 ? "ending picture" : "credits page");
    EXPECT_EQ(shown[i].number, i < 2 ? static_cast<int>(i) : static_cast<int>(i) - 2);
    EXPECT_EQ(shown[i].result, i + 1 < shown.size() ? 1 : 0);
  }
  EXPECT_LT(shown.back().frames, 4 * 30);
  EXPECT_TRUE(LinesInOrder(run.lines, {"credits page 5: %s, result 0", "OrviLogoScreen"})) << run.Describe();
}

}  // namespace
}  // namespace tarvex::e2e
