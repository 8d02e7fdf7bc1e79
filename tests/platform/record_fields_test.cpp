// The byte module and the field-list walkers on worked bytes: each width
// and byte order at a position, a layout read and written through one
// list, nested records, text fields, and the compile-time check that a
// layout covers its record, given layouts that it must refuse.
#include <gtest/gtest.h>

#include <vector>

#include "platform/little_endian.h"
#include "platform/record_fields.h"

namespace tarvex {
namespace {

TEST(RecordFieldsBytes, EachWidthAndByteOrderLiesAsWorkedOut) {
  const u8 b[] = {0x01, 0x82, 0x03, 0xF4, 0x05};
  EXPECT_EQ(LoadU16(b), 0x8201);
  EXPECT_EQ(LoadS16(b + 1), static_cast<s16>(0x0382));
  EXPECT_EQ(LoadS16(b), static_cast<s16>(-0x7DFF));
  EXPECT_EQ(LoadU32(b), 0xF4038201u);
  EXPECT_EQ(LoadS32(b), static_cast<s32>(0xF4038201u));
  EXPECT_EQ(LoadU16BE(b), 0x0182);
  EXPECT_EQ(LoadS16BE(b + 1), static_cast<s16>(-0x7DFD));
  EXPECT_EQ(LoadS32BE(b + 1), static_cast<s32>(0x8203F405u));

  struct Store {
    const char* name;
    void (*store)(u8*);
    std::vector<u8> bytes;
  };
  const Store stores[] = {
      {"u16", [](u8* p) { StoreU16(p, 0xA1B2); }, {0xB2, 0xA1, 0, 0}},
      {"s16", [](u8* p) { StoreS16(p, -2); }, {0xFE, 0xFF, 0, 0}},
      {"u32", [](u8* p) { StoreU32(p, 0x0A0B0C0D); }, {0x0D, 0x0C, 0x0B, 0x0A}},
      {"s32", [](u8* p) { StoreS32(p, -0x0A0B0C0E); }, {0xF2, 0xF3, 0xF4, 0xF5}},
      {"u16 big-endian", [](u8* p) { StoreU16BE(p, 0xA1B2); }, {0xA1, 0xB2, 0, 0}},
      {"s16 big-endian", [](u8* p) { StoreS16BE(p, -2); }, {0xFF, 0xFE, 0, 0}},
      {"s32 big-endian", [](u8* p) { StoreS32BE(p, 0x0A0B0C0D); }, {0x0A, 0x0B, 0x0C, 0x0D}},
  };
  for (const Store& s : stores) {
    SCOPED_TRACE(s.name);
    std::vector<u8> out(4, 0);
    s.store(out.data());
    EXPECT_EQ(out, s.bytes);
  }

  std::vector<u8> appended;
  AppendU16(appended, 0x0102);
  AppendU32(appended, 0x03040506);
  EXPECT_EQ(appended, (std::vector<u8>{0x02, 0x01, 0x06, 0x05, 0x04, 0x03}));
}

// A record of every width, a nested record and a text, laid out with a gap
// at +3 that no field names.
struct Inner {
  s16 a;
  u8 b;
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.S16(0, r.a);
    io.U8(2, r.b);
  }
};
struct Sample {
  static constexpr std::size_t kBytes = 24;
  u8 tag;
  s8 small;
  u16 word;
  s32 wide;
  Inner inner;
  s16 be;
  char text[4];
  u8 raw[2];
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.U8(0, r.tag);
    io.S8(1, r.small);
    io.U16(4, r.word);
    io.S32(6, r.wide);
    auto inner = io.At(10);
    Inner::Fields(inner, r.inner);
    io.S16BE(13, r.be);
    io.Text(15, r.text);
    io.Bytes(19, r.raw);
  }
};

TEST(RecordFieldsBytes, OneListReadsAndWritesEveryField) {
  const std::vector<u8> bytes = {0x7F, 0xFE, 0xEE, 0xEE, 0x34, 0x12, 0x01, 0x02, 0x03, 0x84, 0xFF, 0xFF,
                                 0x42, 0x12, 0x34, 'a',  'b',  'c',  'd',  0x09, 0x0A, 0xEE, 0xEE, 0xEE};
  const Sample s = DecodeFields<Sample>(bytes.data());
  EXPECT_EQ(s.tag, 0x7F);
  EXPECT_EQ(s.small, -2);
  EXPECT_EQ(s.word, 0x1234);
  EXPECT_EQ(s.wide, static_cast<s32>(0x84030201u));
  EXPECT_EQ(s.inner.a, -1);
  EXPECT_EQ(s.inner.b, 0x42);
  EXPECT_EQ(s.be, 0x1234);
  EXPECT_STREQ(s.text, "abc");  // the last byte of a text is always its end
  EXPECT_EQ(s.raw[0], 0x09);
  EXPECT_EQ(s.raw[1], 0x0A);

  // Written back over bytes of 0xEE: the fields' bytes as they came, the
  // text's last byte NUL, the bytes no field names left as they were.
  std::vector<u8> out(Sample::kBytes, 0xEE);
  EncodeFields(s, out.data());
  std::vector<u8> expected = bytes;
  expected[18] = 0;
  EXPECT_EQ(out, expected);
}

// Layouts the extent check must take and refuse.
template <std::size_t N, std::size_t A, std::size_t B, std::size_t C>
struct ThreeWords {
  static constexpr std::size_t kBytes = N;
  s16 x, y;
  s32 z;
  template <class Io, class R>
  static constexpr void Fields(Io& io, R& r) {
    io.S16(A, r.x);
    io.S16(B, r.y);
    io.S32(C, r.z);
  }
};

TEST(RecordFieldsBytes, TheExtentCheckRefusesGapsOverlapsDisorderAndOverruns) {
  EXPECT_TRUE((LaidEdgeToEdge<ThreeWords<8, 0, 2, 4>>()));
  EXPECT_FALSE((LaidEdgeToEdge<ThreeWords<9, 0, 2, 5>>())) << "a gap";
  EXPECT_FALSE((LaidEdgeToEdge<ThreeWords<8, 0, 1, 4>>())) << "a field over another";
  EXPECT_FALSE((LaidEdgeToEdge<ThreeWords<8, 2, 0, 4>>())) << "out of order";
  EXPECT_FALSE((LaidEdgeToEdge<ThreeWords<7, 0, 2, 4>>())) << "past the record's end";
  EXPECT_FALSE((LaidEdgeToEdge<ThreeWords<10, 0, 2, 4>>())) << "short of the record's end";

  const LayoutExtent sample =
      ExtentOf<Sample>([](FieldExtent& io, const Sample& r) { Sample::Fields(io, r); });
  EXPECT_TRUE(sample.ordered);
  EXPECT_FALSE(sample.gapless);
  EXPECT_EQ(sample.end, 21u);
  // A layout that leaves a header to its caller starts past it.
  const LayoutExtent afterHeader = ExtentOf<ThreeWords<8, 4, 6, 8>>(
      [](FieldExtent& io, const ThreeWords<8, 4, 6, 8>& r) { ThreeWords<8, 4, 6, 8>::Fields(io, r); }, 4);
  EXPECT_TRUE(afterHeader.ordered && afterHeader.gapless);
  EXPECT_EQ(afterHeader.end, 12u);
}

}  // namespace
}  // namespace tarvex
