// The shared pages mkdata writes, read back at the cells the race draws
// from: the front-end font's table and its copy on the icon page (each glyph
// inked inside its own cell, the name label's pointer beside them), the item
// model's cell on the first character page, the item icons and the
// subtractive shadow cells of the effects page, and the aura, flock and dust
// frames of the second effects page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/scratch_folder.h"
#include "support/test_paths.h"
#include "assets/file_formats.h"
#include "base/lobby_font.h"
#include "platform/types.h"
#include "softrender/item_model.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

// One 256 x 256 RGB page of the generated tree.
class PageImage {
 public:
  explicit PageImage(std::vector<u8> bytes) : bytes_(std::move(bytes)) {}
  bool whole() const { return bytes_.size() == TPageRGBBytes; }
  bool Key(int u, int v) const {
    const u8* p = &bytes_[(std::size_t(v) * TPageWidth + u) * 3];
    return IsKeyColour(p[0], p[1], p[2]);
  }
  RGBPixel At(int u, int v) const {
    const u8* p = &bytes_[(std::size_t(v) * TPageWidth + u) * 3];
    return RGBPixel{p[0], p[1], p[2]};
  }
  // Texels of the rectangle that are not the colour key.
  int Inked(int u, int v, int w, int h) const {
    int n = 0;
    for (int y = v; y < v + h; ++y)
      for (int x = u; x < u + w; ++x) n += !Key(x, y);
    return n;
  }

 private:
  std::vector<u8> bytes_;
};

class MkDataPagesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path program = fs::path(tarvex::testing::GameBinaryPath()).parent_path() / "mkdata";
    folder_ = new testing::ScratchFolder("pages", testing::ScratchFolder::Aside);
    if (!folder_->Made()) return;
    root_ = &folder_->Path();
    const std::string command = '\'' + program.string() + "' '" + root_->string() + "' > /dev/null";
    status_ = std::system(command.c_str());
  }
  static void TearDownTestSuite() {
    root_ = nullptr;
    delete folder_;
    folder_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(root_ != nullptr && status_ == 0) << "mkdata failed"; }

  static PageImage Page(const std::string& name, const char* folder = "general") {
    PageImage page{testing::ReadFileBytes(*root_ / folder / name)};
    EXPECT_TRUE(page.whole()) << name;
    return page;
  }

 private:
  static testing::ScratchFolder* folder_;
  static const fs::path* root_;
  static int status_;
};

testing::ScratchFolder* MkDataPagesTest::folder_ = nullptr;
const fs::path* MkDataPagesTest::root_ = nullptr;
int MkDataPagesTest::status_ = -1;

// The icon page's row of a glyph whose cell row is v (rows of 11 from 156).
int MarkerRow(int v) { return (v - 198) / 10 * 11 + 167; }

TEST_F(MkDataPagesTest, FontTableHasTheGlyphsOfItsFourRowsWithoutOverlap) {
  const std::string none = "#&@\\`|";
  const int rows[4] = {188, 198, 208, 218};
  std::vector<std::vector<std::pair<int, int>>> spans(4);
  for (int c = 0; c < FontGlyphCount; ++c) {
    const FontGlyph& g = FontGlyphs[c];
    const bool glyph = c >= 32 && none.find(static_cast<char>(c)) == std::string::npos;
    if (!glyph) {
      EXPECT_EQ(g.code, -1) << c;
      EXPECT_EQ(g.width, 0) << c;
      continue;
    }
    EXPECT_EQ(g.code, c);
    ASSERT_GT(g.width, 0) << c;
    const int row = static_cast<int>(std::find(rows, rows + 4, g.v) - rows);
    ASSERT_LT(row, 4) << c;
    // The copy on the icon page stays left of the weather strip at u 224.
    EXPECT_LE(g.u + 64 + g.width, 224) << c;
    EXPECT_GE(g.u, 0) << c;
    spans[row].push_back({g.u, g.u + g.width});
    const char expectRow = c >= '0' && c <= '9' ? 1 : c >= 'A' && c <= 'Z' ? 2 : c >= 'a' && c <= 'z' ? 3 : 0;
    EXPECT_EQ(row, expectRow) << c;
  }
  for (auto& s : spans) {
    std::sort(s.begin(), s.end());
    for (std::size_t i = 1; i < s.size(); ++i) EXPECT_LE(s[i - 1].second, s[i].first);
  }
  EXPECT_EQ(FontGlyphs[u8{'_'}].u, 60);
  EXPECT_EQ(FontGlyphs[u8{'_'}].v, 188);
  EXPECT_EQ(FontGlyphs[u8{'_'}].width, 5);
  EXPECT_EQ(FontGlyphs[u8{'A'}].u, 0);
  EXPECT_EQ(FontGlyphs[u8{'Z'}].u, 154);
  // The punctuation row leaves the name label's pointer (u 0-7 there) alone.
  ASSERT_FALSE(spans[0].empty());
  EXPECT_GE(spans[0].front().first, 8);
}

TEST_F(MkDataPagesTest, IconPageHoldsEveryGlyphInItsCellAndThePointerBesideThem) {
  const PageImage icons = Page("icon01.raw");
  // The name label's pointer, 8 x 10 at (64, 157), is solid.
  EXPECT_EQ(icons.Inked(64, 157, 8, 10), 80);
  // Every glyph but the space is inked inside its cell and only there; its
  // last column is the gap to the next letter (the cursor's is not).
  std::vector<bool> inCell(256 * 256, false);
  for (int y = 157; y < 167; ++y)
    for (int x = 64; x < 72; ++x) inCell[y * 256 + x] = true;
  for (int c = 0; c < FontGlyphCount; ++c) {
    const FontGlyph& g = FontGlyphs[c];
    if (g.code < 0) continue;
    const int u = g.u + 64, v = MarkerRow(g.v);
    for (int y = v; y < v + 11; ++y)
      for (int x = u; x < u + g.width; ++x) inCell[y * 256 + x] = true;
    const int inked = icons.Inked(u, v, g.width, 11);
    if (c == ' ') {
      EXPECT_EQ(inked, 0);
    } else {
      EXPECT_GT(inked, 0) << static_cast<char>(c);
      if (c != '_') {
        EXPECT_EQ(icons.Inked(u + g.width - 1, v, 1, 11), 0) << static_cast<char>(c);
      }
    }
  }
  int stray = 0;
  for (int y = 156; y < 200; ++y)
    for (int x = 64; x < 224; ++x) stray += !inCell[y * 256 + x] && !icons.Key(x, y);
  EXPECT_EQ(stray, 0);
}

// The lobby's page holds the same letters as the race's copy on the icon
// page, each in its 10-texel cell (the letter on the cell's lower eight
// rows), and nothing outside the cells.
TEST_F(MkDataPagesTest, LobbyPageHoldsTheIconPagesLettersInTheLobbyCells) {
  const PageImage lobby = Page("net00.raw", "bin/option");
  const PageImage icons = Page("icon01.raw");
  std::vector<bool> inCell(256 * 256, false);
  for (int c = 0; c < FontGlyphCount; ++c) {
    const FontGlyph& g = FontGlyphs[c];
    if (g.code < 0) continue;
    for (int y = g.v; y < g.v + 10; ++y)
      for (int x = g.u; x < g.u + g.width; ++x) inCell[y * 256 + x] = true;
    if (c != ' ') {
      EXPECT_GT(lobby.Inked(g.u, g.v, g.width, 10), 0) << static_cast<char>(c);
    }
    const int iconRow = MarkerRow(g.v);
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < g.width; ++x) {
        EXPECT_EQ(lobby.Key(g.u + x, g.v + 2 + y), icons.Key(g.u + 64 + x, iconRow + 3 + y))
            << static_cast<char>(c) << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(lobby.Inked(g.u, g.v, g.width, 2), 0) << static_cast<char>(c);
  }
  int stray = 0;
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) stray += !inCell[y * 256 + x] && !lobby.Key(x, y);
  EXPECT_EQ(stray, 0);
}

TEST_F(MkDataPagesTest, FirstCharacterPageHoldsTheItemCell) {
  const PageImage player = Page("player00.raw");
  // A grey cell: the item's colour comes from its lights.
  for (int y = ItemCellV; y < ItemCellV + 8; ++y) {
    for (int x = ItemCellU; x < ItemCellU + 8; ++x) {
      const RGBPixel p = player.At(x, y);
      EXPECT_FALSE(player.Key(x, y));
      EXPECT_LE(std::abs(p.r - p.g) + std::abs(p.g - p.b), 16) << x << "," << y;
      EXPECT_GE(p.r, 100) << x << "," << y;
    }
  }
}

TEST_F(MkDataPagesTest, EffectsPagesHoldTheCellsTheRacePassDrawsFrom) {
  const PageImage effects = Page("misc00.raw");
  for (int n = 0; n < 6; ++n) {  // item icons, 64 x 32
    EXPECT_GT(effects.Inked((n & 3) * 64, 144 + (n / 4) * 32, 64, 32), 1000) << "item " << n + 1;
  }
  for (int t : {0, 1, 2}) EXPECT_GT(effects.Inked(t * 48 + 96, 48, 48, 48), 200) << "surface " << t;
  EXPECT_GT(effects.Inked(192, 96, 48, 48), 200) << "surface 9";
  // The water bubble (128, 176), the kept magnet drawn large and a Direct3D
  // rain drop drawn small: its body keyed (the racer in it and the scene
  // behind a drop show through), arcs of a rim and a glint across it, in
  // all a thin part of the cell.
  const int bubble = effects.Inked(128, 176, 64, 64);
  EXPECT_GT(bubble, 64 * 64 / 20) << "kept magnet";
  EXPECT_LT(bubble, 64 * 64 / 4) << "kept magnet";
  EXPECT_TRUE(effects.Key(140, 208)) << "the bubble's body";
  EXPECT_FALSE(effects.Key(160, 237)) << "the bubble's rim";
  // The Direct3D shadow cells (0, 48) and (224, 176) are drawn with alpha:
  // a dark disc on the key, so that the floor round the disc is left as it
  // is.
  for (const auto& [u, v] : {std::pair{0, 48}, std::pair{224, 176}}) {
    EXPECT_TRUE(effects.Key(u, v)) << u << "," << v;
    EXPECT_TRUE(effects.Key(u + 31, v + 31)) << u << "," << v;
    const RGBPixel middle = effects.At(u + 16, v + 16);
    EXPECT_FALSE(effects.Key(u + 16, v + 16)) << u << "," << v;
    EXPECT_LT(middle.r + middle.g + middle.b, 3 * 64) << u << "," << v;
    EXPECT_GT(effects.Inked(u, v, 32, 32), 32 * 32 / 2) << u << "," << v;
  }
  // Shadows are subtracted, some without the colour key: no key texel in
  // their cells, and black where they darken nothing.
  for (const auto& [u, v] : {std::pair{96, 208}, std::pair{192, 176}}) {
    EXPECT_EQ(effects.Inked(u, v, 32, 32), 32 * 32) << u << "," << v;
    const RGBPixel corner = effects.At(u, v), middle = effects.At(u + 16, v + 16);
    EXPECT_EQ(corner.r + corner.g + corner.b, 0);
    EXPECT_GT(middle.r, 0);
  }
  // The Direct3D snow flake fills its 32 x 32 cell at (224, 224) about its
  // middle, so its lower half (the page's rows 240-255) is flake as much as
  // its upper half, and keyed where the flake is not.
  const int flakeTop = effects.Inked(224, 224, 32, 16), flakeBottom = effects.Inked(224, 240, 32, 16);
  EXPECT_GT(flakeTop, 20);
  EXPECT_LE(std::abs(flakeTop - flakeBottom), flakeTop / 4) << flakeTop << " above, " << flakeBottom << " below";
  EXPECT_EQ(effects.Inked(224, 224, 32, 32), effects.Inked(225, 225, 30, 30)) << "the flake reaches its cell's edge";
  // Those rows hold the strip only where the course set-up draws it
  // (columns 0-127); the rest of them belong to the cells above.
  EXPECT_EQ(effects.Inked(0, 240, 128, 16), 128 * 16);
  EXPECT_EQ(effects.Inked(128, 240, 96, 16), 0);
  const PageImage misc = Page("misc01.raw");
  for (int f = 0; f < 8; ++f) EXPECT_GT(misc.Inked((f % 4) * 64, (f / 4) * 64, 64, 64), 300) << "aura " << f;
  for (int row = 0; row < 4; ++row)
    for (int f = 0; f < 6; ++f) EXPECT_GT(misc.Inked(f * 32, 128 + row * 32, 32, 32), 10) << row << "," << f;
  for (int w = 0; w < 3; ++w)
    for (int f = 0; f < 4; ++f) EXPECT_GT(misc.Inked(192 + f * 16, 128 + w * 16, 16, 16), 0) << w << "," << f;
}

}  // namespace
}  // namespace tarvex
