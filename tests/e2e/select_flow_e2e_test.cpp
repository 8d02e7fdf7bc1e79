// The real game from the title through the selection screens into a race,
// typed by an input script on the frame clock: a single race on the city
// with the second character (Direct3D), a time attack (software) and a race
// of two keyboard players who join on the join screen (software). Each run
// reaches its race on the course chosen and ends cleanly.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e/game_run.h"

namespace tarvex::e2e {
namespace {

// The renderer choice: software is the item above the highlighted Direct3D.
const std::string SelectFlowSoftware =
    "SwitchDriverScreen+30 press Up\nSwitchDriverScreen+40 press Space\n";

struct SelectFlowCase {
  const char* name;
  std::string script;             // after the renderer choice
  bool software;
  std::vector<std::string> lines;  // patterns, in order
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
                                       "TitleScreen+60 press Return\n" + c.script + "Race+30 quit\n"});
  ExpectCleanEnd(run);
  EXPECT_TRUE(LinesInOrder(run.lines, c.lines)) << run.Describe();
}

INSTANTIATE_TEST_SUITE_P(
    Flows, EndToEndSelectFlow,
    ::testing::Values(
        // Single race (the mode menu's first item), character 1, the city.
        SelectFlowCase{"SingleRaceOnTheCity",
                       "ModeSelectScreen+40 press Space\n"
                       "CharacterSelectScreen+40 press Right\n"
                       "CharacterSelectScreen+70 press Space\n"
                       "CourseSelectScreen+40 press Right\n"
                       "CourseSelectScreen+70 press Space\n",
                       false,
                       {"RenderMode=RENDER_D3D", "ModeSelectScreen", "CharacterSelectScreen",
                        "CourseSelectScreen", "LoadTrack3(city\\city%s.bin)", "InitLevel OK.",
                        "MAIN GAME LOOP!"}},
        // Time attack (the mode menu's second item), its first kind, the
        // ruin.
        SelectFlowCase{"TimeAttackOnTheRuin",
                       "ModeSelectScreen+40 press Right\n"
                       "ModeSelectScreen+70 press Space\n"
                       "TimeAttackModeSelectScreen+40 press Space\n"
                       "CharacterSelectScreen+40 press Space\n"
                       "CourseSelectScreen+40 press Right\n"
                       "CourseSelectScreen+70 press Right\n"
                       "CourseSelectScreen+100 press Space\n",
                       true,
                       {"RenderMode=RENDER_SOFT", "ModeSelectScreen", "TimeAttackModeSelectScreen",
                        "CharacterSelectScreen", "CourseSelectScreen",
                        "LoadTrack3(ruin\\ruin%s.bin)", "MAIN GAME LOOP!"}},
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
                       "CourseSelectScreen+40 press Space\n",
                       true,
                       {"ModeSelectScreen", "MultiPlayerScreen", "MultiPlayerModeSelectScreen",
                        "CharacterSelectScreen", "CourseSelectScreen",
                        "LoadTrack3(island\\island%s.bin)", "MAIN GAME LOOP!"}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tarvex::e2e
