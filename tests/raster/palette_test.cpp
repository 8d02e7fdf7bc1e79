// The 8-bit palette tables on small palettes worked by hand: the inverse
// map's weighted distance at each cell's low edge, its tie rule and its
// start value, the mix, add, subtract and shade tables through the map, and
// what MakePaletteTables and ClosePaletteStuff allocate, build and free.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "raster/palette.h"
#include "support/palette_globals.h"
#include "base/debug_log.h"
#include "support/files.h"
#include "support/scratch_folder.h"
#include "support/log_lines.h"

namespace tarvex {
namespace {

// Saves the palette globals and starts with no tables; frees what a test
// allocated.
class RasterPalette : public ::testing::Test {
 protected:
  static u8 Cell(int r5, int g5, int b5) { return InverseColourMap[(r5 << 10) | (g5 << 5) | b5]; }

  testing::PaletteGlobalsKeeper kept_;
};

using RgbPalette = std::array<u8, 768>;

RgbPalette PaletteOf(std::initializer_list<std::array<u8, 3>> entries, std::array<u8, 3> rest) {
  RgbPalette p{};
  for (int k = 0; k < 256; ++k) std::copy(rest.begin(), rest.end(), p.begin() + 3 * k);
  int k = 0;
  for (const auto& e : entries) std::copy(e.begin(), e.end(), p.begin() + 3 * k++);
  return p;
}

// Entry k grey k (entry 0 green, as the pictures' key): a grey cell c
// (8c, 8c, 8c) finds entry 8c exactly, cell 0 the darkest grey, 1.
RgbPalette Greys() {
  RgbPalette p{};
  for (int k = 0; k < 256; ++k) p[3 * k] = p[3 * k + 1] = p[3 * k + 2] = static_cast<u8>(k);
  p[0] = 0, p[1] = 255, p[2] = 0;
  return p;
}

TEST_F(RasterPalette, InverseMapWeighsTheLowEdgeOfEachCell) {
  // Black at 1, white everywhere else: grey cells 14 and 15 are nearer
  // black, 16 and 17 white (the lowest white entry, 2); red (31, 0, 0) is
  // nearer black under the weights.
  const RgbPalette bw = PaletteOf({{0, 255, 0}, {0, 0, 0}}, {255, 255, 255});
  MakePaletteTables(bw.data(), PALTABLES_INVERSE);
  EXPECT_EQ(Cell(14, 14, 14), 1);
  EXPECT_EQ(Cell(15, 15, 15), 1);
  EXPECT_EQ(Cell(16, 16, 16), 2);
  EXPECT_EQ(Cell(17, 17, 17), 2);
  EXPECT_EQ(Cell(31, 0, 0), 1);
  EXPECT_EQ(Cell(0, 0, 0), 1);  // entry 0 (green here, black once loaded) is never a candidate

  // Cell (0, 31, 0) is the colour (0, 248, 0): the entry of that colour wins
  // over pure green, which comes first; two equal entries give the lower.
  const RgbPalette greens = PaletteOf({{0, 255, 0}, {0, 255, 0}, {0, 248, 0}, {0, 248, 0}}, {255, 0, 255});
  MakePaletteTables(greens.data(), PALTABLES_INVERSE);
  EXPECT_EQ(Cell(0, 31, 0), 2);
  EXPECT_EQ(Cell(0, 30, 0), 2);
}

// The search starts at 9,999,999: against an all-black palette a grey
// cell (g, g, g) lies 16g^2 + 25g^2 + 9g^2 + (12g)^2 = 194g^2 from every
// entry, under that for g = 224 (9,734,144: entry 1) and not for g = 232
// (10,441,856), which keeps index 0; so does white (248, 248, 248) at
// 11,931,776. The first entry nearer than the start is taken, strictly.
TEST_F(RasterPalette, InverseMapKeepsIndexZeroWhereEveryEntryLiesTooFar) {
  const RgbPalette black = PaletteOf({}, {0, 0, 0});
  MakePaletteTables(black.data(), PALTABLES_INVERSE);
  EXPECT_EQ(Cell(0, 0, 0), 1);
  EXPECT_EQ(Cell(28, 28, 28), 1);
  EXPECT_EQ(Cell(29, 29, 29), 0);
  EXPECT_EQ(Cell(31, 31, 31), 0);

  // Every distance is even, so the nearest to the start that an entry can
  // lie is 9,999,998: (205, 237, 239) from cell (0, 0, 0), with dr, dg, db
  // 820, 1185, 717 and their sum 2722, is taken; (205, 237, 240) lies at
  // 10,020,650 and is not.
  const RgbPalette justUnder = PaletteOf({}, {205, 237, 239});
  MakePaletteTables(justUnder.data(), PALTABLES_INVERSE);
  EXPECT_EQ(Cell(0, 0, 0), 1);
  const RgbPalette justOver = PaletteOf({}, {205, 237, 240});
  MakePaletteTables(justOver.data(), PALTABLES_INVERSE);
  EXPECT_EQ(Cell(0, 0, 0), 0);
}

TEST_F(RasterPalette, TablesOfTheGreysWorkedByHand) {
  const RgbPalette greys = Greys();
  MakePaletteTables(greys.data(), 0x11111);
  const u8* const* t = ColourTables8;
  // Mix k: (d x (1024 - 256k) + t x 256k) >> 13, the cell of the greys.
  EXPECT_EQ(t[1][255 * 256 + 0], 184);  // 255 x 768 >> 13 = 23
  EXPECT_EQ(t[2][255 * 256 + 0], 120);  // 255 x 512 >> 13 = 15
  EXPECT_EQ(t[3][255 * 256 + 0], 56);   // 255 x 256 >> 13 = 7
  EXPECT_EQ(t[3][0 * 256 + 255], 184);
  EXPECT_EQ(t[2][100 * 256 + 201], 144);  // (100 + 201) x 512 >> 13 = 18
  // Add saturates at 255, subtract at 0 (the darkest grey, entry 1).
  EXPECT_EQ(t[4][100 * 256 + 200], 248);
  EXPECT_EQ(t[4][100 * 256 + 60], 160);
  EXPECT_EQ(t[5][200 * 256 + 100], 96);
  EXPECT_EQ(t[5][100 * 256 + 200], 1);
  // Shade: each level 32 of the channel from -96; the neutral level gives the
  // map entry of the texel's own colour (96 for grey 100, not 100).
  EXPECT_EQ(t[0][100 * 512 + 3 * 64 + 3 * 8 + 3], 96);
  EXPECT_EQ(t[0][100 * 512 + 0], 1);                    // 100 - 96 = 4
  EXPECT_EQ(t[0][100 * 512 + 7 * 64 + 7 * 8 + 7], 224);  // 228
  EXPECT_EQ(t[0][250 * 512 + 7 * 64 + 7 * 8 + 7], 248);  // held at 255
  EXPECT_EQ(t[0][0 * 512 + 5 * 64 + 5 * 8 + 5], 64);     // entry 0 is black: 0 + 64
}

TEST_F(RasterPalette, TableSymmetriesOfAnyPalette) {
  RgbPalette p{};
  u32 x = 12345;
  for (u8& b : p) b = static_cast<u8>((x = x * 1103515245 + 12345) >> 16);
  MakePaletteTables(p.data(), 0x11111);
  const u8* const* t = ColourTables8;
  for (int i = 0; i < 256; i += 7) {
    for (int j = 0; j < 256; j += 5) {
      EXPECT_EQ(t[2][i * 256 + j], t[2][j * 256 + i]);
      EXPECT_EQ(t[1][i * 256 + j], t[3][j * 256 + i]);
      EXPECT_EQ(t[4][i * 256 + j], t[4][j * 256 + i]);
    }
    EXPECT_EQ(t[5][i * 256 + i], InverseColourMap[0]);
    EXPECT_EQ(t[4][255 * 256 + i] != 0, true);
  }
  EXPECT_EQ(BasePalette[0].peRed | BasePalette[0].peGreen | BasePalette[0].peBlue, 0);
}

// A palette whose channels differ: entry r x 32 + g x 4 + b (r and g 0 to
// 7, b 0 to 3) is red 32r, green 32g + 24, blue 64b + 16, every value on a
// cell's low edge. Red and blue levels apart, a table that takes one
// channel's step or weight for another's picks another entry.
RgbPalette UnequalChannels() {
  RgbPalette p{};
  for (int k = 0; k < 256; ++k) {
    p[3 * k] = static_cast<u8>(32 * (k >> 5));
    p[3 * k + 1] = static_cast<u8>(32 * ((k >> 2) & 7) + 24);
    p[3 * k + 2] = static_cast<u8>(64 * (k & 3) + 16);
  }
  return p;
}

// The tables as the rules lay them down, computed here from the palette
// alone: the nearest entry 1-255 to each cell's low edge under the weighted
// distance (4, 5, 3 and the sum's square; the first of equals; 0 when none
// lies under 9,999,999), and each table entry that entry of its channels'
// mix, sum, difference or shade.
struct UnequalReference {
  std::vector<u8> map = std::vector<u8>(32768);
  std::vector<u8> shade = std::vector<u8>(ShadeTableBytes);
  std::vector<u8> pair[6];

  explicit UnequalReference(const RgbPalette& p) {
    int rgb[256][3];
    for (int k = 0; k < 256; ++k) {
      for (int c = 0; c < 3; ++c) rgb[k][c] = k == 0 ? 0 : p[3 * k + c];
    }
    for (int cell = 0; cell < 32768; ++cell) {
      const int R = (cell >> 10) * 8, G = ((cell >> 5) & 31) * 8, B = (cell & 31) * 8;
      long best = 9999999;
      int index = 0;
      for (int k = 1; k < 256; ++k) {
        const long dr = (rgb[k][0] - R) * 4, dg = (rgb[k][1] - G) * 5, db = (rgb[k][2] - B) * 3;
        const long d = dr * dr + dg * dg + db * db + (dr + dg + db) * (dr + dg + db);
        if (d < best) best = d, index = k;
      }
      map[cell] = static_cast<u8>(index);
    }
    const auto at = [this](int r, int g, int b) {
      const auto cut = [](int c) { return std::clamp(c, 0, 255) >> 3; };
      return map[cut(r) << 10 | cut(g) << 5 | cut(b)];
    };
    for (int k = 1; k <= 5; ++k) pair[k].resize(PairTableBytes);
    for (int i = 0; i < 256; ++i) {
      for (int j = 0; j < 256; ++j) {
        const int* a = rgb[i];
        const int* b = rgb[j];
        for (int k = 1; k <= 3; ++k) {
          const int w = 256 * k;
          int mixed[3];
          for (int c = 0; c < 3; ++c) mixed[c] = (a[c] * (1024 - w) + b[c] * w) >> 13;
          pair[k][i * 256 + j] = map[mixed[0] << 10 | mixed[1] << 5 | mixed[2]];
        }
        pair[4][i * 256 + j] = at(a[0] + b[0], a[1] + b[1], a[2] + b[2]);
        pair[5][i * 256 + j] = at(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
      }
      for (int s = 0; s < 512; ++s) {
        const int sr = s >> 6, sg = (s >> 3) & 7, sb = s & 7;
        shade[i * 512 + s] = at(rgb[i][0] - 96 + 32 * sr, rgb[i][1] - 96 + 32 * sg, rgb[i][2] - 96 + 32 * sb);
      }
    }
  }
};

TEST_F(RasterPalette, TablesOfAPaletteWithUnequalChannels) {
  const RgbPalette p = UnequalChannels();
  MakePaletteTables(p.data(), 0x11111);
  const u8* const* t = ColourTables8;
  // Entry 78 (r 2, g 3, b 2) is loaded as (64, 120, 144).
  EXPECT_EQ(BasePalette[78].peRed, 64);
  EXPECT_EQ(BasePalette[78].peGreen, 120);
  EXPECT_EQ(BasePalette[78].peBlue, 144);
  // Worked by hand, each on entries of the palette:
  // entry 78 lit at red shade 5, green 3, blue 1 is (128, 120, 80), entry
  // 141 (r 4, g 3, b 1); with the red and blue shades swapped it would be
  // (0, 120, 208), entry 15.
  EXPECT_EQ(t[0][78 * 512 + 5 * 64 + 3 * 8 + 1], 141);
  EXPECT_EQ(t[0][78 * 512 + 1 * 64 + 3 * 8 + 5], 15);
  // Green at shade 6 alone: green 120 + 96 = 216, entry 90 (r 2, g 6, b 2).
  EXPECT_EQ(t[0][78 * 512 + 3 * 64 + 6 * 8 + 3], 90);
  // Half of 215 (192, 184, 208) and 69 (64, 56, 80): (128, 120, 144),
  // entry 142, in either order.
  EXPECT_EQ(t[2][215 * 256 + 69], 142);
  EXPECT_EQ(t[2][69 * 256 + 215], 142);
  // 215 less 69 is (128, 128, 128): red 128 on a level, green nearest 120
  // (weighted 40 against 120 for 152), blue nearest 144: entry 142. 69 less
  // 215 is black: entry 0 (0, 24, 16) is no candidate, and under the
  // weights entry 32 (32, 24, 16) at 120,704 is nearer than entry 4
  // (0, 56, 16) at 188,288 and entry 1 (0, 24, 80) at 201,600.
  EXPECT_EQ(t[5][215 * 256 + 69], 142);
  EXPECT_EQ(t[5][69 * 256 + 215], 32);
  // 69 plus 69 is (128, 112, 160): red 128, green 120, blue 144: entry 142.
  EXPECT_EQ(t[4][69 * 256 + 69], 142);

  // Every entry of the map and of the six tables against the rules.
  const UnequalReference want(p);
  const auto compare = [](const u8* got, const std::vector<u8>& expected, const char* name) {
    int wrong = 0;
    for (std::size_t i = 0; i < expected.size(); ++i) {
      if (got[i] != expected[i] && ++wrong <= 3) {
        ADD_FAILURE() << name << " entry " << i << ": " << int(got[i]) << ", not " << int(expected[i]);
      }
    }
    EXPECT_EQ(wrong, 0) << name;
  };
  compare(InverseColourMap, want.map, "inverse map");
  compare(t[0], want.shade, "shade");
  const char* names[] = {"", "mix 1", "mix 2", "mix 3", "add", "subtract"};
  for (int k = 1; k <= 5; ++k) compare(t[k], want.pair[k], names[k]);
}

TEST_F(RasterPalette, NoBitsLoadsThePaletteOnlyAndASecondCallAllocatesNothing) {
  const RgbPalette greys = Greys();
  for (PALETTEENTRY& e : pal) e = PALETTEENTRY{9, 9, 9, 0x40};
  MakePaletteTables(greys.data(), 0);
  ASSERT_NE(InverseColourMap, nullptr);
  for (u8* t : ColourTables8) ASSERT_NE(t, nullptr);
  EXPECT_EQ(BasePalette[77].peRed, 77);
  EXPECT_EQ(BasePalette[0].peGreen, 0);
  EXPECT_EQ(pal[5].peRed | pal[5].peGreen | pal[5].peBlue, 0);
  EXPECT_EQ(pal[5].peFlags, 0x40);
  // Nothing built: the map keeps what it held.
  InverseColourMap[100] = 0xEE;
  const u8* map = InverseColourMap;
  const std::array<u8*, ColourTableCount> tables = std::to_array(ColourTables8);
  MakePaletteTables(greys.data(), PALTABLES_ADD);
  EXPECT_EQ(InverseColourMap, map);
  EXPECT_EQ(std::to_array(ColourTables8), tables);
  EXPECT_EQ(InverseColourMap[100], 0xEE);
}

TEST_F(RasterPalette, CloseFreesEveryTableAndToleratesMissingOnes) {
  testing::ScratchFolder folder;
  FirstLogMessage = 1;
  ClosePaletteStuff();  // nothing allocated
  const RgbPalette greys = Greys();
  MakePaletteTables(greys.data(), 0);
  ClosePaletteStuff();
  EXPECT_EQ(InverseColourMap, nullptr);
  for (u8* t : ColourTables8) EXPECT_EQ(t, nullptr);
  EXPECT_EQ(testing::ReadLines("tarvex.log"), (std::vector<std::string>{"ClosePaletteStuff", "ClosePaletteStuff"}));
}

}  // namespace
}  // namespace tarvex
