// Quitting the game while an attract demo plays: the demo races at the
// difficulty its file holds, but the settings saved on the way out are the
// player's own. Alt+F4 held on the demo's 300th frame, or the window's close
// button there, ends the game through the whole shut-down, and tarvex.inf
// holds the player's difficulty and effect volume, the same file as the one
// the player had before the demo.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "e2e/game_run.h"

namespace tarvex::e2e {
namespace {

// The first attract demo, and the header word that holds its difficulty
// (u16 at +12: player count, racer count, view count, course, game mode,
// sub-mode, difficulty).
constexpr const char* FirstDemo = "bin\\demos\\island.dem";
constexpr std::size_t DemoDifficultyOffset = 12;
constexpr std::size_t SettingsDifficultyOffset = 0;  // tarvex.inf, int32
constexpr std::size_t SettingsSFXVolumeOffset = 88;  // tarvex.inf, int32

class EndToEndDemoQuit : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    LinkSampleTree();
  }
};

u32 Word32(const std::vector<u8>& bytes, std::size_t at) {
  return static_cast<u32>(bytes[at]) | static_cast<u32>(bytes[at + 1]) << 8 |
         static_cast<u32>(bytes[at + 2]) << 16 | static_cast<u32>(bytes[at + 3]) << 24;
}

TEST_F(EndToEndDemoQuit, TheSettingsFileKeepsThePlayersDifficulty) {
  const std::vector<u8> demo = ReadFileBytes(tarvex::testing::SampleTree::PathOf(FirstDemo));
  ASSERT_GE(demo.size(), DemoDifficultyOffset + 2);
  const u32 demoDifficulty = demo[DemoDifficultyOffset] | demo[DemoDifficultyOffset + 1] << 8;
  ASSERT_LE(demoDifficulty, 2u);
  // The player's own difficulty, another one than the demo's.
  const u32 playerDifficulty = (demoDifficulty + 1) % 3;

  struct Case {
    const char* what;
    std::string quit;  // the script lines that end the game in the demo
  };
  const Case cases[] = {
      {"Alt+F4", "Race+300 down Left Alt\nRace+300 down F4\n"},
      {"the close button", "Race+300 quit\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseGameFolder(Root() / c.what);
    LinkSampleTree();

    // A first run writes the player's tarvex.inf; the player's difficulty
    // goes into it.
    RunOptions first;
    first.timeLimit = std::chrono::seconds(600);
    ExpectCleanEnd(Run(first));
    std::vector<u8> settings = ReadFileBytes(GameFile("tarvex.inf"));
    ASSERT_EQ(settings.size(), 160u);
    for (int b = 0; b < 4; ++b) settings[SettingsDifficultyOffset + b] = static_cast<u8>(playerDifficulty >> (8 * b));
    WriteFileBytes(GameFile("tarvex.inf"), settings);

    // No input in the title: its attract demo starts, and the game is ended
    // in it.
    const RunResult run = Run({.script = AcceptTheRenderer + c.quit + "# a run that misses the demo\n6000 quit\n",
                               .timeLimit = std::chrono::seconds(600)});
    ExpectCleanEnd(run);
    EXPECT_TRUE(LinesInOrder(run.lines, {"TitleScreen", "LoadTrack3(island\\island%s.bin)", "MAIN GAME LOOP!",
                                         "QuitTarvex called from GetPads (Alt_F4)", "QuitTarvex"}))
        << run.Describe();
    // One title and one race, the demo, which the quit ended.
    int titles = 0, races = 0;
    for (const std::string& line : run.lines) {
      titles += line == "TitleScreen" ? 1 : 0;
      races += line == "MAIN GAME LOOP!" ? 1 : 0;
    }
    EXPECT_EQ(titles, 1);
    EXPECT_EQ(races, 1);

    const std::vector<u8> saved = ReadFileBytes(GameFile("tarvex.inf"));
    ASSERT_EQ(saved.size(), 160u);
    EXPECT_EQ(Word32(saved, SettingsDifficultyOffset), playerDifficulty);
    EXPECT_EQ(Word32(saved, SettingsSFXVolumeOffset), 8u);
    EXPECT_EQ(saved, settings);
  }
}

}  // namespace
}  // namespace tarvex::e2e
