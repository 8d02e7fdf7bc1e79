// The shared test kit: the scratch folder, the kept globals and the PPM
// reader, each held to what its callers rely on.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/types.h"
#include "support/files.h"
#include "support/ppm_picture.h"
#include "support/saved_globals.h"
#include "support/saved_modes.h"
#include "support/scratch_folder.h"

namespace tarvex::testing {
namespace {

namespace fs = std::filesystem;

TEST(KitScratchFolder, WorkedInForItsLifeThenGoneWithWhatItHolds) {
  const fs::path before = fs::current_path();
  fs::path made;
  {
    ScratchFolder folder("kit");
    ASSERT_TRUE(folder.Made());
    made = folder.Path();
    EXPECT_EQ(made.filename().string().rfind("tarvex-kit-", 0), 0u) << made;
    EXPECT_EQ(fs::current_path(), fs::canonical(made));
    WriteFileBytes("inner/file.bin", {1, 2, 3});
    EXPECT_EQ(ReadFileBytes(made / "inner" / "file.bin"), (std::vector<u8>{1, 2, 3}));
  }
  EXPECT_EQ(fs::current_path(), before);
  EXPECT_FALSE(fs::exists(made));
}

TEST(KitScratchFolder, AsideLeavesTheWorkingFolder) {
  const fs::path before = fs::current_path();
  fs::path made;
  {
    ScratchFolder folder("kit", ScratchFolder::Aside);
    made = folder.Path();
    EXPECT_TRUE(fs::is_directory(made));
    EXPECT_EQ(fs::current_path(), before);
  }
  EXPECT_FALSE(fs::exists(made));
}

struct KitRecord {
  int a, b;
};
KitRecord KitWhole = {1, 2};
int KitArray[3] = {4, 5, 6};

// A field kept after its whole record comes back from the record's copy,
// which is restored last: the newest keep first.
TEST(KitSavedGlobals, PutsBackNewestFirstAtRestoreAndAtTheEnd) {
  {
    SavedGlobals kept;
    kept.Keep(KitWhole);
    KitWhole.a = 10;
    kept.KeepAll(KitWhole.a, KitArray);
    KitWhole = {20, 30};
    KitArray[2] = 60;
    kept.Restore();
    EXPECT_EQ(KitWhole.a, 1);
    EXPECT_EQ(KitWhole.b, 2);
    EXPECT_EQ(KitArray[2], 6);
    kept.Keep(KitWhole);
    KitWhole.b = 40;
  }
  EXPECT_EQ(KitWhole.b, 2);
}

// Every mode and count a fixture of the race or the screens sets comes back
// as it was, whatever the test left in it.
TEST(KitSavedModes, PutsEveryModeAndCountBack) {
  SavedGlobals outer;
  outer.KeepAll(GameMode, SubMode, Course, PlayState, ViewCount, PlayerCount, RacerCount, Weather, TimeOfDay,
                MirrorMode, RenderMode, NetGame, NetRace, MultiplayerRace);
  s32* const modes[] = {&GameMode,  &SubMode,    &Course,     &PlayState, &ViewCount, &PlayerCount,
                        &RacerCount, &Weather,   &TimeOfDay, &MirrorMode, &RenderMode, &NetRace, &MultiplayerRace};
  for (std::size_t i = 0; i < std::size(modes); ++i) *modes[i] = static_cast<s32>(i) + 1;
  NetGame = 1;
  {
    SavedModes kept;
    for (s32* mode : modes) *mode = 99;
    NetGame = 0;
  }
  for (std::size_t i = 0; i < std::size(modes); ++i) EXPECT_EQ(*modes[i], static_cast<s32>(i) + 1) << "mode " << i;
  EXPECT_EQ(NetGame, 1u);
}

void KitWrite(const fs::path& path, const std::string& text) {
  WriteFileBytes(path, std::vector<u8>(text.begin(), text.end()));
}

TEST(KitPpmPicture, ReadsAWholePictureAndNothingElse) {
  ScratchFolder folder("kit");
  // Two pixels across, one down: red, then a blue whose bytes are header
  // characters.
  KitWrite("whole.ppm", std::string("P6\n2 1\n255\n\xFF\x00\x00\x0A\x20\xFF", 17));
  const RgbPicture p = ReadPpmPicture("whole.ppm");
  ASSERT_EQ(p.width, 2);
  ASSERT_EQ(p.height, 1);
  EXPECT_EQ(p.rgb, (std::vector<u8>{0xFF, 0x00, 0x00, 0x0A, 0x20, 0xFF}));
  EXPECT_EQ(p.At(1, 0)[2], 0xFF);
  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case bad[] = {
      {"a pixel short", std::string("P6\n2 1\n255\n\xFF\x00\x00\x0A\x20", 16)},
      {"a byte over", std::string("P6\n2 1\n255\n\xFF\x00\x00\x0A\x20\xFF\x01", 18)},
      {"two bytes a channel", std::string("P6\n1 1\n65535\n\x00\x01\x00\x02\x00\x03", 19)},
      {"a grey picture", std::string("P5\n2 1\n255\n\x01\x02", 13)},
      {"no size", std::string("P6\n255\n", 7)},
  };
  for (const Case& c : bad) {
    KitWrite("bad.ppm", c.bytes);
    EXPECT_TRUE(ReadPpmPicture("bad.ppm").Empty()) << c.name;
  }
  EXPECT_TRUE(ReadPpmPicture("missing.ppm").Empty());
}

}  // namespace
}  // namespace tarvex::testing
