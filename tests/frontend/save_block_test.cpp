#include "base/save_block.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "frontend/save_block_layout.h"
#include "support/saved_globals.h"
#include "base/settings.h"

namespace tarvex {
namespace {

u32 SaveBlockWordAt(const u8 (&image)[SaveBlockSize], std::size_t at) {
  return static_cast<u32>(image[at]) | static_cast<u32>(image[at + 1]) << 8 |
         static_cast<u32>(image[at + 2]) << 16 | static_cast<u32>(image[at + 3]) << 24;
}

TEST(SaveBlock, FieldOffsetsOfTheImage) {
  SaveBlockRecord b = {};
  b.mirrorAvailable = 101;
  b.courseState[0] = 102;
  b.courseState[4] = 103;
  b.characterState[0] = 104;
  b.characterState[9] = 105;
  b.emeraldState[0] = 106;
  b.emeraldState[6] = 107;
  b.courseRecord[0][0] = 108;
  b.courseRecord[1][2] = 109;
  b.courseRecord[7][4] = 110;
  b.reserved[0] = 111;
  b.reserved[15] = 112;
  b.playerWins[0] = 113;
  b.playerWins[3] = 114;
  b.characterCourseWon[0][0] = 115;
  b.characterCourseWon[1][0] = 116;
  b.characterCourseWon[9][4] = 117;
  b.characterWins[0] = 118;
  b.characterWins[9] = 119;
  b.characterRecord[0].rows[0][0] = 120;
  b.characterRecord[0].races = 121;
  b.characterRecord[1].rows[0][0] = 122;
  b.characterRecord[9].rows[7][4] = 123;
  b.characterRecord[9].races = 124;
  b.RaceCount = -2;

  u8 image[SaveBlockSize];
  SaveBlockToBytes(b, image);
  struct Field {
    std::size_t offset;
    u32 value;
  };
  const Field fields[] = {
      {0, 101},    {4, 102},    {20, 103},   {24, 104},   {60, 105},
      {64, 106},   {88, 107},   {92, 108},   {120, 109},  {248, 110},
      {252, 111},  {312, 112},  {316, 113},  {328, 114},  {332, 115},
      {352, 116},  {528, 117},  {532, 118},  {568, 119},  {572, 120},
      {732, 121},  {736, 122},  {2208 - 4, 123}, {2208, 124}, {2212, 0xFFFFFFFEu},
  };
  u32 nonZeroWords = 0;
  for (std::size_t at = 0; at < SaveBlockSize; at += 4) nonZeroWords += SaveBlockWordAt(image, at) != 0;
  EXPECT_EQ(nonZeroWords, std::size(fields));
  for (const Field& f : fields) EXPECT_EQ(SaveBlockWordAt(image, f.offset), f.value) << "+" << f.offset;
}

void SaveBlockPutWordAt(u8 (&image)[SaveBlockSize], std::size_t at, u32 value) {
  for (std::size_t i = 0; i < 4; ++i) image[at + i] = static_cast<u8>(value >> (8 * i));
}

// The defaults, byte for byte: every word of the image as the table of the
// block gives it, by byte offset, with the reserved words as they were.
TEST(SaveBlock, DefaultsByteForByteLeaveTheReservedWords) {
  testing::SavedGlobals saved;
  saved.KeepAll(SaveBlock, FramesPerSecond);
  FramesPerSecond = 30;
  // Whatever the block held before; the reserved words keep theirs.
  u8 before[SaveBlockSize];
  for (std::size_t i = 0; i < SaveBlockSize; ++i) before[i] = static_cast<u8>(0xA5 ^ (i * 13));
  SaveBlockFromBytes(SaveBlock, before, sizeof before);
  InitRecordDefaults();
  u8 image[SaveBlockSize];
  SaveBlockToBytes(SaveBlock, image);

  u8 wanted[SaveBlockSize] = {};
  for (std::size_t k = 0; k < 4; ++k) SaveBlockPutWordAt(wanted, 4 + 4 * k, 1);  // courses 1-4 open
  for (std::size_t c = 0; c < 4; ++c) SaveBlockPutWordAt(wanted, 24 + 4 * c, 2);  // characters 0-3
  SaveBlockPutWordAt(wanted, 24 + 4 * 4, 1);                                      // character 4 shown
  const u32 courseRows[8] = {10800, 3600, 10800, 10800, 3600, 3600, 18000, 18000};
  const u32 characterRows[8] = {10800, 3600, 10800, 3600, 10800, 3600, 18000, 18000};
  for (std::size_t row = 0; row < 8; ++row) {
    for (std::size_t course = 0; course < 5; ++course) {
      SaveBlockPutWordAt(wanted, 92 + 20 * row + 4 * course, courseRows[row]);
      for (std::size_t c = 0; c < 10; ++c) {
        SaveBlockPutWordAt(wanted, 572 + 164 * c + 20 * row + 4 * course, characterRows[row]);
      }
    }
  }
  std::memcpy(wanted + 252, before + 252, 64);
  for (std::size_t i = 0; i < SaveBlockSize; ++i) {
    ASSERT_EQ(image[i], wanted[i]) << "byte +" << i;
  }
}

TEST(SaveBlock, ImageRoundTripAndShortImages) {
  u8 image[SaveBlockSize];
  for (std::size_t i = 0; i < SaveBlockSize; ++i) image[i] = static_cast<u8>(i * 37 + (i >> 8));
  SaveBlockRecord b = {};
  SaveBlockFromBytes(b, image, sizeof image);
  u8 back[SaveBlockSize];
  SaveBlockToBytes(b, back);
  EXPECT_EQ(std::memcmp(image, back, sizeof image), 0);
  EXPECT_EQ(static_cast<u32>(b.reserved[3]), SaveBlockWordAt(image, 252 + 12));

  // Saved and loaded into a block that held other words: word for word the
  // block that was saved, all 553 words, the reserved ones included.
  SaveBlockRecord loaded;
  std::memset(&loaded, 0x5A, sizeof loaded);
  SaveBlockToBytes(b, back);
  SaveBlockFromBytes(loaded, back, sizeof back);
  EXPECT_EQ(std::memcmp(&loaded, &b, sizeof b), 0);

  // A short image changes only the bytes it holds.
  SaveBlockRecord c = {};
  c.mirrorAvailable = 0x11111111;
  c.courseState[0] = 0x22222222;
  const u8 five[5] = {1, 2, 3, 4, 5};
  SaveBlockFromBytes(c, five, sizeof five);
  EXPECT_EQ(c.mirrorAvailable, 0x04030201);
  EXPECT_EQ(c.courseState[0], 0x22222205);
  EXPECT_EQ(c.courseState[1], 0);
}

// Every word of every field at the offset the block's table gives it: a
// block holding a value of its own in each word, written as a slot image,
// holds each at its field's offset plus four bytes a word, little-endian;
// and an image made by hand from the table loads into each field by name.
TEST(SaveBlock, EveryWordOfEveryFieldAtItsOffsetBothWays) {
  const std::vector<testing::SaveBlockField>& fields = testing::SaveBlockFields();
  // The table covers the block without a gap.
  std::size_t end = 0;
  for (const testing::SaveBlockField& f : fields) {
    EXPECT_EQ(f.offset, end) << f.name;
    end = f.offset + 4 * f.words;
  }
  EXPECT_EQ(end, SaveBlockSize);

  SaveBlockRecord b;
  std::memset(&b, 0, sizeof b);
  testing::SaveBlockFillMarks(b);
  u8 image[SaveBlockSize];
  SaveBlockToBytes(b, image);
  for (std::size_t f = 0; f < fields.size(); ++f) {
    for (std::size_t i = 0; i < fields[f].words; ++i) {
      ASSERT_EQ(testing::SaveBlockImageWord(image, fields[f].offset + 4 * i), static_cast<u32>(testing::SaveBlockMark(f, i)))
          << fields[f].name << " word " << i << " at +" << fields[f].offset + 4 * i;
    }
  }

  const std::vector<u8> byHand = testing::SaveBlockMarkedImage();
  SaveBlockRecord loaded;
  std::memset(&loaded, 0x5A, sizeof loaded);
  SaveBlockFromBytes(loaded, byHand.data(), byHand.size());
  for (std::size_t f = 0; f < fields.size(); ++f) {
    for (std::size_t i = 0; i < fields[f].words; ++i) {
      ASSERT_EQ(testing::SaveBlockWord(loaded, fields[f].name, i), testing::SaveBlockMark(f, i))
          << fields[f].name << " word " << i;
    }
  }
  // Worked words: course 4 (the ruin) is at byte 16, character 9 at 60, the
  // race total of time attack sub-mode 1 on the factory (row 3, column 2)
  // at 92 + 60 + 8, character 2's balloon-game total on the emerald course
  // (row 6, column 4) at 572 + 328 + 120 + 16, and its race count at
  // 572 + 328 + 160.
  EXPECT_EQ(loaded.courseState[3], static_cast<s32>(testing::SaveBlockImageWord(byHand.data(), 16)));
  EXPECT_EQ(loaded.characterState[9], static_cast<s32>(testing::SaveBlockImageWord(byHand.data(), 60)));
  EXPECT_EQ(loaded.courseRecord[3][2], static_cast<s32>(testing::SaveBlockImageWord(byHand.data(), 160)));
  EXPECT_EQ(loaded.characterRecord[2].rows[6][4], static_cast<s32>(testing::SaveBlockImageWord(byHand.data(), 1036)));
  EXPECT_EQ(loaded.characterRecord[2].races, static_cast<s32>(testing::SaveBlockImageWord(byHand.data(), 1060)));
}

}  // namespace
}  // namespace tarvex
