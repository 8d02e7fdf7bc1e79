// The save slots through the real game, typed by an input script on the
// frame clock (software renderer): the player saves records that differ
// from the defaults (a ghost file lowered them at the start) into slot 1
// (save/r01.sav, 2216 bytes); after a restart without the ghost, loading
// slot 1 brings the records back and the best-times ranking shows them. The
// options screen is reached from the mode menu's last item; it is entered
// again after each screen it leads to, so its presses count from the entry
// of the screen before it (the mode menu, the load and save screen, the
// ranking), each entered once.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/game_run.h"
#include "frontend/save_block.h"

namespace tarvex::e2e {
namespace {

// The renderer choice: software is the item above the highlighted Direct3D;
// then the title, the mode menu's fifth item (the options) and, once the
// options have faded in, their second item (load and save).
const std::string SaveSlotsToOptions =
    "SwitchDriverScreen+30 press Up\nSwitchDriverScreen+40 press Space\n"
    "TitleScreen+60 press Return\n"
    "ModeSelectScreen+40 press Right\nModeSelectScreen+70 press Right\n"
    "ModeSelectScreen+100 press Right\nModeSelectScreen+130 press Right\n"
    "ModeSelectScreen+160 press Space\n"
    "ModeSelectScreen+250 press Down\nModeSelectScreen+260 press Space\n";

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

// A grab (a binary PPM): its width, height and RGB rows.
struct SaveSlotsPicture {
  int width = 0, height = 0;
  std::vector<u8> rgb;
  // Whether two rectangles of the 640 x 480 layout (scaled to the
  // picture) hold the same pixels.
  bool Same(int x0, int y0, int x1, int y1, int w, int h) const {
    const auto sx = [this](int x) { return x * width / 640; };
    const auto sy = [this](int y) { return y * height / 480; };
    x0 = sx(x0), x1 = sx(x1), w = sx(w), y0 = sy(y0), y1 = sy(y1), h = sy(h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        for (int c = 0; c < 3; ++c) {
          if (rgb[3 * ((y0 + y) * width + x0 + x) + c] != rgb[3 * ((y1 + y) * width + x1 + x) + c]) return false;
        }
      }
    }
    return true;
  }
};

SaveSlotsPicture SaveSlotsReadPpm(const fs::path& path) {
  GrabPicture grab = ReadGrab(path);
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
};

TEST_F(EndToEndSaveSlots, ASavedSlotBringsTheRecordsBackAfterARestart) {
  // A ghost lowers the time-attack records of character 0 on the island at
  // the start: best lap and total both 3000 ticks (0:50.00).
  fs::create_directories(GameFile("ghost/normal/island"));
  const std::vector<u8> ghost = {0xB8, 0x0B, 0, 0, 0xB8, 0x0B, 0, 0, 0, 0, 0, 0};
  WriteBytes(GameFile("ghost/normal/island/Brisko.gho"), ghost);
  {
    // Save into slot 1 (left to the save action, accept); then quit.
    const RunResult run = Run({.script = SaveSlotsToOptions +
                                         "LoadSaveScreen+40 press Left\nLoadSaveScreen+70 press Space\n" +
                                         SaveSlotsQuit("LoadSaveScreen", 170)});
    ExpectCleanEnd(run);
    EXPECT_TRUE(LinesInOrder(run.lines, {"ModeSelectScreen", "LoadSaveScreen"})) << run.Describe();
  }
  ASSERT_TRUE(fs::exists(GameFile("save/r01.sav")));
  EXPECT_EQ(fs::file_size(GameFile("save/r01.sav")), SaveBlockSize);
  const std::vector<u8> saved = ReadBytes(GameFile("save/r01.sav"));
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
    const RunResult run = Run({.script = SaveSlotsToOptions +
                                         "LoadSaveScreen+40 press Space\nLoadSaveScreen+55 press Left\n"
                                         "LoadSaveScreen+70 press Space\n"
                                         "LoadSaveScreen+170 press Space\n"
                                         "TimeRankingScreen+40 grab ranking\n"
                                         "TimeRankingScreen+50 press Escape\n" +
                                         SaveSlotsQuit("TimeRankingScreen", 150)});
    ExpectCleanEnd(run);
    EXPECT_TRUE(LinesInOrder(run.lines, {"LoadSaveScreen", "TimeRankingScreen"})) << run.Describe();
  }
  EXPECT_EQ(ReadBytes(GameFile("save/r01.sav")), saved);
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

}  // namespace
}  // namespace tarvex::e2e
