// The 8-bit texture area and the page storage's side of a colour-depth
// change, 16 -> 8 -> 15 -> 16 bits in the order the options screen's mode
// change calls them, on the options scene's pages of the sample tree: every
// page reloaded at its new size and converted for its depth, nothing read
// past a page (the sanitizers watch), and the same pages as before at the
// end.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/asset_fixture.h"
#include "assets/sample_tree.h"
#include "assets/texture_pages.h"
#include "frontend/display_mode_change.h"
#include "frontend/scene_loaders.h"
#include "frontend/screen_loop.h"
#include "raster/palette.h"
#include "support/log_lines.h"

namespace tarvex {
namespace {

constexpr int kDepthSwitchMenu = 17;
constexpr int kDepthSwitchPages = kDepthSwitchMenu + 4;  // pages 0-20

class RasterDepthSwitch : public testing::AssetTest {
 protected:
  void SetUp() override {
    AssetTest::SetUp();
    switchKept_.KeepAll(ColourTables8, MenuTintR, MenuTintG, MenuTintB);
    for (u8*& t : ColourTables8) t = nullptr;
    MenuTintR = 64, MenuTintG = 96, MenuTintB = 128;
    TPageRole[TPSLOT_MENU] = kDepthSwitchMenu;
  }
  void TearDown() override {
    std::free(InverseColourMap);
    InverseColourMap = nullptr;
    for (u8* t : ColourTables8) std::free(t);
    switchKept_.Restore();
    AssetTest::TearDown();
  }
  // What the mode change does to the tables on leaving 8 bits.
  static void FreePaletteTablesAsTheModeChangeDoes() {
    std::free(InverseColourMap);
    InverseColourMap = nullptr;
    for (u8*& t : ColourTables8) {
      std::free(t);
      t = nullptr;
    }
  }
  static std::vector<u16> Words(int page) {
    const u16* p = static_cast<const u16*>(TPageSlot[page]);
    return std::vector<u16>(p, p + 65536);
  }

  testing::SavedGlobals switchKept_;
};

TEST_F(RasterDepthSwitch, AreaPagesStartOn64KBoundariesInsideTheArea) {
  SBPP = 8;
  FirstLogMessage = 1;
  for (int round = 0; round < 3; ++round) {
    Allocate8BitTextureArea();
    const auto start = reinterpret_cast<std::uintptr_t>(TextureArea8);
    for (int n = 0; n < TPageSlotCount; ++n) {
      const auto page = reinterpret_cast<std::uintptr_t>(TPageSlot[n]);
      EXPECT_EQ(page % 65536, 0u) << n;
      EXPECT_GE(page, start);
      EXPECT_LE(page + 65536, start + TextureArea8Bytes) << n;
      EXPECT_EQ(TPageSlotAllocatedBytes(n), 0u);
      if (n > 0) {
        EXPECT_EQ(page - reinterpret_cast<std::uintptr_t>(TPageSlot[n - 1]), 65536u);
      }
    }
    // Cleared: a page read before it is loaded shows key texels, not noise.
    EXPECT_EQ(static_cast<const u8*>(TPageSlot[31])[65535], 0);
  }
  const std::vector<std::string> lines = testing::ReadLines("tarvex.log");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Allocate8BitTextureArea"), 3);
  // Back to no area: the fixture's release meets only the loaders' pages.
  PXL_Textures8to16();
}

// The reload puts each picture of the options scene into its own page:
// every file a picture of one colour of its own, so a page shows which
// file it holds. The menu page is tinted by its blue level: with the tint
// (248, 124, 0) blue level b becomes the colour (b, b / 2, 0).
TEST_F(RasterDepthSwitch, ReloadPutsEachOptionPictureInItsPage) {
  const char* files[kDepthSwitchPages] = {
      "ruin\\ruin00.raw",       "ruin\\ruin03.raw",      "ruin\\ruin01.raw",       "factory\\fact00.raw",
      "factory\\fact01.raw",    "factory\\fact02.raw",   "island\\island01.raw",   "island\\island04.raw",
      "island\\island03.raw",   "island\\island02.raw",  "city\\city02.raw",       "city\\city00.raw",
      "emerald\\cas00.raw",     "bin\\option\\option00.raw", "general\\player00.raw", "general\\player01.raw",
      "general\\icon01.raw",    "general\\tarvex.raw",   "bin\\option\\opt00.raw", "bin\\option\\opt01.raw",
      "bin\\option\\ctrl00.raw"};
  // File k: 5-bit levels (k + 1, (7k) mod 32, 31 - k), written at 8 bits.
  auto level = [](int k, int channel) { return channel == 0 ? k + 1 : channel == 1 ? (7 * k) % 32 : 31 - k; };
  for (int k = 0; k < kDepthSwitchPages; ++k) {
    std::vector<u8> rgb(3 * 65536);
    for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<u8>(8 * level(k, static_cast<int>(i % 3)));
    testing::WriteGameFile(files[k], rgb);
  }
  MenuTintR = 248, MenuTintG = 124, MenuTintB = 0;
  SBPP = 15;
  PXL_ReLoadOptionTPages();
  for (int n = 0; n < kDepthSwitchPages; ++n) {
    SCOPED_TRACE(files[n]);
    ASSERT_EQ(TPageSlotAllocatedBytes(n), TPageSlotBytes16);
    const int b = level(n, 2);
    const u16 want = n == kDepthSwitchMenu ? static_cast<u16>(b << 10 | (b / 2) << 5)
                                           : static_cast<u16>(level(n, 0) << 10 | level(n, 1) << 5 | b);
    const std::vector<u16> page = Words(n);
    EXPECT_EQ(std::count(page.begin(), page.end(), want), 65536) << "page " << n << " texel 0 " << page[0];
  }
  for (int n = kDepthSwitchPages; n < TPageSlotCount; ++n) EXPECT_EQ(TPageSlot[n], nullptr) << n;
}

TEST_F(RasterDepthSwitch, SixteenToEightToFifteenToSixteenReloadsEveryPageAtItsSize) {
  ASSERT_FALSE(testing::SampleTree::Root().empty());
  const std::filesystem::path scratch = std::filesystem::current_path();
  std::filesystem::current_path(testing::SampleTree::Root());
  FirstLogMessage = 1;

  // 16 bits: the options scene's pages, each a block of its own.
  SBPP = 16;
  PXL_ReLoadOptionTPages();
  std::vector<std::vector<u16>> before;
  for (int n = 0; n < kDepthSwitchPages; ++n) {
    ASSERT_EQ(TPageSlotAllocatedBytes(n), TPageSlotBytes16) << n;
    before.push_back(Words(n));
  }

  // To 8 bits: the options palette's tables first, then the area.
  SBPP = 8;
  MakePaletteTables(OptionsPalette.data(), 0x11111);
  PXL_Textures16to8();
  ASSERT_NE(TextureArea8, nullptr);
  for (int n = 0; n < TPageSlotCount; ++n) {
    ASSERT_EQ(TPageSlotAllocatedBytes(n), 0u) << n;
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(TPageSlot[n]) % 65536, 0u);
  }
  // Each texel the map's entry of the 16-bit texel's colour, the key 0 (the
  // tinted menu page aside, and pages whose picture the tree lacks: they
  // stay cleared at every depth).
  auto loaded = [&before](int n) {
    return n != kDepthSwitchMenu && std::any_of(before[n].begin(), before[n].end(), [](u16 t) { return t != 0; });
  };
  EXPECT_TRUE(loaded(0) && loaded(13) && loaded(16));
  for (int n = 0; n < kDepthSwitchPages; ++n) {
    if (!loaded(n)) continue;
    const u8* page8 = static_cast<const u8*>(TPageSlot[n]);
    int wrong = 0;
    for (int i = 0; i < 65536; ++i) {
      const u16 t = before[n][i];
      const u8 want = t == 0x07C0 ? 0 : InverseColourMap[(t >> 11) << 10 | ((t >> 6) & 31) << 5 | (t & 31)];
      wrong += page8[i] != want;
    }
    EXPECT_EQ(wrong, 0) << "page " << n;
  }

  // To 15 bits: the tables freed, the slots nulled, the area freed, the
  // pages reloaded into blocks of 128 KB; pages 21-31 stay empty.
  SBPP = 15;
  FreePaletteTablesAsTheModeChangeDoes();
  PXL_Textures8to16();
  EXPECT_EQ(TextureArea8, nullptr);
  for (int n = 0; n < TPageSlotCount; ++n) {
    EXPECT_EQ(TPageSlotAllocatedBytes(n), n < kDepthSwitchPages ? TPageSlotBytes16 : 0u) << n;
    if (n >= kDepthSwitchPages) {
      EXPECT_EQ(TPageSlot[n], nullptr) << n;
    }
  }
  for (int n = 0; n < kDepthSwitchPages; ++n) {
    if (!loaded(n)) continue;
    const std::vector<u16> page15 = Words(n);
    int wrong = 0;
    for (int i = 0; i < 65536; ++i) {
      const u16 t = before[n][i];
      wrong += page15[i] != static_cast<u16>((t >> 11) << 10 | ((t >> 6) & 31) << 5 | (t & 31));
    }
    EXPECT_EQ(wrong, 0) << "page " << n;
  }

  // 15 to 16 keeps the storage; the options scene's reload gives the
  // pages of the start.
  SBPP = 16;
  PXL_ReLoadOptionTPages();
  for (int n = 0; n < kDepthSwitchPages; ++n) {
    EXPECT_EQ(TPageSlotAllocatedBytes(n), TPageSlotBytes16) << n;
    EXPECT_TRUE(Words(n) == before[n]) << "page " << n;
  }
  EXPECT_TRUE(testing::InOrder(testing::ReadLines("tarvex.log"),
                               {"PXL_ReLoadOptionTPages", "PXL_Textures16to8", "Allocate8BitTextureArea",
                                "PXL_ReLoadOptionTPages", "PXL_Textures8to16", "PXL_ReLoadOptionTPages",
                                "PXL_ReLoadOptionTPages"}));
  std::filesystem::current_path(scratch);
}

}  // namespace
}  // namespace tarvex
