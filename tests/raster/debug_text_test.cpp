// The debug text overlay at 16, 15 and 8 bits: glyphs and their shadows at
// the pen positions the advances give, the colour and new-line codes, the
// end of a text, and clipping against the whole screen.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "display/framework.h"
#include "raster/debug_text.h"
#include "raster/palette.h"
#include "raster/raster_fixture.h"
#include "support/saved_globals.h"

namespace tarvex {
namespace {

using testing::kHeight;
using testing::kWidth;

// The pixels of a cell as letters: W the colour, s black, . untouched.
template <class Pixel>
std::vector<std::string> DebugTextCell(const testing::Surface<Pixel>& s, int x, int y, Pixel colour, Pixel black,
                                       int w = 5, int h = 7) {
  std::vector<std::string> rows;
  for (int r = 0; r < h; ++r) {
    std::string row;
    for (int c = 0; c < w; ++c) {
      const Pixel p = s.At(x + c, y + r);
      row += p == colour ? 'W' : p == black ? 's' : p == s.background() ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

const std::vector<std::string> kDebugTextA = {".WW..", "W.sW.", "Ws.Ws", "WWWWs", "WssWs", "Ws.Ws", ".s..s"};

class RasterDebugText : public testing::RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    textKept_.KeepAll(SWIDTH, SHEIGHT, InverseColourMap);
    SWIDTH = kWidth;
    SHEIGHT = kHeight;
    // Cell c of the map holds (c % 250) + 3: never the background's index.
    map_.resize(InverseColourMapBytes);
    for (int c = 0; c < InverseColourMapBytes; ++c) map_[c] = static_cast<u8>(c % 250 + 3);
    InverseColourMap = map_.data();
  }
  void TearDown() override {
    textKept_.Restore();
    RasterTest::TearDown();
  }
  testing::SavedGlobals textKept_;
  std::vector<u8> map_;
};

TEST_F(RasterDebugText, GlyphWithItsShadowAtEachDepth) {
  for (const s32 depth : {16, 15}) {
    SBPP = depth;
    testing::Surface16 s(0x1234, testing::kSentinel);
    Lock(s);
    // The 16-bit value is written as it is at 15 bits too.
    EXPECT_EQ(DrawDebugString(0, 0, 0, "#wA@"), 5);
    EXPECT_EQ(DebugTextCell<u16>(s, 0, 0, 0xFFDF, 0), kDebugTextA) << depth;
    EXPECT_TRUE(s.SentinelsIntact());
  }
  SBPP = 8;
  testing::Surface<u8> s8(1, 0xAD);
  Lock(s8);
  // At 8 bits the colour is the map's cell of the RGB555 value, black its
  // cell 0; DrawDebugString hands the low byte of its colour to the 8-bit
  // twin.
  EXPECT_EQ(DrawDebugString(0, 0, 0x0102, "A#r@"), 5);
  EXPECT_EQ(DebugTextCell<u8>(s8, 0, 0, 2, map_[0]), kDebugTextA);
  s8.Fill(1);
  EXPECT_EQ(DrawDebugString8(0, 0, 7, "#vA@"), 5);
  EXPECT_EQ(DebugTextCell<u8>(s8, 0, 0, map_[0x7CDF], map_[0]), kDebugTextA);
  EXPECT_TRUE(s8.SentinelsIntact());
}

TEST_F(RasterDebugText, PenAdvancesNewLinesAndColours) {
  testing::Surface16 s(0x1234, testing::kSentinel);
  Lock(s);
  // The status line: advances 4 4 4 4 4 6 4 4 5 5 4 5 5; glyphs past the
  // screen's right edge are not drawn, the pen still moves.
  EXPECT_EQ(DrawDebugString(0, 0, 0, "#whr_temp#g=#bDP_OK@"), 58);
  EXPECT_EQ(s.At(0, 0), 0xFFDF);   // h's top-left pixel, white
  EXPECT_EQ(s.At(30, 2), 0x5FCB);  // '=' at column 30, green
  EXPECT_EQ(s.At(5, 1), 0xFFDF);   // r at column 4: row 1 is 0C
  s.Fill(0x1234);
  // "%n" goes to column 0 eight rows down, whatever the start column; an
  // unknown pair after '#' or '%' is dropped and leaves the colour.
  EXPECT_EQ(DrawDebugString(20, 0, 0x0001, "A#q%xB%nA@"), 5);
  EXPECT_EQ(DebugTextCell<u16>(s, 20, 0, 0x0001, 0), kDebugTextA);
  EXPECT_EQ(s.At(25, 0), 0x0001);  // B right after A: the pairs drew nothing
  EXPECT_EQ(DebugTextCell<u16>(s, 0, 8, 0x0001, 0), kDebugTextA);
  // '@' alone ends the text where it started; "#@" ends it with the colour
  // kept; space advances 2 and '$' nothing.
  s.Fill(0x1234);
  EXPECT_EQ(DrawDebugString(9, 3, 0x0001, "@A"), 9);
  EXPECT_EQ(DrawDebugString(9, 3, 0x0001, "#@A"), 9);
  EXPECT_EQ(DrawDebugString(9, 3, 0x0001, " $ @"), 13);
  EXPECT_TRUE(s.Mask().empty());
  // Code 0 is the second 0 digit, not the end of the text; code 1 the
  // centre column.
  const char text[] = {'\x01', '\0', '@', '\0'};
  EXPECT_EQ(DrawDebugString(0, 0, 0x0001, text), 12);
  EXPECT_EQ(DebugTextCell<u16>(s, 0, 0, 0x0001, 0, 3, 2), (std::vector<std::string>{"..W", "..W"}));
  EXPECT_EQ(s.At(6, 0), 0x0001);
  EXPECT_EQ(s.At(10, 0), 0x0001);
  EXPECT_TRUE(s.SentinelsIntact());
}

TEST_F(RasterDebugText, GlyphsClipAgainstTheWholeScreen) {
  testing::Surface16 s(0x1234, testing::kSentinel);
  Lock(s);
  // A view smaller than the screen does not clip the text.
  testing::SetView(10, 5, 12, 6);
  EXPECT_EQ(DrawDebugChar(-4, 0, 1, 'A'), 5);  // only its rightmost column (empty for A)
  EXPECT_EQ(DrawDebugChar(-4, 0, 1, 'M'), 6);  // M's rightmost column: rows 0-5
  EXPECT_EQ(s.Mask(), (std::vector<std::string>{"#", "##", "##", "##", "##", "##", ".#"}));
  s.Fill(0x1234);
  EXPECT_EQ(DrawDebugChar(-5, 0, 1, 'M'), 6);
  EXPECT_EQ(DrawDebugChar(0, -7, 1, 'M'), 6);
  EXPECT_EQ(DrawDebugChar(kWidth, 0, 1, 'M'), 6);
  EXPECT_EQ(DrawDebugChar(0, kHeight, 1, 'M'), 6);
  EXPECT_TRUE(s.Mask().empty());
  // At y = -6 only the bottom row (and its shadow below).
  EXPECT_EQ(DrawDebugChar(0, -6, 1, 'g'), 4);
  EXPECT_EQ(s.Mask(), (std::vector<std::string>{"##", ".##"}));
  // In the last row and column the shadow would fall off the screen: it is
  // left out.
  s.Fill(0x1234);
  DrawDebugChar(kWidth - 5, kHeight - 7, 1, '8');
  DrawDebugChar(kWidth - 5, 0, 1, '8');
  EXPECT_TRUE(s.SentinelsIntact());
  EXPECT_EQ(s.At(kWidth - 1, kHeight - 1), 1);
}

TEST(DebugFontTest, GlyphsOfTheTable) {
  struct Case {
    int code;
    int advance;
    std::array<u8, 7> rows;
  };
  const Case cases[] = {
      {'A', 5, {0x0C, 0x12, 0x12, 0x1E, 0x12, 0x12, 0x00}}, {'g', 4, {0x00, 0x0C, 0x14, 0x14, 0x0C, 0x04, 0x18}},
      {'/', 6, {0x01, 0x02, 0x02, 0x04, 0x08, 0x08, 0x10}}, {'W', 6, {0x11, 0x11, 0x11, 0x15, 0x1B, 0x11, 0x00}},
      {5, 6, {0x1F, 0x10, 0x10, 0x1F, 0x01, 0x01, 0x1F}},   {1, 6, {0x04, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
      {'$', 0, {}},  {'@', 0, {}}, {'"', 0, {}}, {127, 0, {}}, {10, 0, {}}, {'~', 0, {}},
  };
  for (const Case& c : cases) {
    const DebugGlyph& g = DebugFont[c.code];
    EXPECT_EQ(g.advance, c.advance) << c.code;
    for (int r = 0; r < 7; ++r) {
      int bits = 0;
      for (int k = 0; k < 5; ++k) bits = bits << 1 | g.pixels[r * 5 + k];
      EXPECT_EQ(bits, c.rows[r]) << c.code << " row " << r;
    }
  }
}

}  // namespace
}  // namespace tarvex
