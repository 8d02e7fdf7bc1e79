// End-to-end runs of the real game binary on the sample tree, driven by an
// input script on the frame clock: a run that a script ends is the same run
// every time; keys typed by the script reach the game's keyboard; a line
// anchored on the race acts in the attract demo's race and grabs its
// picture; a malformed script stops the game before anything runs.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "e2e/game_run.h"

namespace tarvex::e2e {
namespace {

// The title's line at its entry.
const std::string TitleLine = "TitleScreen";

class EndToEndScripted : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    LinkSampleTree();
  }
};

// The renderer choice accepted, then no input: the window's close button at
// a fixed read (in the title, whatever the logos take) ends the game through
// the pad reading's quit and the whole shut-down; the frame clock makes the
// clock measurement and everything after it read the same times, so a
// second run in a fresh folder logs the same lines.
TEST_F(EndToEndScripted, QuitAtAFixedReadEndsTheSameRunEveryTime) {
  const RunOptions options = {
      .script = AcceptTheRenderer + "# no input, then the close button\n\n  900 quit  \n",
      .clock = "frames"};
  const RunResult first = Run(options);
  ExpectCleanEnd(first);
  EXPECT_TRUE(LinesInOrder(first.rawLines, {TitleLine, "QuitTarvex called from GetPads (Alt_F4)",
                                            "QuitTarvex", "FreeTrackArrays done"}))
      << first.Describe();
  EXPECT_TRUE(LinesInOrder(first.lines, {"CalculateClockSpeed->time[0]=0", "%s->CPUSPEED=2147483647"}))
      << first.Describe();

  UseGameFolder(Root() / "second");
  LinkSampleTree();
  const RunResult second = Run(options);
  ExpectCleanEnd(second);
  EXPECT_EQ(StableLines(second), StableLines(first));
}

// Alt held while F4 is pressed, on the title: only the keyboard can end the
// game this way, since the script presses no close button.
TEST_F(EndToEndScripted, TypedKeysReachTheGamesKeyboard) {
  const RunResult run =
      Run({.script = AcceptTheRenderer + "TitleScreen+5 down Left Alt\nTitleScreen+6 press F4\n",
           .clock = "frames"});
  ExpectCleanEnd(run);
  EXPECT_TRUE(LinesInOrder(run.rawLines, {TitleLine, "QuitTarvex called from GetPads (Alt_F4)"}))
      << run.Describe();
}

// With no input the title gives way to the attract demo after 45 seconds of
// the frame clock; lines anchored on the race act in its race: a grab of
// its picture at the game view's size, then the close button.
TEST_F(EndToEndScripted, RaceAnchoredLinesActInTheAttractDemo) {
  const RunResult run =
      Run({.script = AcceptTheRenderer + "Race+3 grab race-frame\nRace+5 quit\n", .clock = "frames"});
  ExpectCleanEnd(run);
  EXPECT_TRUE(LinesInOrder(run.rawLines, {TitleLine, "InitLevel OK.", "MAIN GAME LOOP!",
                                          "QuitTarvex called from GetPads (Alt_F4)"}))
      << run.Describe();
  const auto size = FirstMatch(run.lines, "(SWIDTH=%i,SHEIGHT=%i,SBPP=%i,TWIDTH=%i)");
  ASSERT_TRUE(size.has_value()) << run.Describe();
  const std::string header =
      "P6\n" + std::to_string(size->at(0)) + " " + std::to_string(size->at(1)) + "\n255\n";
  const std::vector<u8> grab = ReadFileBytes(GameFile("race-frame.ppm"));
  ASSERT_EQ(grab.size(), header.size() + static_cast<std::size_t>(3 * size->at(0) * size->at(1)))
      << run.Describe();
  EXPECT_EQ(std::string(grab.begin(), grab.begin() + static_cast<long>(header.size())), header);
}

struct BadStartCase {
  const char* name;
  std::string script;
  std::string clock;
  const char* says;        // on stderr
};

void PrintTo(const BadStartCase& c, std::ostream* os) { *os << c.name; }

class EndToEndBadSwitches : public EndToEnd, public ::testing::WithParamInterface<BadStartCase> {};

// The game ends with status 2 and the reason on stderr before anything of it
// runs: no log, no settings written.
TEST_P(EndToEndBadSwitches, StopsBeforeTheWindowOpens) {
  const BadStartCase& c = GetParam();
  const RunResult run = Run({.script = c.script, .clock = c.clock});
  EXPECT_TRUE(run.exited && run.exitCode == 2) << run.Describe();
  EXPECT_NE(run.output.find(c.says), std::string::npos) << run.Describe();
  EXPECT_FALSE(std::filesystem::exists(GameFile("tarvex.log")));
  EXPECT_FALSE(std::filesystem::exists(GameFile("tarvex.inf")));
}

class EndToEndScriptFolder : public EndToEnd {};

// A script path that opens but cannot be read, a folder, is refused as a
// missing script is, rather than run as an empty script.
TEST_F(EndToEndScriptFolder, AFolderForTheScriptStopsBeforeTheWindowOpens) {
  const fs::path folder = GameFolder() / "script-folder";
  fs::create_directory(folder);
  const RunResult run = Run({.script = "", .env = {"TARVEX_INPUT_SCRIPT=" + folder.string()}});
  EXPECT_TRUE(run.exited && run.exitCode == 2) << run.Describe();
  EXPECT_NE(run.output.find("script-folder: cannot be read"), std::string::npos) << run.Describe();
  EXPECT_FALSE(std::filesystem::exists(GameFile("tarvex.log")));
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, EndToEndBadSwitches,
    ::testing::Values(
        BadStartCase{"UnknownAction", "# fine\n10 press Return\n\nTitleScreen+4 jump\n20 quit\n",
                     "frames", "line 4: unknown action \"jump\""},
        BadStartCase{"UnknownKey", "5 down NoSuchKey\n", "", "line 1: unknown key"},
        BadStartCase{"BadPadNumber", "0 pad 1 down a\n5 pad 5 down a\n", "frames", "line 2: bad pad number \"5\""},
        BadStartCase{"UnknownPadButton", "5 pad 2 press y\n", "", "line 1: unknown pad button or direction \"y\""},
        BadStartCase{"UnknownClock", "5 quit\n", "wall", "TARVEX_CLOCK: unknown clock \"wall\""}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tarvex::e2e
