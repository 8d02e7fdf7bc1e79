// The real game with no input on the frame clock: the renderer choice takes
// its Direct3D default after 60 seconds, then the logos and the title follow
// each other with the attract demos of the sample tree between, in their
// order, each demo going back to the logos and the title; the window's close
// button in the title after the last demo ends the game through the whole
// shut-down, and a second run in a fresh folder logs the same lines.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/game_run.h"

namespace tarvex::e2e {
namespace {

// The window-message read at which the close button is pressed: in the
// title after the fourth demo (it spans reads of about 12300 to 13700: the
// renderer choice takes 1800 reads, each logo about 140, the title 1390, a
// demo about 950).
constexpr int AttractLoopQuitRead = 13000;

// The sample tree's demos, in the order they play: their courses' track files.
const char* const AttractLoopDemoTracks[] = {"island\\island%s.bin", "city\\city%s.bin",
                                             "ruin\\ruin%s.bin", "factory\\factry%s.bin"};

class EndToEndAttractLoop : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    LinkSampleTree();
  }
};

TEST_F(EndToEndAttractLoop, NoInputPlaysEachDemoBetweenTitlesThenQuitsTheSameWayTwice) {
  const RunOptions options = {
      .script = "# no input: only the close button\n" + std::to_string(AttractLoopQuitRead) + " quit\n",
      .clock = "frames",
      .timeLimit = std::chrono::seconds(600)};
  const RunResult first = Run(options);
  ExpectCleanEnd(first);

  // The renderer choice's default, then four rounds of logos, title and a
  // demo, the logos and the title once more, and the close button.
  const std::vector<std::string> logosAndTitle = {"OrviLogoScreen", "QuillhavenLogoScreen",
                                                  "RenderMode=RENDER_D3D", "TitleScreen"};
  std::vector<std::string> order = {"SwitchDriverScreen"};
  for (const char* track : AttractLoopDemoTracks) {
    order.insert(order.end(), logosAndTitle.begin(), logosAndTitle.end());
    order.push_back(std::string("LoadTrack3(") + track + ")");
    order.push_back("MAIN GAME LOOP!");
  }
  order.insert(order.end(), logosAndTitle.begin(), logosAndTitle.end());
  order.push_back("QuitTarvex called from GetPads (Alt_F4)");
  EXPECT_TRUE(LinesInOrder(first.lines, order)) << first.Describe();
  // Nothing else: no menu, and no race but the four demos.
  int races = 0, titles = 0;
  for (const std::string& line : first.lines) {
    races += line == "MAIN GAME LOOP!" ? 1 : 0;
    titles += line == "TitleScreen" ? 1 : 0;
    EXPECT_NE(line, "ModeSelectScreen");
  }
  EXPECT_EQ(races, 4);
  EXPECT_EQ(titles, 5);
  EXPECT_EQ(ReadFileBytes(GameFile("tarvex.inf")).size(), 160u);

  UseGameFolder(Root() / "second");
  LinkSampleTree();
  const RunResult second = Run(options);
  ExpectCleanEnd(second);
  EXPECT_EQ(StableLines(second), StableLines(first));
}

}  // namespace
}  // namespace tarvex::e2e
