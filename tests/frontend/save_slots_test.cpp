// The load and save screen and its slot files, run on the test clock with
// scripted pads in a copy of the sample tree (whose save folder holds one
// used slot, r03.sav): the file a save writes and the word it leaves in
// MenuVars[23], the question asked before a load, a reset or a save over a
// used slot, back out of a question, the ghost files merged after a load,
// the saves the disc refuses (the old file kept, no success reported), and
// slot files of every wrong size or content.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "devices/input.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "frontend/menu_vars.h"
#include "base/lobby_font.h"
#include "base/save_block.h"
#include "frontend/save_block_layout.h"
#include "frontend/save_slots.h"
#include "frontend/screen_fixture.h"
#include "frontend/screens.h"
#include "frontend/slot_screens.h"
#include "race/cameras/cameras.h"
#include "race/ghosts_demos.h"
#include "race/race_state.h"
#include "support/files.h"
#include "support/saved_globals.h"
#include "base/settings.h"
#include "softrender/draw_list.h"
#include "support/log_lines.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

using SaveSlotsBytes = std::vector<u8>;

SaveSlotsBytes SaveSlotsImage(const SaveBlockRecord& block) {
  u8 image[SaveBlockSize];
  SaveBlockToBytes(block, image);
  return SaveSlotsBytes(image, image + SaveBlockSize);
}

SaveSlotsBytes SaveSlotsRead(const fs::path& path) {
  const std::vector<u8> bytes = testing::ReadFileBytes(path);
  return SaveSlotsBytes(bytes.begin(), bytes.end());
}

void SaveSlotsWrite(const fs::path& path, const SaveSlotsBytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every plain file of the save folder with its bytes ("" = the folder
// itself is not there); links are passed over.
std::map<std::string, SaveSlotsBytes> SaveSlotsFolder() {
  std::map<std::string, SaveSlotsBytes> files;
  std::error_code e;
  if (!fs::is_directory("save", e)) return {{"", {}}};
  for (const auto& entry : fs::directory_iterator("save")) {
    if (fs::is_regular_file(entry.symlink_status())) files[entry.path().filename().string()] = SaveSlotsRead(entry.path());
  }
  return files;
}

class SaveSlotsTest : public testing::SelectScreenTest {
 protected:
  void SetUp() override {
    SelectScreenTest::SetUp();
    if (HasFatalFailure()) return;
    kept_.KeepAll(GhostFound, GhostTotalTimes, GhostBestLaps);
    folder_ = SaveSlotsFolder();
    ASSERT_EQ(folder_.count("r03.sav"), 1u) << "the sample tree has no used slot";
    FadeState = 1;
  }
  void TearDown() override {
    FreeSaveSlots();
    std::error_code e;
    fs::permissions("save", fs::perms::owner_all, e);
    fs::remove_all("save", e);
    fs::remove(SaveSlotsGhost, e);
    fs::create_directory("save", e);
    for (const auto& [name, bytes] : folder_) {
      if (!name.empty()) SaveSlotsWrite(fs::path("save") / name, bytes);
    }
    kept_.Restore();
    SelectScreenTest::TearDown();
  }

  // Each pad word for one frame, with a frame of nothing before it, once
  // the fade-in has ended and both cursors stand still (the first frame of
  // nothing lets go of the accept the screen takes as still held from the
  // screen before); the questions seen on the way are noted (state,
  // choice).
  void Press(std::vector<PadWord> presses) {
    auto at = std::make_shared<std::size_t>(0);
    auto gap = std::make_shared<bool>(true);
    Pad1([this, presses, at, gap](s32) -> PadWord {
      seen_.push_back({WorkArea[21], WorkArea[20]});
      if (FadeState != 0 || WorkArea[1] != WorkArea[2] || WorkArea[11] != WorkArea[12]) return 0;
      if (*gap || *at >= presses.size()) {
        *gap = false;
        return 0;
      }
      *gap = true;
      return presses[(*at)++];
    });
  }
  bool Asked(s32 choice) const {
    for (const auto& [state, c] : seen_) {
      if (state == 1 && c == choice) return true;
    }
    return false;
  }
  bool EverAsked() const { return Asked(0) || Asked(1); }
  // The choice the first question opened on, -1 when none opened.
  s32 FirstChoice() const {
    for (const auto& [state, c] : seen_) {
      if (state == 1) return c;
    }
    return -1;
  }

  static constexpr const char* SaveSlotsGhost = "ghost/normal/island/Brisko.gho";
  // A ghost of character 0 on the island with the given total and best lap.
  static void WriteGhost(u32 total, u32 best) {
    SaveSlotsBytes bytes;
    for (u32 w : {total, best, 0u}) {
      for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<u8>(w >> (8 * k)));
    }
    SaveSlotsWrite(SaveSlotsGhost, bytes);
  }

  testing::SavedGlobals kept_;
  std::map<std::string, SaveSlotsBytes> folder_;
  std::vector<std::pair<s32, s32>> seen_;
};

TEST_F(SaveSlotsTest, SavingIntoAnEmptySlotWritesTheBlockWithoutAQuestion) {
  SaveBlock.RaceCount = 77;
  SaveBlock.reserved[3] = -5;
  MenuVars[23] = 3 << 16;
  Press({PAD_LEFT, PAD_A});
  EXPECT_EQ(LoadSaveScreen(), 1);
  EXPECT_EQ(SaveSlotsRead("save/r04.sav"), SaveSlotsImage(SaveBlock));
  EXPECT_EQ(MenuVars[23], 0x00030000);
  EXPECT_FALSE(EverAsked());
  EXPECT_EQ(CountHeard(2), 1);
  EXPECT_EQ(CountHeard(0), 0);
  // The copies are gone with the screen.
  for (s32 n = 0; n < SaveSlotCount; ++n) {
    EXPECT_EQ(SaveSlotCopy[n], nullptr) << "slot " << n;
    EXPECT_EQ(MenuVars[n], 0) << "slot " << n;
  }
}

// Without the save folder every slot is empty; a save into slot 1 makes the
// folder and writes the block there, and a second visit finds the slot used.
TEST_F(SaveSlotsTest, ASaveWithoutTheSaveFolderMakesIt) {
  fs::remove_all("save");
  SaveBlock.RaceCount = 31;
  MenuVars[23] = 0;
  Press({PAD_LEFT, PAD_A});
  EXPECT_EQ(LoadSaveScreen(), 1);
  ASSERT_TRUE(fs::is_directory("save"));
  EXPECT_EQ(SaveSlotsRead("save/r01.sav"), SaveSlotsImage(SaveBlock));
  EXPECT_EQ(SaveSlotsFolder().size(), 1u);
  EXPECT_FALSE(EverAsked());
  EXPECT_EQ(CountHeard(2), 1);
  ReadSaveSlotFiles();
  ASSERT_NE(SaveSlotCopy[0], nullptr);
  EXPECT_EQ(SlotWord(SaveSlotCopy[0], 2212), 31);
  for (s32 n = 1; n < SaveSlotCount; ++n) EXPECT_EQ(SaveSlotCopy[n], nullptr) << "slot " << n;
}

// The Direct3D path draws its panels into the open scene and saves alike.
TEST_F(SaveSlotsTest, Direct3DSavesIntoAnEmptySlotAlike) {
  testing::SavedGlobals saved;
  saved.KeepAll(RenderMode, d3dappi.TextureStatus, d3dappi.TextureType);
  RenderMode = RENDER_D3D;
  MenuVars[23] = 9 << 16;
  Press({PAD_LEFT, PAD_A});
  EXPECT_EQ(LoadSaveScreen(), 1);
  EXPECT_EQ(SaveSlotsRead("save/r10.sav"), SaveSlotsImage(SaveBlock));
  EXPECT_EQ(MenuVars[23], 9 << 16);
}

// A load asks first, on "no"; after "yes" the block is the file's but for
// the time-attack rows that a ghost file holds faster.
TEST_F(SaveSlotsTest, LoadingAUsedSlotAsksThenTakesTheFileAndTheGhostTimes) {
  SaveBlockRecord stored = SaveBlock;
  stored.courseState[1] = 2;
  stored.characterState[6] = 2;
  stored.emeraldState[4] = 2;
  stored.reserved[15] = 0x12345678;
  stored.characterRecord[0].rows[2][0] = 5000;  // slower than the ghost's total
  stored.characterRecord[0].rows[3][0] = 900;   // faster than its best lap
  stored.RaceCount = 9;
  SaveSlotsWrite("save/r02.sav", SaveSlotsImage(stored));
  WriteGhost(4000, 1300);
  const auto files = SaveSlotsFolder();
  MenuVars[23] = 1 << 16;
  Press({PAD_A, PAD_LEFT, PAD_A});
  EXPECT_EQ(LoadSaveScreen(), 1);
  EXPECT_EQ(FirstChoice(), 1) << "the question opens on no";
  EXPECT_TRUE(Asked(0));
  stored.characterRecord[0].rows[2][0] = 4000;
  EXPECT_EQ(SaveSlotsImage(SaveBlock), SaveSlotsImage(stored));
  EXPECT_EQ(MenuVars[23], 1 | 1 << 16);
  EXPECT_EQ(SaveSlotsFolder(), files);
}

// Back while a question is open, or "no", performs nothing and keeps the
// files; a load of an empty slot does nothing at all.
struct SaveSlotsBackCase {
  const char* name;
  s32 slot;                      // the slot under the cursor
  std::vector<PadWord> presses;  // from the action load
  bool asks;
  s32 refusals;  // sound 0 plays
};

void PrintTo(const SaveSlotsBackCase& c, std::ostream* os) { *os << c.name; }

class SaveSlotsBackTest : public SaveSlotsTest,
                          public ::testing::WithParamInterface<SaveSlotsBackCase> {};

TEST_P(SaveSlotsBackTest, LeavesTheBlockAndTheFilesAsTheyWere) {
  const SaveSlotsBackCase& c = GetParam();
  SaveBlock.RaceCount = 31;
  const SaveSlotsBytes block = SaveSlotsImage(SaveBlock);
  MenuVars[23] = 2 | c.slot << 16;
  Press(c.presses);
  EXPECT_EQ(LoadSaveScreen(), SCREEN_BACK);
  EXPECT_EQ(FirstChoice(), c.asks ? 1 : -1);
  EXPECT_EQ(SaveSlotsFolder(), folder_);
  EXPECT_EQ(SaveSlotsImage(SaveBlock), block);
  EXPECT_EQ(MenuVars[23], 1 | c.slot << 16);
  EXPECT_EQ(CountHeard(2), 0);
  EXPECT_EQ(CountHeard(0), c.refusals);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveSlotsBackTest,
    ::testing::Values(
        SaveSlotsBackCase{"BackFromTheSaveQuestion", 2, {PAD_LEFT, PAD_A, PAD_B}, true, 1},
        SaveSlotsBackCase{"BackFromTheLoadQuestionOnYes", 2, {PAD_A, PAD_LEFT, PAD_B}, true, 1},
        SaveSlotsBackCase{"NoToTheResetQuestionThenBack", 0, {PAD_RIGHT, PAD_A, PAD_A, PAD_B}, true, 2},
        SaveSlotsBackCase{"LoadOfAnEmptySlotDoesNothing", 0, {PAD_A, PAD_B}, false, 1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(SaveSlotsTest, ResetAsksThenRestoresTheDefaultsWithTheGhostTimes) {
  SaveBlock.courseState[4] = 2;
  SaveBlock.characterRecord[0].rows[0][0] = 1;
  WriteGhost(4000, 1300);
  MenuVars[23] = 5 << 16;
  Press({PAD_RIGHT, PAD_A, PAD_LEFT, PAD_A});
  EXPECT_EQ(LoadSaveScreen(), 1);
  EXPECT_EQ(FirstChoice(), 1);
  const SaveSlotsBytes got = SaveSlotsImage(SaveBlock);
  InitRecordDefaults();
  SaveBlock.characterRecord[0].rows[2][0] = 4000;
  SaveBlock.characterRecord[0].rows[3][0] = 1300;
  EXPECT_EQ(got, SaveSlotsImage(SaveBlock));
  EXPECT_EQ(MenuVars[23], 2 | 5 << 16);
  EXPECT_EQ(SaveSlotsFolder(), folder_);
}

// A save the disc refuses: the refusal sound, one log line, the question
// closed and the screen still open (back then leaves it), the old file
// kept, and MenuVars[23] never told of a save.
struct SaveSlotsRefusalCase {
  const char* name;
  s32 slot;
  std::vector<PadWord> presses;  // to the save, then back
  void (*spoil)();               // makes the save folder unwritable
};

void PrintTo(const SaveSlotsRefusalCase& c, std::ostream* os) { *os << c.name; }

class SaveSlotsRefusalTest : public SaveSlotsTest,
                             public ::testing::WithParamInterface<SaveSlotsRefusalCase> {};

TEST_P(SaveSlotsRefusalTest, RefusesTheSaveAndKeepsTheOldFile) {
  const SaveSlotsRefusalCase& c = GetParam();
  c.spoil();
  const auto before = SaveSlotsFolder();
  SaveBlock.RaceCount = 55;
  const std::size_t logged = testing::ReadLines("tarvex.log").size();
  MenuVars[23] = c.slot << 16;
  Press(c.presses);
  EXPECT_EQ(LoadSaveScreen(), SCREEN_BACK);
  EXPECT_EQ(SaveSlotsFolder(), before);
  EXPECT_EQ(MenuVars[23], 1 | c.slot << 16);
  EXPECT_EQ(CountHeard(2), 0);
  EXPECT_EQ(CountHeard(0), 2);
  const std::vector<std::string> lines = testing::ReadLines("tarvex.log");
  const std::string path = SaveSlotPath(c.slot);
  s32 refused = 0;
  for (std::size_t i = logged; i < lines.size(); ++i) {
    refused += lines[i] == path + " could not be written, the save is refused" ? 1 : 0;
  }
  EXPECT_EQ(refused, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveSlotsRefusalTest,
    ::testing::Values(
        // A save folder that cannot be made.
        SaveSlotsRefusalCase{"TheSaveFolderIsAFile", 0, {PAD_LEFT, PAD_A, PAD_B},
                             [] {
                               fs::remove_all("save");
                               SaveSlotsWrite("save", {1, 2, 3});
                             }},
        // The new file fills the disc at its first bytes: the old one stays
        // (a used slot asks first: yes).
        SaveSlotsRefusalCase{"AFullDiscOverAUsedSlot", 2, {PAD_LEFT, PAD_A, PAD_LEFT, PAD_A, PAD_B},
                             [] { fs::create_symlink("/dev/full", "save/r03.sav.tmp"); }}),
    [](const auto& test) { return std::string(test.param.name); });

// A folder the game may not write into (only for a user the file modes bind).
TEST_F(SaveSlotsTest, ASaveIntoAReadOnlyFolderIsRefused) {
  if (::geteuid() == 0) GTEST_SKIP() << "file modes do not bind the superuser";
  fs::permissions("save", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(WriteSaveSlot(2), 0);
  fs::permissions("save", fs::perms::owner_all);
  EXPECT_EQ(SaveSlotsFolder(), folder_);
}

// A save that cannot be written (here its slot's name is taken by a
// folder, which no user can open as a file) keeps the screen, plays the
// refusal sound and tells the player so in the question's place until the
// player accepts; the slots stay as they were.
TEST_F(SaveSlotsTest, ASaveThatCannotBeWrittenIsToldOnTheScreenUntilAccepted) {
  fs::create_directory("save/r01.sav");
  MenuVars[23] = 0;
  Press({PAD_LEFT, PAD_A, PAD_A, PAD_B});
  EXPECT_EQ(LoadSaveScreen(), SCREEN_BACK);
  EXPECT_TRUE(fs::is_directory("save/r01.sav"));
  EXPECT_EQ(CountHeard(2), 0) << "no sound of a save made";
  EXPECT_GE(CountHeard(0), 1);
  // The notice showed, and the accept after it closed it: the back that
  // left came with no question open.
  const auto shown = std::find_if(seen_.begin(), seen_.end(), [](const auto& q) { return q.first == 3; });
  ASSERT_NE(shown, seen_.end());
  EXPECT_EQ(seen_.back().first, 0);

  // What the notice draws: the two lines in the lobby font's cells (the
  // screen's third page), centred at x 320 in the question's box.
  ReadSaveSlots();
  WorkArea[21] = 3;
  SetViewport(&GameViewRecord);
  ClearScreenBuckets();
  DrawLoadSaveFrame();
  const std::string lines[2] = {"The save could not be written.", "Can the game folder be written?"};
  s32 glyphs = 0;
  for (const std::string& line : lines) {
    for (char c : line) glyphs += c == ' ' || FontGlyphs[static_cast<u8>(c)].code >= 0 ? 1 : 0;
  }
  s32 drawn = 0, capitals = 0;
  s32 left = 1 << 30, right = -(1 << 30), boxLeft = 0, boxRight = 0;
  for (s32 i = 0; i < DrawPolyCount; ++i) {
    const DrawPoly& p = DrawList[i];
    if ((p.flags & POLY_SPRITE) == 0) continue;
    // The box behind the question: 476 x 80 at (82, 200), cell (0, 180).
    if (p.tpage == BackTPage() + 1 && p.corner[0].u >> 16 == 0 && p.corner[0].v >> 16 == 180) {
      boxLeft = p.corner[0].x;
      boxRight = p.corner[2].x;
    }
    if (p.tpage != BackTPage() + 2) continue;
    ++drawn;
    const s32 v = p.corner[0].v >> 16;
    EXPECT_TRUE(v == 188 || v == 198 || v == 208 || v == 218) << "a cell of the font's rows, not v " << v;
    capitals += v == 208 ? 1 : 0;
    left = std::min(left, p.corner[0].x);
    right = std::max(right, p.corner[2].x);
  }
  EXPECT_EQ(drawn, glyphs);
  EXPECT_EQ(capitals, 2) << "T and C";
  // Centred in the box, and inside it.
  ASSERT_LT(boxLeft, boxRight);
  EXPECT_NEAR(left + right, boxLeft + boxRight, 2);
  EXPECT_GT(left, boxLeft);
  EXPECT_LT(right, boxRight);
  FreeSaveSlots();
}

// Slot files of the wrong size are empty slots; any 2216 bytes load, and
// the panels and the ranking drawn from them pick only cells of the pages
// (every time digit 0-9).
struct SaveSlotsDamageCase {
  const char* name;
  std::size_t size;
  bool used;
};

void PrintTo(const SaveSlotsDamageCase& c, std::ostream* os) { *os << c.name; }

class SaveSlotsDamageTest : public SaveSlotsTest,
                            public ::testing::WithParamInterface<SaveSlotsDamageCase> {};

TEST_P(SaveSlotsDamageTest, AWrongSizeIsAnEmptySlotAndAnyContentDrawsInsideThePages) {
  const SaveSlotsDamageCase& c = GetParam();
  std::mt19937 random(static_cast<unsigned>(c.size));
  SaveSlotsBytes bytes(c.size);
  for (u8& b : bytes) b = static_cast<u8>(random());
  SaveSlotsWrite("save/r01.sav", bytes);
  const std::size_t logged = testing::ReadLines("tarvex.log").size();
  ReadSaveSlotFiles();
  const std::vector<std::string> lines = testing::ReadLines("tarvex.log");
  const std::vector<std::string> wanted = {
      c.size < SaveBlockSize ? "save\\r01.sav is not a save (too short), the slot is empty"
                             : "save\\r01.sav is not a save (too long), the slot is empty"};
  EXPECT_EQ(std::vector<std::string>(lines.begin() + static_cast<long>(std::min(logged, lines.size())), lines.end()),
            c.used ? std::vector<std::string>{} : wanted);
  EXPECT_EQ(SaveSlotCopy[0] != nullptr, c.used);
  EXPECT_EQ(MenuVars[0], c.used ? 1 : 0);
  EXPECT_NE(SaveSlotCopy[2], nullptr);
  EXPECT_EQ(LoadSaveSlot(0), c.used ? 1 : 0);
  if (c.used) {
    EXPECT_EQ(SaveSlotsImage(SaveBlock), bytes);
  }

  // Huge and negative times in every row the ranking shows.
  const s32 times[4] = {-1, -360000, 0x7FFFFFFF, static_cast<s32>(0x80000000u)};
  for (s32 ch = 0; ch < 10; ++ch) {
    for (s32 row = 0; row < 8; ++row) {
      for (s32 col = 0; col < 5; ++col) SaveBlock.characterRecord[ch].rows[row][col] = times[(row + col) % 4];
    }
  }
  for (s32 ch = 0; ch < 10; ++ch) SaveBlock.characterState[ch] = static_cast<s32>(random());
  for (s32& s : SaveBlock.courseState) s = static_cast<s32>(random());
  Players[0].type = static_cast<s16>(random() % 10);
  // The screens draw into the game view, as the frame before them leaves it.
  SetViewport(&GameViewRecord);
  for (s32 item = 0; item < 5; ++item) {
    WorkArea[10] = item;
    ClearScreenBuckets();
    DrawTimeRankingItems();
    ClearScreenBuckets();
    for (s32 slot = 0; slot < SaveSlotCount; ++slot) PXL_DrawSlotPanel(slot, 204);
  }
  // One more pass over the ranking's rows, kept for the check.
  ClearScreenBuckets();
  DrawTimeRankingItems();
  s32 digits = 0;
  for (s32 i = 0; i < DrawPolyCount; ++i) {
    const DrawPoly& p = DrawList[i];
    if ((p.flags & POLY_SPRITE) == 0) continue;
    const s32 u = p.corner[0].u >> 16, v = p.corner[0].v >> 16;
    EXPECT_TRUE(u >= 0 && u < 256 && v >= 0 && v < 256) << "record " << i;
    if (p.tpage == TPageRole[TPSLOT_ICONS] && v == 136 && u != 80) {
      ++digits;
      EXPECT_TRUE(u % 8 == 0 && u + 8 <= 256) << "digit cell u " << u;
    }
  }
  EXPECT_EQ(digits, 8 * 6);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveSlotsDamageTest,
                         ::testing::Values(SaveSlotsDamageCase{"Empty", 0, false},
                                           SaveSlotsDamageCase{"Short", 1000, false},
                                           SaveSlotsDamageCase{"OneByteShort", SaveBlockSize - 1, false},
                                           SaveSlotsDamageCase{"OneByteLong", SaveBlockSize + 1, false},
                                           SaveSlotsDamageCase{"Long", 1 << 20, false},
                                           SaveSlotsDamageCase{"RandomWhole", SaveBlockSize, true}),
                         [](const auto& test) { return std::string(test.param.name); });

// The screen comes back on the last slot used with the action on load; the
// panels of a used and of an empty slot show their icons and mark.
TEST_F(SaveSlotsTest, OpensOnTheLastSlotWithTheActionOnLoad) {
  MenuVars[23] = 0 | 7 << 16;
  ReadSaveSlots();
  EXPECT_EQ(WorkArea[0], 1);
  EXPECT_EQ(WorkArea[1], 125);
  EXPECT_EQ(WorkArea[10], 7);
  EXPECT_EQ(WorkArea[11], 7 * 48);
  EXPECT_EQ(MenuVars[23], 1 | 7 << 16);
  EXPECT_EQ(WorkArea[22], 1);
  EXPECT_NE(SaveSlotCopy[2], nullptr);
  EXPECT_EQ(SaveSlotCopy[7], nullptr);

  // The sample slot (r03) has emeralds 0, 2 and 5 and characters 4 and 6.
  // The panels draw into the game view, as the frame before them leaves it.
  SetViewport(&GameViewRecord);
  auto cells = [](s32 slot) {
    ClearScreenBuckets();
    PXL_DrawSlotPanel(slot, 204);
    std::vector<std::pair<s32, s32>> uv;
    for (s32 i = 0; i < DrawPolyCount; ++i) uv.push_back({DrawList[i].corner[0].u >> 16, DrawList[i].corner[0].v >> 16});
    return uv;
  };
  const std::vector<std::pair<s32, s32>> used = {{0, 220},   {143, 165}, {219, 165}, {124, 165},
                                                 {219, 165}, {219, 165}, {181, 165}, {219, 165},
                                                 {86, 141},  {206, 141}, {134, 141}, {206, 141},
                                                 {206, 141}};
  EXPECT_EQ(cells(2), used);
  std::vector<std::pair<s32, s32>> empty = {{0, 220}};
  for (int e = 0; e < 7; ++e) empty.push_back({219, 165});
  for (int k = 0; k < 5; ++k) empty.push_back({206, 141});
  empty.push_back({160, 0});
  EXPECT_EQ(cells(7), empty);
}

// A slot file is the block's fields at their offsets: a save of a block with
// a value of its own in every word writes the image made by hand from the
// block's table, and that image, put in another slot's file, loads into
// every field by name.
TEST_F(SaveSlotsTest, ASlotFileHoldsEveryFieldAtItsOffsetAndLoadsBack) {
  const std::vector<testing::SaveBlockField>& fields = testing::SaveBlockFields();
  const SaveSlotsBytes byHand = testing::SaveBlockMarkedImage();
  testing::SaveBlockFillMarks(SaveBlock);
  ReadSaveSlotFiles();
  ASSERT_EQ(WriteSaveSlot(3), 1);
  EXPECT_EQ(SaveSlotsRead("save/r04.sav"), byHand);

  SaveSlotsWrite("save/r05.sav", byHand);
  std::memset(&SaveBlock, 0, sizeof SaveBlock);
  ReadSaveSlotFiles();
  ASSERT_EQ(LoadSaveSlot(4), 1);
  for (std::size_t f = 0; f < fields.size(); ++f) {
    for (std::size_t i = 0; i < fields[f].words; ++i) {
      ASSERT_EQ(testing::SaveBlockWord(SaveBlock, fields[f].name, i), testing::SaveBlockMark(f, i))
          << fields[f].name << " word " << i;
    }
  }
}

// Every emerald and character of a slot's panel: emerald e at its own place
// and, when the slot holds it, its own cell (u 143, 86, 124, 162, 105, 181,
// 200 for emeralds 0 to 6, at x 240, 96, 192, 120, 144, 168, 216, rows 6
// and 38 below the panel's top), the empty socket (u 219) otherwise;
// character 4 + k at x 284 + 52k, its portrait (86 + 24k) when selectable,
// the locked one (206) otherwise.
TEST_F(SaveSlotsTest, EveryEmeraldAndCharacterOfAPanelHasItsPlaceAndCell) {
  struct Emerald {
    s32 x, dy, u;
  };
  const Emerald emeralds[7] = {{240, 6, 143}, {96, 6, 86}, {192, 6, 124}, {120, 38, 162},
                               {144, 6, 105}, {168, 38, 181}, {216, 38, 200}};
  SetViewport(&GameViewRecord);
  ReadSaveSlotFiles();
  for (s32 e = 0; e < 7; ++e) {
    SCOPED_TRACE("emerald " + std::to_string(e) + ", character " + std::to_string(4 + e % 5));
    std::memset(&SaveBlock, 0, sizeof SaveBlock);
    SaveBlock.emeraldState[e] = 2;
    SaveBlock.characterState[4 + e % 5] = 2;
    ASSERT_EQ(WriteSaveSlot(0), 1);
    ClearScreenBuckets();
    PXL_DrawSlotPanel(0, 204);
    std::vector<std::tuple<s32, s32, s32, s32>> drawn, want = {{88, 204, 0, 220}};
    for (s32 i = 0; i < DrawPolyCount; ++i) {
      const DrawPoly& p = DrawList[i];
      drawn.emplace_back((p.corner[0].x - ViewClipLeft) * 512 / ViewScaleX, (p.corner[0].y - ViewClipTop) * 512 / ViewScaleY,
                         p.corner[0].u >> 16, p.corner[0].v >> 16);
    }
    for (s32 g = 0; g < 7; ++g) want.emplace_back(emeralds[g].x, 204 + emeralds[g].dy, g == e ? emeralds[g].u : 219, 165);
    for (s32 k = 0; k < 5; ++k) want.emplace_back(284 + 52 * k, 216, k == e % 5 ? 86 + 24 * k : 206, 141);
    std::sort(drawn.begin(), drawn.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(drawn, want);
  }

  // The panel reads whole words of the slot file: an emerald word whose only
  // set bit is in its top byte is still collected, and a character word of 2
  // with a top byte is no selectable character.
  std::memset(&SaveBlock, 0, sizeof SaveBlock);
  SaveBlock.emeraldState[3] = 0x01000000;
  SaveBlock.characterState[6] = 0x01000002;
  SaveBlock.characterState[7] = 2;
  ASSERT_EQ(WriteSaveSlot(0), 1);
  ClearScreenBuckets();
  PXL_DrawSlotPanel(0, 204);
  std::vector<std::pair<s32, s32>> cells;  // (x, u) of every emerald and character
  for (s32 i = 0; i < DrawPolyCount; ++i) {
    const DrawPoly& p = DrawList[i];
    const s32 v = p.corner[0].v >> 16;
    if (v == 165 || v == 141) cells.emplace_back((p.corner[0].x - ViewClipLeft) * 512 / ViewScaleX, p.corner[0].u >> 16);
  }
  std::vector<std::pair<s32, s32>> want;
  for (s32 g = 0; g < 7; ++g) want.emplace_back(emeralds[g].x, g == 3 ? 162 : 219);
  for (s32 k = 0; k < 5; ++k) want.emplace_back(284 + 52 * k, k == 3 ? 86 + 24 * 3 : 206);
  std::sort(cells.begin(), cells.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(cells, want);
}

}  // namespace
}  // namespace tarvex
