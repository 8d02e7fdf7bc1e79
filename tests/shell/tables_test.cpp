#include "base/tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "display/framework.h"
#include "support/saved_globals.h"

namespace tarvex {
namespace {

// The generator written out here: state = state x 1103515245 + 12345 mod
// 2^32, value = (state >> 16) & 0x7FFF.
struct Lcg {
  u32 state;
  s32 Next() {
    state = state * 1103515245u + 12345u;
    return static_cast<s32>((state >> 16) & 0x7FFF);
  }
};

TEST(TablesRandom, GeneratorIsTheSpecifiedLcg) {
  srand(19438);
  EXPECT_EQ(rand(), 16215);
  EXPECT_EQ(rand(), 27204);
  EXPECT_EQ(rand(), 29234);
  EXPECT_EQ(rand(), 1961);
  // The state wraps at 32 bits and only 15 bits come out.
  srand(0xFFFFFFFFu);
  EXPECT_EQ(rand(), static_cast<s32>(((0xFFFFFFFFu * 1103515245u + 12345u) >> 16) & 0x7FFF));
}

TEST(TablesRandom, RandomTablesFromSeed19438) {
  InitRandomTables();
  const u8 words[16] = {253, 169, 200, 30, 119, 26, 166, 55, 48, 243, 176, 33, 29, 250, 126, 22};
  const u8 bytes[16] = {88, 136, 8, 136, 110, 138, 144, 174, 83, 220, 207, 45, 127, 115, 167, 235};
  EXPECT_EQ(std::memcmp(RandomWords, words, 16), 0);
  EXPECT_EQ(std::memcmp(tarvex::RandomBytes, bytes, 16), 0);
  EXPECT_EQ(RandomWord(0), 0xA9FD);
  EXPECT_EQ(RandomWord(1), 0x1EC8);
  EXPECT_EQ(RandomWord(3), 0x37A6);
  EXPECT_EQ(RandomWord(1024 + 1), 0x1EC8);  // a cursor past the table wraps
  EXPECT_EQ(RandomWord(1023), RandomWords[2046] | RandomWords[2047] << 8);

  // Every byte from seed 19438: 2048 bytes of (value >> 6) & 255, then 256
  // of value / 128, one value each.
  Lcg lcg{19438};
  for (int i = 0; i < 2048; ++i) ASSERT_EQ(RandomWords[i], (lcg.Next() >> 6) & 255) << "byte " << i;
  for (int i = 0; i < 256; ++i) ASSERT_EQ(tarvex::RandomBytes[i], lcg.Next() / 128) << "byte " << i;
  // The cosmetic draws go on from the same generator after its 2304 draws.
  EXPECT_EQ(rand(), 11553);

  // Built the same way again, whatever the generator held before.
  srand(12345);
  rand();
  InitRandomTables();
  EXPECT_EQ(std::memcmp(RandomWords, words, 16), 0);
  EXPECT_EQ(std::memcmp(tarvex::RandomBytes, bytes, 16), 0);
}

// The rule: the angle starts at 0 and advances by the 32-bit float nearest
// 2 pi / 4096, summed in extended precision; the float table holds each sine
// (taken in extended precision) as a float, and the fixed-point entry is the
// sine times 16384 truncated toward zero.
//
// Three entries of the fixed-point table lie above (below, for a negative
// sine) what truncating the extended sine gives: the table is made from the
// float entry, and there the sine lies less than a float's rounding short of
// a whole number of 16384ths, so the float is that whole number's exact
// value. This is what gives [1024] = 16384 and [3072] = -16384, a quarter
// and three quarters of a turn, as the cosine of 0 must be 1.0; [4742],
// in the second turn, falls the same way. Demos and network peers depend on
// every build making this table.
TEST(TablesSine, EveryEntryFromTheRule) {
  InitSinTables();
  struct Rounded {
    int index;
    s32 value;      // the table's entry
    s32 truncated;  // the extended sine x 16384, truncated
  };
  const Rounded rounded[] = {{1024, 16384, 16383}, {3072, -16384, -16383}, {4742, 13706, 13705}};
  constexpr float step = 0.0015339808305725455f;
  long double theta = 0.0L;
  int next = 0;
  for (int i = 0; i < SinTableSize; ++i, theta += static_cast<long double>(step)) {
    const long double sine = std::sin(theta);
    ASSERT_EQ(SinTableF[i], static_cast<float>(sine)) << "float entry " << i;
    const s32 truncated = static_cast<s32>(sine * 16384.0L);
    if (next < static_cast<int>(std::size(rounded)) && rounded[next].index == i) {
      EXPECT_EQ(truncated, rounded[next].truncated) << "entry " << i;
      EXPECT_EQ(SinTable[i], rounded[next].value) << "entry " << i;
      ++next;
    } else {
      ASSERT_EQ(SinTable[i], truncated) << "entry " << i;
    }
  }

  // The edge cases and a few worked entries: sin(341 steps) x 16384 =
  // 8184.2..., sin(1 step) x 16384 = 25.13...
  struct Entry {
    int index;
    s32 value;
  };
  const Entry entries[] = {{0, 0},       {1, 25},     {341, 8184}, {1024, 16384}, {2048, 0},
                           {3072, -16384}, {4096, 0}};
  for (const Entry& e : entries) EXPECT_EQ(SinTable[e.index], e.value) << "entry " << e.index;
  for (int a = 0; a < 1024; ++a) EXPECT_NEAR(SinTable[4096 + a], SinTable[a], 1) << a;
  EXPECT_EQ(CosTable, SinTable + 1024);
  EXPECT_EQ(CosTableF, SinTableF + 1024);
  EXPECT_EQ(CosTable[0], 16384);
  EXPECT_FLOAT_EQ(SinTableF[1024], 1.0f);
}

class TablesGouraud : public ::testing::Test {
 protected:
  void SetUp() override { kept_.Keep(SBPP); }
  void Build(s32 bpp) {
    SBPP = bpp;
    MakeGouraudRamps();
  }
  testing::SavedGlobals kept_;
};

TEST_F(TablesGouraud, Rgb565) {
  std::memset(GouraudRamps, 0xFF, sizeof GouraudRamps);
  Build(16);
  for (int s = 0; s < 4; ++s) {
    for (int i = 0; i < 12; ++i) {
      EXPECT_EQ(GouraudRamps[s].red[i], 0);
      EXPECT_EQ(GouraudRamps[s].blue[i], 0);
    }
    for (int i = 0; i < 24; ++i) EXPECT_EQ(GouraudRamps[s].green[i], 0);
  }
  // Every entry by the rule: c = i - 12 (green i - 24) limited to 0..31
  // (green 0..63), times the set's fraction 32, 10, 17, 25 over 32 (green
  // 64, 18, 33, 49 over 64), rounded down, shifted into its place.
  const int over32[4] = {32, 10, 17, 25}, over64[4] = {64, 18, 33, 49};
  for (int s = 0; s < 4; ++s) {
    for (int i = 0; i < 64; ++i) {
      const int c = std::clamp(i - 12, 0, 31) * over32[s] / 32;
      ASSERT_EQ(GouraudRamps[s].red[i], c << 11) << s << " " << i;
      ASSERT_EQ(GouraudRamps[s].blue[i], c) << s << " " << i;
    }
    for (int i = 0; i < 128; ++i)
      ASSERT_EQ(GouraudRamps[s].green[i], (std::clamp(i - 24, 0, 63) * over64[s] / 64) << 5) << s << " " << i;
  }
  const GouraudRampSet& full = GouraudRamps[0];
  for (int i = 43; i < 64; ++i) {
    EXPECT_EQ(full.red[i], 0xF800);
    EXPECT_EQ(full.blue[i], 0x001F);
  }
  for (int i = 87; i < 128; ++i) EXPECT_EQ(full.green[i], 0x07E0);
  EXPECT_EQ(full.red[42], 30 << 11);
  EXPECT_EQ(full.green[86], 62 << 5);
  EXPECT_EQ(full.red[13], 1 << 11);

  // The fractions round down: 31 x 10 / 32 = 9, 63 x 18 / 64 = 17, 63 x 49 / 64 = 48.
  EXPECT_EQ(GouraudRamps[1].red[43], 9 << 11);
  EXPECT_EQ(GouraudRamps[2].red[43], 16 << 11);
  EXPECT_EQ(GouraudRamps[3].blue[63], 24);
  EXPECT_EQ(GouraudRamps[1].green[87], 17 << 5);
  EXPECT_EQ(GouraudRamps[2].green[87], 32 << 5);
  EXPECT_EQ(GouraudRamps[3].green[87], 48 << 5);
  EXPECT_EQ(GouraudRamps[1].red[15], 0);  // 3 x 10 / 32
  EXPECT_EQ(GouraudRamps[1].red[16], 1 << 11);  // 4 x 10 / 32
}

TEST_F(TablesGouraud, Rgb555KeepsTheUpperGreenEntries) {
  Build(16);
  GouraudRampSet before[4];
  std::memcpy(before, GouraudRamps, sizeof before);
  Build(15);
  for (int s = 0; s < 4; ++s) {
    for (int i = 0; i < 12; ++i) {
      EXPECT_EQ(GouraudRamps[s].red[i], 0);
      EXPECT_EQ(GouraudRamps[s].green[i], 0);
      EXPECT_EQ(GouraudRamps[s].blue[i], 0);
    }
    for (int i = 64; i < 128; ++i) EXPECT_EQ(GouraudRamps[s].green[i], before[s].green[i]);
    const int over32[4] = {32, 10, 17, 25};
    for (int i = 0; i < 64; ++i) {
      const int c = std::clamp(i - 12, 0, 31) * over32[s] / 32;
      ASSERT_EQ(GouraudRamps[s].red[i], c << 10) << s << " " << i;
      ASSERT_EQ(GouraudRamps[s].green[i], c << 5) << s << " " << i;
      ASSERT_EQ(GouraudRamps[s].blue[i], c) << s << " " << i;
    }
  }
  for (int i = 43; i < 64; ++i) {
    EXPECT_EQ(GouraudRamps[0].red[i], 0x7C00);
    EXPECT_EQ(GouraudRamps[0].green[i], 0x03E0);
    EXPECT_EQ(GouraudRamps[0].blue[i], 0x001F);
  }
  EXPECT_EQ(GouraudRamps[1].green[43], 9 << 5);
  EXPECT_EQ(GouraudRamps[3].red[30], (18 * 25 / 32) << 10);

  // Nothing at 8 bits per pixel.
  std::memcpy(before, GouraudRamps, sizeof before);
  Build(8);
  EXPECT_EQ(std::memcmp(before, GouraudRamps, sizeof before), 0);
}

}  // namespace
}  // namespace tarvex
