// A newcomer's first race through the real game, with exactly the keys the
// README's "Keys on the screens" and its first race name, on the frame
// clock: Space on the renderer choice (Direct3D, the highlighted item),
// Enter on the title, Space on the mode menu, the character and the course;
// in the race Up, Left and Right, as the race runner's follower drove the
// same race (e2e/driven_race.h), to the finish; on the results Right twice
// and Space, back to the mode menu. The settings file asks for clear
// weather, as the runner's race has it. A whole race in Direct3D: the suite
// is among the long ones.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/driven_race.h"
#include "e2e/game_run.h"

namespace tarvex::e2e {
namespace {

class EndToEndNewcomer : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    LinkSampleTree();
    WriteClearWeatherSettings(GameFile("tarvex.inf"));
  }
};

TEST_F(EndToEndNewcomer, TheReadmesKeysLeadToARaceAndItsResults) {
  const DrivenRace race = DriveRace(Root() / "runner", "--course 1 --chars 0,1,2,3,4 --racers 5 --players 1 "
                                                       "--frames 9000 --weather 0 --time 0");
  ASSERT_TRUE(race.ran);
  ASSERT_GT(race.finishFrame, 0) << "the follower did not finish the race\n" << race.output;

  // Each key once a screen has faded in. The mode menu's key counts from
  // the title's one entry, so that the menu entered again after the
  // results is left alone until the close button.
  const std::string script =
      "SwitchDriverScreen+30 press Space\n"
      "TitleScreen+60 press Return\n"
      "TitleScreen+300 press Space\n"
      "CharacterSelectScreen+40 press Space\n"
      "CourseSelectScreen+40 press Space\n" +
      DrivenRaceScript(race) +
      "RaceResultsScreen+60 grab results\n"
      "RaceResultsScreen+80 press Right\nRaceResultsScreen+130 press Right\nRaceResultsScreen+180 press Space\n"
      "RaceResultsScreen+320 grab menu\nRaceResultsScreen+321 quit\n"
      // A newcomer who is not led to the results (about 5000 reads in)
      // gives up long after.
      "7000 quit\n";
  const RunResult run = Run({.script = script, .trace = true, .timeLimit = std::chrono::seconds(900)});
  ExpectCleanEnd(run);
  EXPECT_TRUE(LinesInOrder(run.lines, {"SwitchDriverScreen", "TitleScreen", "ModeSelectScreen", "CharacterSelectScreen",
                                       "CourseSelectScreen", "LoadTrack3(island\\%s)", "MAIN GAME LOOP!",
                                       "results: RaceCount 1, records %s", "ModeSelectScreen"}))
      << run.Describe();
  // The Direct3D renderer drew it all: the renderer choice's highlighted
  // item.
  EXPECT_TRUE(AnyLineMatches(run.lines, "RenderMode=RENDER_D3D")) << run.Describe();
  EXPECT_FALSE(AnyLineMatches(run.lines, "RenderMode=RENDER_SOFT")) << run.Describe();
  // The keys drove the game's race as the runner's pads drove its own, to
  // the finish.
  const std::vector<std::string> hashes = FirstRaceHashes(run.rawLines);
  ASSERT_EQ(hashes.size(), race.hashes.size()) << run.Describe();
  for (std::size_t i = 0; i < hashes.size(); ++i) ASSERT_EQ(hashes[i], race.hashes[i]) << "race frame " << i;
  // The results and the mode menu after them were shown.
  for (const char* name : {"results.ppm", "menu.ppm"}) {
    const RgbPicture grab = ReadPpmPicture(GameFile(name));
    EXPECT_EQ(grab.width, 640) << name;
    EXPECT_EQ(grab.height, 480) << name;
  }
}

}  // namespace
}  // namespace tarvex::e2e
