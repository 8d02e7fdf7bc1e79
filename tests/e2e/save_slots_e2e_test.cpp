// The save slots through the real game, typed by an input script on the
// frame clock (software renderer): the player saves records that differ
// from the defaults (a ghost file lowered them at the start) into slot 1
// (save/r01.sav, 2216 bytes), also when the save folder is missing (the save
// makes it); after a restart without the ghost, loading slot 1 brings the
// records back and the best-times ranking shows them. The
// options screen is reached from the mode menu's last item; it is entered
// again after each screen it leads to, so its presses count from the entry
// of the screen before it (the mode menu, the load and save screen, the
// ranking), each entered once.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/driven_race.h"
#include "e2e/game_run.h"
#include "base/save_block.h"

namespace tarvex::e2e {
namespace {

// The renderer choice: software is the item above the highlighted Direct3D;
// then the title, the mode menu's fifth item (the options) and, once the
// options have faded in, their first item (the ranking) or their second
// (load and save).
const std::string SaveSlotsToOptionsMenu =
    "SwitchDriverScreen+30 press Up\nSwitchDriverScreen+40 press Space\n"
    "TitleScreen+60 press Return\n"
    "ModeSelectScreen+40 press Right\nModeSelectScreen+70 press Right\n"
    "ModeSelectScreen+100 press Right\nModeSelectScreen+130 press Right\n"
    "ModeSelectScreen+160 press Space\n";
const std::string SaveSlotsToOptions = SaveSlotsToOptionsMenu + "ModeSelectScreen+250 press Down\nModeSelectScreen+260 press Space\n";

// The options' quit item (down six times, accept, yes, accept), pressed
// from `at` reads after the entry of `anchor`.
std::string SaveSlotsQuit(const std::string& anchor, int at) {
  std::string out;
  for (const char* key : {"Down", "Down", "Down", "Down", "Down", "Down", "Space", "Right", "Space"}) {
    out += anchor + "+" + std::to_string(at) + " press " + key + "\n";
    at += 10;
  }
  return out;
}

// Load slot 1 (accept, yes, accept), then the ranking (the options' first
// item): grab it as `grab`, back, quit.
std::string SaveSlotsLoadAndRank(const std::string& grab) {
  return SaveSlotsToOptions +
         "LoadSaveScreen+40 press Space\nLoadSaveScreen+55 press Left\n"
         "LoadSaveScreen+70 press Space\n"
         "LoadSaveScreen+170 press Space\n"
         "TimeRankingScreen+40 grab " + grab + "\n"
         "TimeRankingScreen+50 press Escape\n" +
         SaveSlotsQuit("TimeRankingScreen", 150);
}

// A grab (a binary PPM): its width, height and RGB rows.
struct SaveSlotsPicture {
  int width = 0, height = 0;
  std::vector<u8> rgb;
  // Whether two rectangles of the 640 x 480 layout (scaled to the
  // picture), the second in `other`, hold the same pixels.
  bool Same(const SaveSlotsPicture& other, int x0, int y0, int x1, int y1, int w, int h) const {
    if (other.width != width || other.height != height) return false;
    const auto sx = [this](int x) { return x * width / 640; };
    const auto sy = [this](int y) { return y * height / 480; };
    x0 = sx(x0), x1 = sx(x1), w = sx(w), y0 = sy(y0), y1 = sy(y1), h = sy(h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        for (int c = 0; c < 3; ++c) {
          if (rgb[3 * ((y0 + y) * width + x0 + x) + c] != other.rgb[3 * ((y1 + y) * width + x1 + x) + c]) return false;
        }
      }
    }
    return true;
  }
  bool Same(int x0, int y0, int x1, int y1, int w, int h) const { return Same(*this, x0, y0, x1, y1, w, h); }
  // Whether the six digit cells (16 x 32 at x 308 + 0, 16, 40, 56, 80, 96)
  // of the ranking row at y are the same as in `other`.
  bool SameRow(const SaveSlotsPicture& other, int y) const {
    for (int dx : {0, 16, 40, 56, 80, 96}) {
      if (!Same(other, 308 + dx, y, 308 + dx, y, 16, 32)) return false;
    }
    return true;
  }
};

SaveSlotsPicture SaveSlotsReadPpm(const fs::path& path) {
  RgbPicture grab = ReadPpmPicture(path);
  SaveSlotsPicture p;
  p.width = grab.width;
  p.height = grab.height;
  p.rgb = std::move(grab.rgb);
  return p;
}

class EndToEndSaveSlots : public EndToEnd {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    LinkSampleTree();
    // Save and ghost folders of this test's own, in place of the sample
    // tree's.
    for (const char* folder : {"save", "ghost"}) {
      fs::remove(GameFile(folder));
      fs::create_directory(GameFile(folder));
    }
  }

  // Saves records that differ from the defaults into slot 1 and quits; after
  // a restart, loading slot 1 brings them back into the ranking. With
  // `withoutFolder` the save folder is removed first: the save makes it.
  void SaveAndLoadSlot1(bool withoutFolder) {
    // A ghost lowers the time-attack records of character 0 on the island at
    // the start: best lap and total both 3000 ticks (0:50.00).
    fs::create_directories(GameFile("ghost/normal/island"));
    const std::vector<u8> ghost = {0xB8, 0x0B, 0, 0, 0xB8, 0x0B, 0, 0, 0, 0, 0, 0};
    WriteFileBytes(GameFile("ghost/normal/island/Brisko.gho"), ghost);
    if (withoutFolder) {
      fs::remove_all(GameFile("save"));
      ASSERT_FALSE(fs::exists(GameFile("save")));
    }
    {
      // Save into slot 1 (left to the save action, accept); then quit.
      const RunResult run = Run({.script = SaveSlotsToOptions +
                                           "LoadSaveScreen+40 press Left\nLoadSaveScreen+70 press Space\n" +
                                           SaveSlotsQuit("LoadSaveScreen", 170)});
      ExpectCleanEnd(run);
      EXPECT_TRUE(LinesInOrder(run.lines, {"ModeSelectScreen", "LoadSaveScreen"})) << run.Describe();
      EXPECT_FALSE(AnyLineMatches(run.lines, "%s could not be written, the save is refused")) << run.Describe();
    }
    EXPECT_TRUE(fs::is_directory(GameFile("save")));
    ASSERT_TRUE(fs::exists(GameFile("save/r01.sav")));
    EXPECT_EQ(fs::file_size(GameFile("save/r01.sav")), SaveBlockSize);
    const std::vector<u8> saved = ReadFileBytes(GameFile("save/r01.sav"));
    SaveBlockRecord block{};
    SaveBlockFromBytes(block, saved.data(), saved.size());
    EXPECT_EQ(block.characterRecord[0].rows[2][0], 3000);
    EXPECT_EQ(block.characterRecord[0].rows[3][0], 3000);
    EXPECT_EQ(block.characterRecord[1].rows[3][0], 3600);

    // Without the ghost, only the slot holds those records.
    fs::remove(GameFile("ghost/normal/island/Brisko.gho"));
    {
      // Load slot 1 (accept, yes, accept), then the ranking (the options'
      // first item): grab it, back, quit.
      const RunResult run = Run({.script = SaveSlotsLoadAndRank("ranking")});
      ExpectCleanEnd(run);
      EXPECT_TRUE(LinesInOrder(run.lines, {"LoadSaveScreen", "TimeRankingScreen"})) << run.Describe();
    }
    EXPECT_EQ(ReadFileBytes(GameFile("save/r01.sav")), saved);
    // The six digit cells (16 x 32 at x 308 + 0, 16, 40, 56, 80, 96) of the
    // rows: the time-attack best lap (y 116) and total (y 156) both show the
    // slot's 0:50.00; the single-race best lap (y 24, 1:00.00) and total
    // (y 64, 3:00.00) keep their different defaults.
    const SaveSlotsPicture grab = SaveSlotsReadPpm(GameFile("ranking.ppm"));
    ASSERT_GE(grab.width, 320);
    ASSERT_EQ(grab.width * 3, grab.height * 4);
    ASSERT_EQ(grab.rgb.size(), 3u * grab.width * grab.height);
    bool singleRowsSame = true;
    for (int dx : {0, 16, 40, 56, 80, 96}) {
      EXPECT_TRUE(grab.Same(308 + dx, 116, 308 + dx, 156, 16, 32)) << "digit at +" << dx;
      singleRowsSame = singleRowsSame && grab.Same(308 + dx, 24, 308 + dx, 64, 16, 32);
    }
    EXPECT_FALSE(singleRowsSame);
  }
};

TEST_F(EndToEndSaveSlots, ASavedSlotBringsTheRecordsBackAfterARestart) { SaveAndLoadSlot1(false); }

// The same without the save folder: the save into slot 1 makes it, the file
// holds the 2216 bytes of the block, and the slot loads after a restart.
TEST_F(EndToEndSaveSlots, ASaveWithoutTheSaveFolderMakesItAndLoadsAfterARestart) { SaveAndLoadSlot1(true); }

// The same save slots with the records of a race the player drove to its
// end: a single race on the island (the first course item) whose keys come
// from the race runner's follower (e2e/driven_race.h), on a settings file
// that asks for clear weather, as the runner's race has it. A whole race:
// the suite is among the long ones.
class EndToEndDrivenRace : public EndToEndSaveSlots {
 protected:
  void SetUp() override {
    EndToEndSaveSlots::SetUp();
    WriteClearWeatherSettings(GameFile("tarvex.inf"));
  }
};

TEST_F(EndToEndDrivenRace, ThePlayersFinishedRaceSetsRecordsThatSlot1BringsBack) {
  const DrivenRace race = DriveRace(Root() / "runner", "--course 1 --chars 0,1,2,3,4 --racers 5 --players 1 "
                                                       "--frames 9000 --weather 0 --time 0");
  ASSERT_TRUE(race.ran);
  ASSERT_GT(race.finishFrame, 0) << "the follower did not finish the race\n" << race.output;

  // The ranking as the defaults leave it.
  {
    const RunResult run = Run({.script = SaveSlotsToOptionsMenu + "ModeSelectScreen+260 press Space\n"
                                         "TimeRankingScreen+40 grab defaults\n"
                                         "TimeRankingScreen+50 press Escape\n" +
                                         SaveSlotsQuit("TimeRankingScreen", 150)});
    ExpectCleanEnd(run);
  }

  // The race: the mode menu's first item is taken once the title has
  // led to it (the menu is entered again after the race, where the
  // results' lines lead on), the first character, the island. After the
  // results (left two steps right), the mode menu's fifth item, the
  // options' second: save into slot 1 (left to the save action, accept);
  // the ranking; quit.
  std::string script =
      "SwitchDriverScreen+30 press Up\nSwitchDriverScreen+40 press Space\n"
      "TitleScreen+60 press Return\nTitleScreen+300 press Space\n"
      "CharacterSelectScreen+40 press Space\n"
      "CourseSelectScreen+100 press Space\n" +
      DrivenRaceScript(race) +
      "RaceResultsScreen+80 press Right\nRaceResultsScreen+130 press Right\nRaceResultsScreen+180 press Space\n"
      "RaceResultsScreen+400 press Right\nRaceResultsScreen+430 press Right\n"
      "RaceResultsScreen+460 press Right\nRaceResultsScreen+490 press Right\n"
      "RaceResultsScreen+520 press Space\n"
      "RaceResultsScreen+610 press Down\nRaceResultsScreen+620 press Space\n"
      "LoadSaveScreen+40 press Left\nLoadSaveScreen+70 press Space\n"
      "LoadSaveScreen+170 press Up\nLoadSaveScreen+180 press Space\n"
      "TimeRankingScreen+40 grab raced\nTimeRankingScreen+50 press Escape\n" +
      SaveSlotsQuit("TimeRankingScreen", 150);
  {
    const RunResult run = Run({.script = script, .trace = true, .timeLimit = std::chrono::seconds(600)});
    ExpectCleanEnd(run);
    EXPECT_TRUE(LinesInOrder(run.lines, {"LoadTrack3(island\\%s)", "MAIN GAME LOOP!", "results: RaceCount 1, records %s",
                                         "ModeSelectScreen", "LoadSaveScreen", "TimeRankingScreen"}))
        << run.Describe();
    // The keys drove the game's race as the runner's pads drove its own.
    const std::vector<std::string> hashes = FirstRaceHashes(run.rawLines);
    ASSERT_EQ(hashes.size(), race.hashes.size()) << run.Describe();
    for (std::size_t i = 0; i < hashes.size(); ++i) ASSERT_EQ(hashes[i], race.hashes[i]) << "race frame " << i;
  }

  // Slot 1 holds the race: counted, and its race time (two ticks a frame
  // from the start signal, race frame 60, to the finish) and best lap as
  // player 1's character's single-race records on the island, below the
  // defaults of 3:00.00 and 1:00.00.
  ASSERT_TRUE(fs::exists(GameFile("save/r01.sav")));
  const std::vector<u8> saved = ReadFileBytes(GameFile("save/r01.sav"));
  ASSERT_EQ(saved.size(), SaveBlockSize);
  SaveBlockRecord block{};
  SaveBlockFromBytes(block, saved.data(), saved.size());
  EXPECT_EQ(block.RaceCount, 1);
  const s32 total = block.characterRecord[0].rows[0][0];
  const s32 bestLap = block.characterRecord[0].rows[1][0];
  EXPECT_LT(total, 10800);
  EXPECT_EQ(total, 2 * (race.finishFrame - 60));
  EXPECT_LT(bestLap, 3600);
  EXPECT_LE(3 * bestLap, total);
  EXPECT_GT(4 * bestLap, total);
  // The best over all characters too.
  EXPECT_EQ(block.courseRecord[0][0], total);
  EXPECT_EQ(block.courseRecord[1][0], bestLap);

  // After a restart, loading slot 1 shows the race's records in the
  // ranking; they are not the defaults.
  {
    const RunResult run = Run({.script = SaveSlotsLoadAndRank("loaded")});
    ExpectCleanEnd(run);
  }
  EXPECT_EQ(ReadFileBytes(GameFile("save/r01.sav")), saved);
  const SaveSlotsPicture defaults = SaveSlotsReadPpm(GameFile("defaults.ppm"));
  const SaveSlotsPicture raced = SaveSlotsReadPpm(GameFile("raced.ppm"));
  const SaveSlotsPicture loaded = SaveSlotsReadPpm(GameFile("loaded.ppm"));
  ASSERT_GE(defaults.width, 320);
  for (const SaveSlotsPicture* grab : {&raced, &loaded}) {
    ASSERT_EQ(grab->width, defaults.width);
    ASSERT_EQ(grab->height, defaults.height);
    ASSERT_EQ(grab->rgb.size(), defaults.rgb.size());
  }
  for (int y : {24, 64}) {
    EXPECT_TRUE(loaded.SameRow(raced, y)) << "single-race row at y " << y;
    EXPECT_FALSE(loaded.SameRow(defaults, y)) << "single-race row at y " << y;
  }
  for (int y : {116, 156}) EXPECT_TRUE(loaded.SameRow(defaults, y)) << "time-attack row at y " << y;
}

}  // namespace
}  // namespace tarvex::e2e
