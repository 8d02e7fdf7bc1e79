// The playfield members: perspective at the clipped row ends, linear steps
// between them, the tile map lookup, the two-pixel skip after a key texel.
// Every float below is exact in binary, so the coordinates can be worked out
// by hand: u = (u/z) * (16777215 / (1/z)) truncated, texel column (u >> 11) & 31.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "assets/playfield_data.h"
#include "raster/playfield_spans.h"
#include "raster/raster_fixture.h"
#include "raster/spans.h"

namespace tarvex {
namespace {

using testing::kBackground;
using testing::kSentinel;
using testing::SetView;
using testing::Surface16;

class RasterPlayfield : public testing::RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    saved_map_.assign(CourseMap, CourseMap + CourseMapSize);
    saved_tiles_.assign(std::begin(PlayfieldTiles), std::end(PlayfieldTiles));
    std::fill(std::begin(CourseMap), std::end(CourseMap), u8{0});
    for (int n = 0; n < PlayfieldTileMax; ++n)
      for (int t = 0; t < PlayfieldTileTexels; ++t)
        PlayfieldTiles[n * PlayfieldTileTexels + t] = Texel(n, t % 32, t / 32);
    for (SpanRow& row : SpanTable) row.touched = 0;
    Lock(s_);
  }
  void TearDown() override {
    std::copy(saved_map_.begin(), saved_map_.end(), CourseMap);
    std::copy(saved_tiles_.begin(), saved_tiles_.end(), PlayfieldTiles);
    RasterTest::TearDown();
  }
  // Tile n's texel (column c, row r): never the key of either depth.
  static u16 Texel(int n, int c, int r) {
    return static_cast<u16>((n & 15) * 0x1000 + r * 32 + c + 1);
  }
  static void Row(int y, s32 xl, s32 xr, float wl, float wr, float ul, float ur, float vl = 0,
                  float vr = 0) {
    SpanRow& row = SpanTable[y];
    row.touched = 1;
    row.xl = xl;
    row.xr = xr;
    row.wl = wl;
    row.wr = wr;
    row.uzl = ul;
    row.uzr = ur;
    row.vzl = vl;
    row.vzr = vr;
  }
  std::vector<u8> saved_map_;
  std::vector<u16> saved_tiles_;
  Surface16 s_{kBackground, kSentinel};
};

const float k2m10 = std::ldexp(1.0f, -10);
const float k2m12 = std::ldexp(1.0f, -12);

TEST_F(RasterPlayfield, EndsInPerspectiveLinearBetween) {
  // u 0 .. 16383 over 9 pixels: su = 2047; columns 0, 0, 1, .. 7 (2^24 - 1,
  // not 2^24, gives the repeated 0).
  Row(0, 0, 8, 1.0f, 1.0f, 0.0f, k2m10);
  PXL_DrawPlayfieldSpans16(0, 1);
  const int cols[9] = {0, 0, 1, 2, 3, 4, 5, 6, 7};
  for (int x = 0; x <= 8; ++x) EXPECT_EQ(s_.At(x, 0), Texel(0, cols[x], 0)) << x;
  EXPECT_EQ(s_.At(9, 0), kBackground);
  EXPECT_TRUE(s_.SentinelsIntact());
}

TEST_F(RasterPlayfield, AKeyTexelSkipsItsPixelAndTheNext) {
  PlayfieldTiles[2] = 0x07C0;  // tile 0, column 2
  Row(0, 0, 8, 1.0f, 1.0f, 0.0f, k2m10);
  PXL_DrawPlayfieldSpans16(0, 1);
  const u16 want[9] = {Texel(0, 0, 0), Texel(0, 0, 0), Texel(0, 1, 0), kBackground,   kBackground,
                       Texel(0, 4, 0), Texel(0, 5, 0), Texel(0, 6, 0), Texel(0, 7, 0)};
  for (int x = 0; x <= 8; ++x) EXPECT_EQ(s_.At(x, 0), want[x]) << x;
  // At 15 bits the key is 0x03E0.
  s_.Fill(kBackground);
  PlayfieldTiles[2] = 0x03E0;
  PXL_DrawPlayfieldSpans15(0, 1);
  for (int x = 0; x <= 8; ++x) EXPECT_EQ(s_.At(x, 0), want[x]) << x;
}

TEST_F(RasterPlayfield, CoordinatesPickTheTileFromTheMap) {
  // 1/z 0.5, u/z 0 .. 2^-8: u 0 .. 131071, su 16383; v 131071: tile row 1,
  // texel row 31. Pixels 0-4 fall in tile column 0, 5-8 in column 1.
  CourseMap[1 * 256 + 0] = 3;
  CourseMap[1 * 256 + 1] = 5;
  Row(1, 0, 8, 0.5f, 0.5f, 0.0f, std::ldexp(1.0f, -8), std::ldexp(1.0f, -8), std::ldexp(1.0f, -8));
  PXL_DrawPlayfieldSpans16(1, 1);
  const int tile[9] = {3, 3, 3, 3, 3, 5, 5, 5, 5};
  const int col[9] = {0, 7, 15, 23, 31, 7, 15, 23, 31};
  for (int x = 0; x <= 8; ++x) EXPECT_EQ(s_.At(x, 1), Texel(tile[x], col[x], 31)) << x;
}

TEST_F(RasterPlayfield, ClippedEndsGetTheirOwnPerspective) {
  SetView(0, 0, 4, 15);
  // Left clip of 4: 1/z 1.0 - 4 * 0.09375 = 0.625, u/z 2^-13: u 3276 .. 16383,
  // su 3276: columns 1, 3, 4, 6, 7 (the unclipped row would show 3 .. 7).
  Row(2, -4, 4, 1.0f, 0.25f, 0.0f, k2m12);
  // Right clip of 4: 1/z 0.625 at column 4, u/z 2^-11: u 0 .. 13107, su
  // 3276: columns 0, 1, 3, 4, 6.
  Row(3, 0, 8, 0.25f, 1.0f, 0.0f, k2m10);
  PXL_DrawPlayfieldSpans16(2, 2);
  const int left[5] = {1, 3, 4, 6, 7}, right[5] = {0, 1, 3, 4, 6};
  for (int x = 0; x <= 4; ++x) {
    EXPECT_EQ(s_.At(x, 2), Texel(0, left[x], 0)) << x;
    EXPECT_EQ(s_.At(x, 3), Texel(0, right[x], 0)) << x;
  }
  EXPECT_EQ(s_.At(5, 3), kBackground);
}

TEST_F(RasterPlayfield, RowsThatDrawOnePixelOrNothing) {
  GameSettings.Interlace = 1;              // not looked at: the set-up leaves odd rows untouched
  Row(1, -4, 0, 1.0f, 1.0f, 0.0f, k2m10);  // cut to column 0: u 16383, column 7
  Row(3, 6, 6, 1.0f, 1.0f, 0.0f, 0.0f);    // ends in one column: nothing
  Row(5, 32, 40, 1.0f, 1.0f, 0.0f, 0.0f);  // right of the view
  Row(7, -9, -1, 1.0f, 1.0f, 0.0f, 0.0f);  // left of the view
  PXL_DrawPlayfieldSpans16(0, 9);
  EXPECT_EQ(s_.Mask(), (std::vector<std::string>{"", "#"}));
  EXPECT_EQ(s_.At(0, 1), Texel(0, 7, 0));
  PXL_DrawPlayfieldSpans16(0, 0);  // a row count of 0 draws nothing
  EXPECT_TRUE(s_.SentinelsIntact());
}

TEST_F(RasterPlayfield, EightBitTilesAndKey) {
  testing::Surface<u8> s8(0x55, 0xAA);
  Lock(s8);
  u8* tiles = reinterpret_cast<u8*>(PlayfieldTiles);
  for (int t = 0; t < 32; ++t) tiles[t] = static_cast<u8>(t + 1);
  tiles[2] = 0;  // the key index
  Row(0, 0, 8, 1.0f, 1.0f, 0.0f, k2m10);
  PXL_DrawPlayfieldSpans8(0, 1);
  const u8 want[9] = {1, 1, 2, 0x55, 0x55, 5, 6, 7, 8};
  for (int x = 0; x <= 8; ++x) EXPECT_EQ(s8.At(x, 0), want[x]) << x;
  EXPECT_TRUE(s8.SentinelsIntact());
}

TEST_F(RasterPlayfield, OutOfRangeRowsStayInsideTheMapAndTiles) {
  // Tile column 300 is column 44 of the map; map bytes above 119 still name a
  // tile inside the block.
  CourseMap[44] = 250;
  const float far = 601.0f / 512.0f;  // u = 19693566: tile column 300, texel column 15
  Row(0, 0, 1, 1.0f, 1.0f, far, far);
  // 1/z zero, negative or not a number, and coordinates past 32 bits: the row
  // is not drawn.
  Row(1, 0, 4, 0.0f, 1.0f, 0.0f, 0.0f);
  Row(2, 0, 4, 1.0f, -1.0f, 0.0f, 0.0f);
  Row(3, 0, 4, std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f, 0.0f);
  Row(4, 0, 4, 1.0f, std::numeric_limits<float>::infinity(), 0.0f, 0.0f);
  Row(5, 0, 4, 1e-30f, 1.0f, 1.0f, 0.0f);
  // Rows beyond the span table are not read.
  PXL_DrawPlayfieldSpans16(0, 6);
  PXL_DrawPlayfieldSpans16(-5, 3);
  PXL_DrawPlayfieldSpans16(760, 100);
  EXPECT_EQ(s_.Mask(), (std::vector<std::string>{"##"}));
  EXPECT_EQ(s_.At(0, 0), Texel(250, 15, 0));
  EXPECT_EQ(s_.At(1, 0), Texel(250, 15, 0));
}

// The sixteen-pixel AVX2 rows and the plain loop give the same bytes: seeded
// random rows (clipped or not, long and short, steep and shallow steps, v
// level along a row or not) over tiles whose key texels come alone, in runs
// and as whole tiles, at 15, 16 and 8 bits, every byte of a buffer wider
// than the view compared.
TEST_F(RasterPlayfield, AVX2AndPlainRowsDrawTheSameBytes) {
  if (!raster::HavePlayfieldSpansAVX2()) {
    EXPECT_FALSE(raster::UsePlayfieldSpansAVX2(true));
    GTEST_SKIP() << "no AVX2 on this processor";
  }
  constexpr int kWide = 400, kRows = 60;
  std::mt19937 rng(20261216);
  const auto in = [&](s32 lo, s32 hi) { return lo + static_cast<s32>(rng() % u32(hi - lo + 1)); };
  const auto real = [&](float lo, float hi) { return lo + (hi - lo) * static_cast<float>(rng() % 65536) / 65536; };
  for (u8& t : CourseMap) t = static_cast<u8>(rng());
  TWIDTH = kWide;
  for (const s32 bpp : {16, 15, 8}) {
    // At 8 bits the block holds one index a texel, the key 0.
    const u16 key = bpp == 16 ? 0x07C0 : bpp == 15 ? 0x03E0 : 0;
    u8* const bytes = reinterpret_cast<u8*>(PlayfieldTiles);
    for (int n = 0; n < PlayfieldTileMax; ++n) {
      const int kind = n % 4;  // no key, scattered keys, runs of keys, all key
      for (int t = 0; t < PlayfieldTileTexels; ++t) {
        const bool keyed = kind == 3 || (kind == 1 && rng() % 6 == 0) || (kind == 2 && (t / 5) % 3 == 0);
        const u16 texel = keyed ? key : static_cast<u16>(rng() | 1);
        if (bpp == 8) {
          bytes[n * PlayfieldTileTexels + t] = static_cast<u8>(texel);
        } else {
          PlayfieldTiles[n * PlayfieldTileTexels + t] = texel;
        }
      }
    }
    for (const auto& [left, right] : {std::pair{0, kWide - 1}, std::pair{37, 300}, std::pair{100, 112}}) {
      SetView(left, 0, right, kRows - 1);
      for (int y = 0; y < kRows; ++y) {
        const float wl = real(0.002f, 2.0f), wr = real(0.002f, 2.0f);
        const s32 xl = in(-60, kWide + 20);
        const s32 xr = rng() % 4 == 0 ? xl + in(0, 20) : in(xl, kWide + 60);
        // Coordinates anywhere on the map (1.0 is its 256 tiles), or a
        // magnified ground: u over at most four tiles with v level, or
        // about a texel a pixel (fifteen steps then span close to sixteen
        // texel columns) with v over under a third of a tile (a step's
        // texels then lie in one or two texel rows of a tile).
        const float tile = 1.0f / 256, texel = tile / 32;
        float ul = real(0.0f, 1.1f), ur = real(0.0f, 1.1f), vl = real(-2.0f, 2.0f), vr = real(-2.0f, 2.0f);
        if (y % 3 == 1) {
          ur = ul + real(-4.0f, 4.0f) * tile;
          vr = vl;
        } else if (y % 3 == 2) {
          ur = ul + real(-1.15f, 1.15f) * texel * static_cast<float>(xr - xl);
          vr = vl + real(-0.3f, 0.3f) * tile;
        }
        Row(y, xl, xr, wl, wr, ul * wl, ur * wr, vl * wl, vr * wr);
      }
      std::vector<u16> start(static_cast<size_t>(kWide) * kRows);
      for (u16& p : start) p = static_cast<u16>(rng());
      std::vector<u16> plain = start, fast = start;
      const auto draw = [&](std::vector<u16>& buffer, bool avx2) {
        raster::UsePlayfieldSpansAVX2(avx2);
        SurfacePtr = buffer.data();
        (bpp == 16 ? PXL_DrawPlayfieldSpans16 : bpp == 15 ? PXL_DrawPlayfieldSpans15 : PXL_DrawPlayfieldSpans8)(
            0, kRows);
      };
      draw(plain, false);
      draw(fast, true);
      EXPECT_NE(plain, start) << bpp << " bits, view " << left << "-" << right << ": nothing drawn";
      // The pixels of the rows, kWide a row (the 8-bit rows fill the
      // buffer's first half; the rest is compared too).
      const int bytesPerPixel = bpp == 8 ? 1 : 2;
      const auto* plainBytes = reinterpret_cast<const u8*>(plain.data());
      const auto* fastBytes = reinterpret_cast<const u8*>(fast.data());
      int differ = 0, first = -1;
      for (size_t i = 0; i < plain.size() * 2; ++i) {
        if (plainBytes[i] != fastBytes[i] && differ++ == 0) first = static_cast<int>(i) / bytesPerPixel;
      }
      EXPECT_EQ(differ, 0) << bpp << " bits, view " << left << "-" << right << ": first at row "
                           << first / kWide << " column " << first % kWide;
    }
  }
  raster::UsePlayfieldSpansAVX2(true);
}

}  // namespace
}  // namespace tarvex
