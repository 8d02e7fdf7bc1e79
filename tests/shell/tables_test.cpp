#include "base/tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/framework.h"

namespace tarvex {
namespace {

u32 Fnv1a(const u8* bytes, std::size_t size) {
  u32 h = 0x811C9DC5u;
  for (std::size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 0x01000193u;
  return h;
}

// FNV-1a over the table's entries as 32-bit little-endian words.
template <typename T>
u32 HashWords(const T* table, int count) {
  std::vector<u8> bytes;
  for (int i = 0; i < count; ++i) {
    u32 v;
    std::memcpy(&v, &table[i], 4);
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<u8>(v >> (8 * b)));
  }
  return Fnv1a(bytes.data(), bytes.size());
}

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
  EXPECT_EQ(std::memcmp(RandomBytes, bytes, 16), 0);
  EXPECT_EQ(RandomWord(0), 0xA9FD);
  EXPECT_EQ(RandomWord(1), 0x1EC8);
  EXPECT_EQ(RandomWord(3), 0x37A6);
  EXPECT_EQ(RandomWord(1024 + 1), 0x1EC8);  // a cursor past the table wraps
  EXPECT_EQ(RandomWord(1023), RandomWords[2046] | RandomWords[2047] << 8);

  u32 wordSum = 0, byteSum = 0;
  for (u8 b : RandomWords) wordSum += b;
  for (u8 b : RandomBytes) byteSum += b;
  EXPECT_EQ(wordSum, 259443u);
  EXPECT_EQ(byteSum, 31967u);
  EXPECT_EQ(Fnv1a(RandomWords, sizeof RandomWords), 0x9C7345B4u);
  EXPECT_EQ(Fnv1a(RandomBytes, sizeof RandomBytes), 0x857D9252u);
  // The cosmetic draws go on from the same generator after its 2304 draws.
  EXPECT_EQ(rand(), 11553);

  // Built the same way again, whatever the generator held before.
  srand(12345);
  rand();
  InitRandomTables();
  EXPECT_EQ(Fnv1a(RandomWords, sizeof RandomWords), 0x9C7345B4u);
}

TEST(TablesSine, PinnedEntriesAndHash) {
  InitSinTables();
  struct Entry {
    int index;
    s32 value;
  };
  const Entry entries[] = {{0, 0},       {1, 25},     {341, 8184}, {1024, 16384}, {2048, 0},
                           {3072, -16384}, {4096, 0}, {4742, 13706}};
  for (const Entry& e : entries) EXPECT_EQ(SinTable[e.index], e.value) << "entry " << e.index;
  for (int a = 0; a < 1024; ++a) EXPECT_NEAR(SinTable[4096 + a], SinTable[a], 1) << a;
  for (int i = 0; i < SinTableSize; ++i)
    ASSERT_EQ(SinTable[i], static_cast<s32>(SinTableF[i] * 16384.0f)) << i;
  EXPECT_EQ(CosTable, SinTable + 1024);
  EXPECT_EQ(CosTableF, SinTableF + 1024);
  EXPECT_EQ(CosTable[0], 16384);
  EXPECT_FLOAT_EQ(SinTableF[1024], 1.0f);

  // The whole tables, so that every build makes the same ones (replays and
  // network peers depend on it).
  EXPECT_EQ(HashWords(SinTable, SinTableSize), 0x06D125C9u);
  EXPECT_EQ(HashWords(SinTableF, SinTableSize), 0x1DE79600u);
}

class TablesGouraud : public ::testing::Test {
 protected:
  void SetUp() override { savedBpp_ = SBPP; }
  void TearDown() override { SBPP = savedBpp_; }
  void Build(s32 bpp) {
    SBPP = bpp;
    MakeGouraudRamps();
  }
  s32 savedBpp_ = 0;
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
