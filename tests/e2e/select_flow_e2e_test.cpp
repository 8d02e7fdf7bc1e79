// The real game from the title through the selection screens into a race,
// typed by an input script on the frame clock: a single race on the city
// with the second character (software, a grab of every screen on the way),
// a time attack (Direct3D) and a race of two keyboard players who join on
// the join screen (software, the race grabbed in two views). Each run
// reaches its race on the course chosen and ends cleanly.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/game_run.h"

namespace tarvex::e2e {
namespace {

// The renderer choice: software is the item above the highlighted Direct3D.
const std::string SelectFlowSoftware =
    "SwitchDriverScreen+30 press Up\nSwitchDriverScreen+40 press Space\n";

// A picture the script grabbed: its size and pixels (RGB, rows top first);
// empty when the file is missing or not a picture of the header's size.
struct SelectFlowGrab : RgbPicture {
  bool RowBlack(int y) const {
    for (int x = 0; x < width; ++x) {
      const std::size_t at = 3 * (static_cast<std::size_t>(y) * width + x);
      if (rgb[at] != 0 || rgb[at + 1] != 0 || rgb[at + 2] != 0) return false;
    }
    return true;
  }
  bool Black() const {
    for (u8 c : rgb) {
      if (c != 0) return false;
    }
    return true;
  }
};

SelectFlowGrab ReadSelectFlowGrab(const fs::path& path) { return {ReadPpmPicture(path)}; }

struct SelectFlowCase {
  const char* name;
  std::string script;             // after the renderer choice
  bool software;
  std::vector<std::string> lines;  // patterns, in order
  // The pictures the script grabs, in the order it grabs them: each shows
  // something, and something other than the one before.
  std::vector<std::string> grabs;
  // The views the race's picture (the last grab) is split into: 1, 2 (one
  // above the other, a black border between), or 0 when not grabbed.
  int views;
  // Player 1's character in the race, as the trace line gives it (-1: not
  // checked).
  int character = -1;
};

void PrintTo(const SelectFlowCase& c, std::ostream* os) { *os << c.name; }

class EndToEndSelectFlow : public EndToEnd, public ::testing::WithParamInterface<SelectFlowCase> {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    LinkSampleTree();
  }
};

TEST_P(EndToEndSelectFlow, ReachesTheRaceOnTheCourseChosen) {
  const SelectFlowCase& c = GetParam();
  const RunResult run = Run({.script = (c.software ? SelectFlowSoftware : AcceptTheRenderer) +
                                       "TitleScreen+60 press Return\n" + c.script + "Race+70 quit\n",
                              .trace = true});
  ExpectCleanEnd(run);
  EXPECT_TRUE(LinesInOrder(run.lines, c.lines)) << run.Describe();
  if (c.character >= 0) {
    EXPECT_TRUE(LinesInOrder(run.rawLines, {"race player 1 character " + std::to_string(c.character)}))
        << run.Describe();
  }
  SelectFlowGrab last;
  for (const std::string& name : c.grabs) {
    SCOPED_TRACE(name);
    const SelectFlowGrab grab = ReadSelectFlowGrab(GameFolder() / (name + ".ppm"));
    ASSERT_FALSE(grab.rgb.empty()) << "no picture";
    EXPECT_FALSE(grab.Black());
    EXPECT_NE(grab.rgb, last.rgb);
    last = grab;
  }
  if (c.views != 0) {
    // The rows each side of the middle (one each side at 240 rows or fewer,
    // two above) are the border between two views one above the other; a
    // single view draws its scene there. The race has faded in by then.
    const int middle = last.height / 2;
    const int half = last.height <= 240 ? 1 : 2;
    bool border = true;
    for (int y = middle - half; y < middle + half; ++y) border = border && last.RowBlack(y);
    EXPECT_EQ(border, c.views == 2);
    EXPECT_FALSE(last.RowBlack(middle - 40));
    EXPECT_FALSE(last.RowBlack(middle + 40));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Flows, EndToEndSelectFlow,
    ::testing::Values(
        // Single race (the mode menu's first item), character 1, the city;
        // every screen grabbed once its fade-in is over (the cursors moved
        // on the character and course screens).
        SelectFlowCase{"SingleRaceOnTheCity",
                       "SwitchDriverScreen+25 grab screen0\n"
                       "OrviLogoScreen+40 grab screen1\n"
                       "QuillhavenLogoScreen+40 grab screen2\n"
                       "TitleScreen+40 grab screen3\n"
                       "ModeSelectScreen+30 grab screen4\n"
                       "ModeSelectScreen+40 press Space\n"
                       "CharacterSelectScreen+40 press Right\n"
                       "CharacterSelectScreen+60 grab screen5\n"
                       "CharacterSelectScreen+70 press Space\n"
                       "CourseSelectScreen+40 press Right\n"
                       "CourseSelectScreen+60 grab screen6\n"
                       "CourseSelectScreen+70 press Space\n"
                       "Race+60 grab screen7\n",
                       true,
                       {"RenderMode=RENDER_SOFT", "ModeSelectScreen", "CharacterSelectScreen",
                        "CourseSelectScreen", "LoadTrack3(city\\city%s.bin)", "InitLevel OK.",
                        "MAIN GAME LOOP!"},
                       {"screen0", "screen1", "screen2", "screen3", "screen4", "screen5", "screen6",
                        "screen7"},
                       1,
                       1},
        // Time attack (the mode menu's second item), its first kind, the
        // ruin, in Direct3D.
        SelectFlowCase{"TimeAttackOnTheRuin",
                       "ModeSelectScreen+40 press Right\n"
                       "ModeSelectScreen+70 press Space\n"
                       "TimeAttackModeSelectScreen+40 press Space\n"
                       "CharacterSelectScreen+40 press Space\n"
                       "CourseSelectScreen+40 press Right\n"
                       "CourseSelectScreen+70 press Right\n"
                       "CourseSelectScreen+100 press Space\n",
                       false,
                       {"RenderMode=RENDER_D3D", "ModeSelectScreen", "TimeAttackModeSelectScreen",
                        "CharacterSelectScreen", "CourseSelectScreen",
                        "LoadTrack3(ruin\\ruin%s.bin)", "MAIN GAME LOOP!"},
                       {},
                       0},
        // Multiplayer: both keyboard players join (Space, Keypad 0 are
        // their A), pick the race kind, confirm the characters they stand
        // on, and race on the island.
        SelectFlowCase{"TwoKeyboardPlayersOnTheIsland",
                       "ModeSelectScreen+40 press Right\n"
                       "ModeSelectScreen+70 press Right\n"
                       "ModeSelectScreen+100 press Space\n"
                       "MultiPlayerScreen+40 press Space\n"
                       "MultiPlayerScreen+50 press Keypad 0\n"
                       "MultiPlayerModeSelectScreen+40 press Space\n"
                       "CharacterSelectScreen+40 press Space\n"
                       "CharacterSelectScreen+45 press Keypad 0\n"
                       "CourseSelectScreen+40 press Space\n"
                       "Race+60 grab race\n",
                       true,
                       {"ModeSelectScreen", "MultiPlayerScreen", "MultiPlayerModeSelectScreen",
                        "CharacterSelectScreen", "CourseSelectScreen",
                        "LoadTrack3(island\\island%s.bin)", "MAIN GAME LOOP!"},
                       {"race"},
                       2}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tarvex::e2e
