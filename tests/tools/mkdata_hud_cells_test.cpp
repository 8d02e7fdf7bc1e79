// The race HUD's cells in the sample tree: every cell of the HUD page is
// solid (no colour key inside it), one flat colour of its own at its rim so
// that a probe tells the cells apart, and the page outside them is the key;
// the icon page's per-character icons and dots differ from character to
// character, and its counter icons from each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "assets/file_formats.h"
#include "assets/sample_tree.h"
#include "platform/types.h"
#include "support/files.h"

namespace tarvex {
namespace {

struct MkDataHudPage {
  std::string bytes;
  bool Whole() const { return bytes.size() == std::size_t{256} * 256 * 3; }
  std::tuple<int, int, int> At(int u, int v) const {
    const std::size_t i = (static_cast<std::size_t>(v) * 256 + u) * 3;
    return {static_cast<u8>(bytes[i]), static_cast<u8>(bytes[i + 1]), static_cast<u8>(bytes[i + 2])};
  }
  bool Key(int u, int v) const {
    const auto [r, g, b] = At(u, v);
    return IsKeyColour(static_cast<u8>(r), static_cast<u8>(g), static_cast<u8>(b));
  }
};

MkDataHudPage MkDataHudRead(const char* name) {
  return {testing::ReadFileText(testing::SampleTree::Root() / "general" / name)};
}

struct MkDataHudCell {
  const char* what;
  int u, v, w, h;
};

// Every cell the HUD and the pause overlay read of the HUD page.
const MkDataHudCell MkDataHudPageCells[] = {
    {"top-three banner", 0, 0, 256, 24},  {"rival panel 1", 0, 24, 162, 26}, {"rival panel 2", 0, 50, 50, 27},
    {"rival panel 3", 0, 77, 209, 26},    {"replay label", 162, 24, 94, 26}, {"pause item 0", 50, 50, 66, 11},
    {"pause item 1", 116, 50, 66, 11},    {"pause item 2", 182, 50, 66, 11}, {"item 0 chosen", 50, 61, 66, 11},
    {"item 1 chosen", 116, 61, 66, 11},   {"item 2 chosen", 182, 61, 66, 11}, {"first start sign", 0, 108, 64, 34},
    {"second start sign", 0, 142, 64, 34}, {"go sign", 0, 176, 64, 34},      {"win panel", 64, 108, 96, 37},
    {"lose panel", 64, 145, 96, 38},      {"wrong way", 64, 184, 56, 26},    {"pause panel", 160, 104, 96, 64},
    {"pause title", 120, 194, 54, 13},    {"place 1", 192, 169, 63, 43},     {"place 2", 0, 212, 64, 44},
    {"place 3", 64, 212, 64, 44},         {"place 4", 128, 212, 64, 44},     {"place 5", 192, 212, 63, 43},
};

TEST(MkDataHudCells, EveryHudPageCellIsSolidAndTellsItselfApart) {
  const MkDataHudPage page = MkDataHudRead("icon00.raw");
  ASSERT_TRUE(page.Whole());
  std::vector<bool> inCell(256 * 256, false);
  std::set<std::tuple<int, int, int>> fills;
  for (const MkDataHudCell& c : MkDataHudPageCells) {
    SCOPED_TRACE(c.what);
    int key = 0;
    std::set<std::tuple<int, int, int>> colours;
    for (int v = c.v; v < c.v + c.h; ++v) {
      for (int u = c.u; u < c.u + c.w; ++u) {
        key += page.Key(u, v) ? 1 : 0;
        colours.insert(page.At(u, v));
        inCell[static_cast<std::size_t>(v) * 256 + u] = true;
      }
    }
    EXPECT_EQ(key, 0);
    // A word on a fill: more than one colour (the pause panel is a frame).
    EXPECT_GE(colours.size(), 2u);
    // The texel just inside the frame is the cell's own fill.
    EXPECT_TRUE(fills.insert(page.At(c.u + 1, c.v + 1)).second) << "a fill another cell has";
  }
  int stray = 0;
  for (int v = 0; v < 256; ++v) {
    for (int u = 0; u < 256; ++u) stray += !inCell[static_cast<std::size_t>(v) * 256 + u] && !page.Key(u, v);
  }
  EXPECT_EQ(stray, 0) << "texels drawn outside the cells";
}

TEST(MkDataHudCells, CharacterIconsDotsAndCounterIconsDiffer) {
  const MkDataHudPage page = MkDataHudRead("icon01.raw");
  ASSERT_TRUE(page.Whole());
  // Each cell's texels as one string, to compare cells.
  auto cell = [&](int u, int v, int w, int h) {
    std::string s;
    for (int y = v; y < v + h; ++y) s += page.bytes.substr((static_cast<std::size_t>(y) * 256 + u) * 3, w * 3);
    return s;
  };
  auto solid = [&](int u, int v, int w, int h) {
    int key = 0;
    for (int y = v; y < v + h; ++y)
      for (int x = u; x < u + w; ++x) key += page.Key(x, y) ? 1 : 0;
    return key == 0;
  };
  std::set<std::string> icons, large, dots, counters;
  for (int t = 0; t < 10; ++t) {
    SCOPED_TRACE(t);
    EXPECT_TRUE(solid(16 * t, 216, 16, 16));
    EXPECT_TRUE(solid(24 * t, 232, 24, 24));
    // A round dot: its middle drawn, its corner a hole.
    const int du = 128 + 16 * (t % 5), dv = 80 + 16 * (t / 5);
    EXPECT_FALSE(page.Key(du + 8, dv + 4));
    EXPECT_TRUE(page.Key(du, dv));
    icons.insert(cell(16 * t, 216, 16, 16));
    large.insert(cell(24 * t, 232, 24, 24));
    dots.insert(cell(du, dv, 16, 16));
  }
  EXPECT_EQ(icons.size(), 10u);
  EXPECT_EQ(large.size(), 10u);
  EXPECT_EQ(dots.size(), 10u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(page.Key(128 + 16 * i + 8, 116)) << "counter icon " << i;
    counters.insert(cell(128 + 16 * i, 112, 16, 16));
  }
  EXPECT_EQ(counters.size(), 4u);
  // The digits, separators, slash and dash the time drawers and counters
  // read stand on a solid panel.
  EXPECT_TRUE(solid(0, 136, 185, 16));
  EXPECT_TRUE(solid(0, 128, 128, 8));
  for (int p = 1; p <= 5; ++p) EXPECT_TRUE(solid(144 + 16 * p, 224, 16, 8)) << "place number " << p;
}

}  // namespace
}  // namespace tarvex
