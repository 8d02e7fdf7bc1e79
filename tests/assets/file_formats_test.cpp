/*
 * Checks the asset file code from single records up to file names. Records are written to bytes,
 * read back and written again; a separate test pins literal byte values, since a writer and a
 * reader that share one mistake would still agree with each other. Whole-file writers are then
 * held to byte totals, and the course and character tables to chosen names. The tests share no
 * state and can run in any order.
 */
#include "assets/file_formats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tarvex {
namespace {

// Each record's writer writes exactly its size and its reader reads back
// what was written (field by field, in the file's byte order).
template <class Record>
void ExpectRoundTrip(const Record& record) {
  ByteWriter out;
  record.Write(out);
  ASSERT_EQ(out.bytes.size(), Record::kBytes);
  ByteReader in(out.bytes.data(), out.bytes.size());
  Record back{};
  ASSERT_TRUE(back.Read(in));
  EXPECT_TRUE(in.AtEnd());
  // Compares bytes rather than fields, so the template works for record types without an equality
  // operator. A field the reader skipped would be written back as zero from the value-initialised
  // record, so only nonzero test values can expose it.
  ByteWriter again;
  back.Write(again);
  EXPECT_EQ(again.bytes, out.bytes);
  // One byte short: the reader fails and says so.
  ByteReader shortIn(out.bytes.data(), out.bytes.size() - 1);
  EXPECT_FALSE(back.Read(shortIn));
  EXPECT_TRUE(shortIn.failed());
}

TEST(AssetsFileFormats, EveryRecordHasItsFileSize) {
  ExpectRoundTrip(GeoSectionHead{1, -2, 3, 400});
  ExpectRoundTrip(GeoSectionVertex{1, 2, 3, -4, 5, 6});
  ExpectRoundTrip(GeoSectionQuad{0x1234, {1, 2, 3, 4, 5, 6, 7, 8}, 0xBEEF});
  ExpectRoundTrip(GeoPoint{7, 1, 2, 3});
  ExpectRoundTrip(GeoObjectHead{1, 2, 3, 4, 5, 6, 7, -8, 9, 10});
  ExpectRoundTrip(GeoTriangle{1, 2, 3, {4, 5, 6, 7, 8, 9}, 10, 11});
  ExpectRoundTrip(GeoQuad{1, 2, 3, 4, {5, 6, 7, 8, 9, 10, 11, 12}, 13, 14});
  ExpectRoundTrip(GeoObjectVertex{-1, 2, -3, 4, 5, 6, 0});
  ExpectRoundTrip(GeoPathPoint{-1, 2, -3});
  ExpectRoundTrip(GeoPathPoint16{-1, 2, -3});
  ExpectRoundTrip(AILineRecord{1, -2, 3, -4, 5, 6, -7, 8, 9});
  ExpectRoundTrip(AISectionRecord{200, 12});
  ExpectRoundTrip(AITailEntry{1, 2, 3, 4, 5});
  ExpectRoundTrip(TerrainHeader{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, -5, 6, 7, 8});
  ExpectRoundTrip(RGBPixel{1, 2, 3});
  ExpectRoundTrip(ModelFileVertex{1, -2, 3, {4, 5, 6}, 7, 8, 9, 0});
  ExpectRoundTrip(AnimFrameRecord{1, 2, 3, 4, 5, 6});
  Page256Head head{};
  // Only the far end of the palette is nonzero, so a reader that stops early changes the bytes
  // written back.
  head.palette[767] = 9;
  head.width = 256;
  ExpectRoundTrip(head);
}

TEST(AssetsFileFormats, ByteOrderOfTheWords) {
  ByteWriter out;
  out.S32(0x01020304);
  out.S32BE(0x01020304);
  out.U16BE(0xA1B2);
  EXPECT_EQ(out.bytes, (std::vector<u8>{4, 3, 2, 1, 1, 2, 3, 4, 0xA1, 0xB2}));
  // The computer-racer record's last word: flags high, branchNode low.
  ByteWriter ai;
  AILineRecord{0x1234, 0, 0, 0, 0, 0, 0, 0x56, 0x78}.Write(ai);
  EXPECT_EQ(ai.bytes[0], 0x12);
  EXPECT_EQ(ai.bytes[1], 0x34);
  // The last word, 0x5678, is stored low byte first, while the first word, 0x1234, is stored high
  // byte first: one record mixes both byte orders.
  EXPECT_EQ(ai.bytes[14], 0x78);
  EXPECT_EQ(ai.bytes[15], 0x56);
  // The point terminator is a tag alone.
  const std::vector<u8> end = {0xFF, 0xFF, 0xFF, 0xFF};
  // Only four bytes are supplied, fewer than a whole point, so Read must stop after the tag and
  // still return true.
  ByteReader in(end.data(), end.size());
  GeoPoint p;
  EXPECT_TRUE(p.Read(in));
  EXPECT_EQ(p.tag, GeoPointTerminator);
}

TEST(AssetsFileFormats, WholeFilesHaveTheirSizes) {
  AIFile ai;
  ai.tail.assign(AITailBytesForCourse(1), 0);
  EXPECT_EQ(WriteAIFile(ai).size(), 22304u);
  EXPECT_EQ(AITailBytesForCourse(5), 160u);
  EXPECT_EQ(AITailBytesForCourse(3), 640u);
  Page256File page;
  page.indices.assign(TPagePixels, 0);
  EXPECT_EQ(WritePage256File(page).size(), 66308u);
  EXPECT_EQ(WriteModelFile(ModelFile{}).size(), 4u);
  AnimationFile anim;
  anim.frames.resize(3);
  EXPECT_EQ(WriteAnimationFile(anim).size(), 4u + 3 * 24);
  // Every section ends with the point terminator; seven path counts.
  GeometryFile geometry;
  geometry.sections.resize(1);
  // One empty section: 4 + 4 + 28 + 4 + 28 = 68 bytes, so a section with nothing in it still takes
  // 28.
  EXPECT_EQ(WriteGeometryFile(geometry).size(), 4u + 4 + (16 + 4 + 4 + 4) + 4 + 7 * 4);
}

TEST(AssetsFileFormats, FileNames) {
  EXPECT_EQ(SkyFileName(2, 1, 3), "city\\parallax\\_c_r_n.raw");
  EXPECT_EQ(SkyFileName(3, 0, 1), "factory\\parallax\\_f.raw");
  // Times 0 and 2 share the _dd name in the same weather, while time 1 adds no suffix.
  EXPECT_EQ(SkyFileName(1, 2, 0), "island\\parallax\\_i_s_dd.raw");
  EXPECT_EQ(SkyFileName(1, 2, 2), "island\\parallax\\_i_s_dd.raw");
  EXPECT_EQ(SkyFileName(5, 1, 3), EmeraldSkyFile);
  EXPECT_EQ(AnimationFileName(0, 14), "bin\\objects\\brisko\\ban14.bin");
  EXPECT_EQ(AnimationFileName(6, 1), "bin\\objects\\dfenwy\\dfan1.bin");
  int animations = 0;
  for (const CharacterFileNames& c : CharacterFiles) animations += c.animationCount;
  EXPECT_EQ(animations, 128);
  EXPECT_EQ(CourseFiles(0), nullptr);
  EXPECT_EQ(CourseFiles(6), nullptr);
  // City in snow keeps island02 as page 9; emerald has no snow pages.
  EXPECT_EQ(CourseFiles(2)->pages[9][1], nullptr);
  EXPECT_STREQ(CourseFiles(2)->pages[9][0], "island\\island02.raw");
  EXPECT_STREQ(CourseFiles(3)->pages[14][0], "factory\\fact04.raw");
  EXPECT_EQ(CourseFiles(5)->tileMap, nullptr);
  EXPECT_STREQ(CourseFiles(4)->emblem, "bin\\emap\\no3.raw");
  EXPECT_STREQ(Page256Replacements[10].page256, "emerald\\cas00.256");
}

}  // namespace
}  // namespace tarvex
