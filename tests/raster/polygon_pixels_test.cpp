// What the polygon members write: texel mapping and the two fetch forms,
// gouraud lighting through the ramps, every blend at every level at both
// depths, the colour key, the stipple's attribute steps and the solid quad's
// pixel-pair stores. Expected values worked out by hand from the pixel rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "raster/polygon_members.h"
#include "raster/raster_fixture.h"

namespace tarvex {
namespace {

using testing::kBackground;
using testing::kSentinel;
using testing::Page;
using testing::Poly;
using testing::SetView;
using testing::Surface16;
using testing::V;

using PolygonPixelsMember = void (*)(DrawPoly*);

class RasterTexels : public testing::RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    TPageSlot[0] = coords_.texels.data();
    Lock(s_);
  }
  static u16 Texel(int s, int t) { return static_cast<u16>(t << 8 | s); }
  Page coords_ = Page::Coordinates();
  Surface16 s_{kBackground, kSentinel};
};

// 4 x 4 texels over 8 x 8 pixels: each texel covers a 2 x 2 block.
const DrawPoly kMagnified =
    Poly({V(0, 0, 0, 0), V(7, 0, (4 << 16) - 1, 0), V(7, 7, (4 << 16) - 1, (4 << 16) - 1),
          V(0, 7, 0, (4 << 16) - 1)});

TEST_F(RasterTexels, AffineMappingSamplesTheTruncatedCoordinate) {
  DrawPoly p = kMagnified;
  PXL_TexPoly16(&p);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(s_.At(x, y), Texel(x >> 1, y >> 1)) << x << "," << y;
  EXPECT_EQ(s_.At(8, 0), kBackground);
  EXPECT_EQ(s_.At(0, 8), kBackground);
}

TEST_F(RasterTexels, ClippedViewShowsTheUnclippedTexels) {
  SetView(3, 2, 31, 15);
  DrawPoly p = kMagnified;
  PXL_GouraudTexPoly16(&p);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(s_.At(x, y), x >= 3 && y >= 2 ? Texel(x >> 1, y >> 1) : kBackground)
          << x << "," << y;
    }
  }
}

TEST_F(RasterTexels, MinifiedSpanStepsByTheTruncatedQuotient) {
  // du = ((8 << 16) - 1) / 3 = 174762: columns 0, 2, 5, 7.
  DrawPoly p = Poly({V(0, 0, 0), V(3, 0, (8 << 16) - 1), V(3, 1, (8 << 16) - 1), V(0, 1, 0)});
  PXL_TexPoly16(&p);
  EXPECT_EQ(s_.At(0, 0), Texel(0, 0));
  EXPECT_EQ(s_.At(1, 0), Texel(2, 0));
  EXPECT_EQ(s_.At(2, 0), Texel(5, 0));
  EXPECT_EQ(s_.At(3, 0), Texel(7, 0));
}

TEST_F(RasterTexels, SpansWrapTheColumnAndOnePixelRowsRunIntoTheNextRow) {
  // TexPoly spans: the column wraps within texel row 5.
  DrawPoly span = Poly({V(0, 0, 254 << 16, 5 << 16), V(3, 0, 257 << 16, 5 << 16),
                        V(3, 1, 257 << 16, 5 << 16), V(0, 1, 254 << 16, 5 << 16)});
  PXL_TexPoly16(&span);
  EXPECT_EQ(s_.At(0, 0), Texel(254, 5));
  EXPECT_EQ(s_.At(1, 0), Texel(255, 5));
  EXPECT_EQ(s_.At(2, 0), Texel(0, 5));
  EXPECT_EQ(s_.At(3, 0), Texel(1, 5));
  // One-pixel TexPoly rows and every other member: column 256 of row 5 is
  // texel 0 of row 6.
  DrawPoly column =
      Poly({V(5, 2, 256 << 16, 5 << 16), V(5, 6, 256 << 16, 5 << 16), V(5, 9, 256 << 16, 5 << 16)});
  PXL_TexPoly16(&column);
  for (int y = 2; y <= 9; ++y) EXPECT_EQ(s_.At(5, y), Texel(0, 6));
  span.corner[0].y = span.corner[1].y = 10;
  span.corner[2].y = span.corner[3].y = 11;
  PXL_TexPolyStipple16(&span);  // row 10: columns 0 and 2
  EXPECT_EQ(s_.At(0, 10), Texel(254, 5));
  EXPECT_EQ(s_.At(2, 10), Texel(0, 6));
  EXPECT_EQ(s_.At(1, 10), kBackground);
}

TEST_F(RasterTexels, StippleSpanStartingOnAnOddSumTakesOneStepFirst) {
  // u = (x - 1) texels from column 1 to 6. Row 0 draws 2, 4, 6 (u 1, 3, 5),
  // row 1 draws 1, 3, 5 (u 0, 2, 4).
  DrawPoly p = Poly({V(1, 0, 0), V(6, 0, 5 << 16), V(6, 1, 5 << 16), V(1, 1, 0)});
  PXL_TexPolyStipple16(&p);
  EXPECT_EQ(s_.Mask(), (std::vector<std::string>{"..#.#.#", ".#.#.#"}));
  for (int y = 0; y < 2; ++y)
    for (int x = 1; x <= 6; ++x)
      if ((x + y) % 2 == 0) {
        EXPECT_EQ(s_.At(x, y), Texel(x - 1, 0)) << x << "," << y;
      }
}

// Lighting: the texel's channels plus the light's whole units above 12.0
// (green twice that at 16 bits), held at 0 and the channel's top.
struct LightCase {
  const char* name;
  s32 bpp;
  u16 texel;
  s32 r, g, b;  // 16.16
  u16 want;
};
// Shown by its name when a case fails.
void PrintTo(const LightCase& c, std::ostream* os) { *os << c.name; }

class RasterLighting : public testing::RasterTest,
                       public ::testing::WithParamInterface<LightCase> {};

TEST_P(RasterLighting, LitTexel) {
  const LightCase& c = GetParam();
  SetDepth(c.bpp);
  Page page(c.texel);
  TPageSlot[0] = page.texels.data();
  Surface16 s(kBackground, kSentinel);
  Lock(s);
  DrawPoly p = Poly({V(0, 0, 0, 0, c.r, c.g, c.b), V(1, 0, 0, 0, c.r, c.g, c.b),
                     V(1, 1, 0, 0, c.r, c.g, c.b), V(0, 1, 0, 0, c.r, c.g, c.b)},
                    POLY_GOURAUD);
  (c.bpp == 16 ? PXL_GouraudTexPoly16 : PXL_GouraudTexPoly15)(&p);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 2; ++x) EXPECT_EQ(s.At(x, y), c.want) << x << "," << y;
  EXPECT_EQ(s.Mask(), (std::vector<std::string>{"##", "##"}));
}

constexpr s32 L(double units) { return static_cast<s32>(units * 65536); }

INSTANTIATE_TEST_SUITE_P(
    Cases, RasterLighting,
    ::testing::Values(
        LightCase{"Mixed16", 16, 0x8410, L(10), L(12), L(14), 0x7412},  // 16,32,16 -> 14,32,18
        LightCase{"Neutral16", 16, 0x8410, L(12), L(12), L(12), 0x8410},
        LightCase{"Darkest16", 16, 0xFFFF, 0, 0, 0, 0x9CF3},                // 19, 39, 19
        LightCase{"Brightest16", 16, 0x5AEB, L(32), L(32), L(32), 0xFFFF},  // 11, 23, 11
        LightCase{"BrightestGreen22", 16, 0x5ACB, L(32), L(32), L(32), 0xFFDF},
        LightCase{"FractionDropped16", 16, 0x8410, L(12.99), L(12.49), L(11.01), 0x840F},
        LightCase{"Mixed15", 15, 0x4210, L(10), L(12), L(14), 0x3A12},  // 16,16,16 -> 14,16,18
        LightCase{"Darkest15", 15, 0x7FFF, 0, 0, 0, 0x4E73},            // 19, 19, 19
        LightCase{"Brightest15", 15, 0x2D6B, L(32), L(32), L(32), 0x7FFF},
        // Light outside 0.0-32.0 is held at the nearer end.
        LightCase{"BelowZero16", 16, 0xFFFF, L(-100), L(-1), -1, 0x9CF3},
        LightCase{"AboveTop15", 15, 0x2D6B, L(1000), 0x7FFFFFFF, L(33), 0x7FFF},
        LightCase{"AboveTop16", 16, 0x5AEB, L(40), L(32.5), 0x7FFFFFFF, 0xFFFF}),
    [](const ::testing::TestParamInfo<LightCase>& info) { return std::string(info.param.name); });

TEST_F(RasterTexels, LightRampAcrossASpan) {
  // Red light 8.0 at column 0 to 16.0 at column 8 on red 16: red 12 .. 20.
  Page red(0x8000);
  TPageSlot[0] = red.texels.data();
  DrawPoly p =
      Poly({V(0, 0, 0, 0, L(8)), V(8, 0, 0, 0, L(16)), V(8, 1, 0, 0, L(16)), V(0, 1, 0, 0, L(8))},
           POLY_GOURAUD);
  PXL_GouraudTexPoly16(&p);
  for (int x = 0; x <= 8; ++x) EXPECT_EQ(s_.At(x, 0), (12 + x) << 11) << x;
}

// Blends over a uniform screen: the pixel at (1, 1), inside the area of both
// conventions.
struct BlendCase {
  const char* name;
  s32 bpp;
  PolygonPixelsMember member;
  u16 texel, screen, want;
};
// Shown by its name when a case fails.
void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class RasterBlends : public testing::RasterTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(RasterBlends, Pixel) {
  const BlendCase& c = GetParam();
  SetDepth(c.bpp);
  Page page(c.texel);
  TPageSlot[0] = page.texels.data();
  Surface16 s(c.screen, kSentinel);
  Lock(s);
  DrawPoly p = Poly({V(0, 0), V(3, 0), V(3, 2), V(0, 2)});
  c.member(&p);
  EXPECT_EQ(s.At(1, 1), c.want);
  EXPECT_TRUE(s.SentinelsIntact());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RasterBlends,
    ::testing::Values(
        // Unlit levels: quarter, half, three quarters of the texel.
        BlendCase{"Quarter16RedOverBlue", 16, PXL_TexPolyQuarter16, 0xF800, 0x001F, 0x3816},
        BlendCase{"Half16RedOverBlue", 16, PXL_TexPolyHalf16, 0xF800, 0x001F, 0x780F},
        BlendCase{"ThreeQuarter16RedOverBlue", 16, PXL_TexPolyThreeQuarter16, 0xF800, 0x001F,
                  0xB007},
        BlendCase{"ThreeQuarter16WhiteOverBlack", 16, PXL_TexPolyThreeQuarter16, 0xFFFF, 0x0000,
                  0xB5D6},  // 22, 46, 22
        BlendCase{"Half16WhiteOverWhite", 16, PXL_TexPolyHalf16, 0xFFFF, 0xFFFF, 0xF7DE},
        BlendCase{"Quarter15WhiteOverBlack", 15, PXL_TexPolyQuarter15, 0x7FFF, 0x0000, 0x1CE7},
        BlendCase{"Half15WhiteOverBlack", 15, PXL_TexPolyHalf15, 0x7FFF, 0x0000, 0x3DEF},
        BlendCase{"ThreeQuarter15WhiteOverBlack", 15, PXL_TexPolyThreeQuarter15, 0x7FFF, 0x0000,
                  0x5AD6},  // 22, 22, 22
        BlendCase{"Half15WhiteOverWhite", 15, PXL_TexPolyHalf15, 0x7FFF, 0x7FFF, 0x7BDE},
        // Additive and subtractive, each channel on its own.
        BlendCase{"Add16SaturatesPerChannel", 16, PXL_TexPolyAdd16, 0x0821, 0xF81F, 0xF83F},
        BlendCase{"Add16AllSaturate", 16, PXL_TexPolyAdd16, 0x8410, 0x8410, 0xFFFF},
        BlendCase{"Add15OntoWhite", 15, PXL_TexPolyAdd15, 0x0421, 0x7FFF, 0x7FFF},
        BlendCase{"Add15", 15, PXL_TexPolyAdd15, 0x0421, 0x1234, 0x1655},
        BlendCase{"Subtract16", 16, PXL_TexPolySubtract16, 0x0841, 0x8410, 0x7BCF},
        BlendCase{"Subtract16PerChannelClamp", 16, PXL_TexPolySubtract16, 0x001F, 0x8410, 0x8400},
        BlendCase{"Subtract16White", 16, PXL_TexPolySubtract16, 0xFFFF, 0x8410, 0x0000},
        BlendCase{"Subtract15FromWhite", 15, PXL_TexPolySubtract15, 0x0421, 0x7FFF, 0x7BDE},
        BlendCase{"Subtract15White", 15, PXL_TexPolySubtract15, 0x7FFF, 0x1234, 0x0000},
        // Gouraud levels at light 12.0: the level's ramp set scales the
        // texel, the masks the screen; white over white stays white.
        BlendCase{"GouraudQuarter16OverBlack", 16, PXL_GouraudTexPolyQuarter16, 0xFFFF, 0x0000,
                  0x4A29},  // 9, 17, 9
        BlendCase{"GouraudHalf16OverBlack", 16, PXL_GouraudTexPolyHalf16, 0xFFFF, 0x0000,
                  0x8410},  // 16, 32, 16
        BlendCase{"GouraudThreeQuarter16OverBlack", 16, PXL_GouraudTexPolyThreeQuarter16, 0xFFFF,
                  0x0000, 0xC618},  // 24, 48, 24
        BlendCase{"GouraudQuarter16OverWhite", 16, PXL_GouraudTexPolyQuarter16, 0xFFFF, 0xFFFF,
                  0xFFFF},
        BlendCase{"GouraudHalf16OverWhite", 16, PXL_GouraudTexPolyHalf16, 0xFFFF, 0xFFFF, 0xFFFF},
        BlendCase{"GouraudThreeQuarter16OverWhite", 16, PXL_GouraudTexPolyThreeQuarter16, 0xFFFF,
                  0xFFFF, 0xFFFF},
        BlendCase{"GouraudQuarter15OverBlack", 15, PXL_GouraudTexPolyQuarter15, 0x7FFF, 0x0000,
                  0x2529},  // 9, 9, 9
        BlendCase{"GouraudHalf15OverBlack", 15, PXL_GouraudTexPolyHalf15, 0x7FFF, 0x0000, 0x4210},
        BlendCase{"GouraudThreeQuarter15OverBlack", 15, PXL_GouraudTexPolyThreeQuarter15, 0x7FFF,
                  0x0000, 0x6318},  // 24, 24, 24
        BlendCase{"GouraudQuarter15OverWhite", 15, PXL_GouraudTexPolyQuarter15, 0x7FFF, 0x7FFF,
                  0x7FFF},
        BlendCase{"GouraudHalf15OverWhite", 15, PXL_GouraudTexPolyHalf15, 0x7FFF, 0x7FFF, 0x7FFF},
        BlendCase{"GouraudThreeQuarter15OverWhite", 15, PXL_GouraudTexPolyThreeQuarter15, 0x7FFF,
                  0x7FFF, 0x7FFF},
        // Opaque and stipple copies replace the screen.
        BlendCase{"TexPoly15", 15, PXL_TexPoly15, 0x1CE7, 0x7FFF, 0x1CE7},
        BlendCase{"Stipple16", 16, PXL_TexPolyStipple16, 0x5555, 0x0000, 0x5555},
        BlendCase{"GouraudStipple15", 15, PXL_GouraudTexPolyStipple15, 0x2D6B, 0x7FFF, 0x2D6B}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

// The colour key on row 0 of a quad whose pixel x samples texel x (red 16
// everywhere but the key column). B = untouched.
constexpr u16 B = kBackground;
struct KeyCase {
  const char* name;
  s32 bpp;
  PolygonPixelsMember member;
  u16 flags;
  int keyColumn;
  std::array<u16, 8> row;
};
// Shown by its name when a case fails.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class RasterColourKey : public testing::RasterTest,
                        public ::testing::WithParamInterface<KeyCase> {};

TEST_P(RasterColourKey, Row) {
  const KeyCase& c = GetParam();
  SetDepth(c.bpp);
  const u16 key = c.bpp == 16 ? 0x07C0 : 0x03E0;
  Page page(0x8000 >> (16 - c.bpp));  // red 16 at either depth
  page.At(c.keyColumn, 0) = key;
  TPageSlot[0] = page.texels.data();
  Surface16 s(kBackground, kSentinel);
  Lock(s);
  const s32 light = L(14);
  DrawPoly p = Poly({V(0, 0, 0, 0, light, light, light), V(7, 0, 7 << 16, 0, light, light, light),
                     V(7, 1, 7 << 16, 0, light, light, light), V(0, 1, 0, 0, light, light, light)},
                    c.flags);
  c.member(&p);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(s.At(x, 0), c.row[x]) << "column " << x;
}

constexpr u16 R = 0x8000, K = 0x07C0;
constexpr u16 G = 0x9082;   // red 16 at light 14.0: 18, 4, 2
constexpr u16 GK = 0x17E2;  // the key at light 14.0: 2, 63, 2
constexpr u16 A = 0x9234;   // red 16 added to the screen
constexpr u16 S = 0x0234;   // red 16 taken from the screen
constexpr u16 H = 0x490A;   // half red 16, half screen
constexpr u16 HK = 0x0CEA;  // half the key, half screen

INSTANTIATE_TEST_SUITE_P(
    Cases, RasterColourKey,
    ::testing::Values(
        KeyCase{"TexPolyKeyed", 16, PXL_TexPoly16, POLY_COLOURKEY, 3, {R, R, R, B, R, R, R, R}},
        KeyCase{"TexPolyDrawsKeyWithoutFlag", 16, PXL_TexPoly16, 0, 3, {R, R, R, K, R, R, R, R}},
        KeyCase{"GouraudKeyed",
                16,
                PXL_GouraudTexPoly16,
                POLY_COLOURKEY | POLY_GOURAUD,
                3,
                {G, G, G, B, G, G, G, G}},
        KeyCase{"GouraudLightsKeyWithoutFlag",
                16,
                PXL_GouraudTexPoly16,
                POLY_GOURAUD,
                3,
                {G, G, G, GK, G, G, G, G}},
        KeyCase{"AddNeverDrawsKey", 16, PXL_TexPolyAdd16, 0, 3, {A, A, A, B, A, A, A, A}},
        KeyCase{"SubtractNeverDrawsKey", 16, PXL_TexPolySubtract16, 0, 3, {S, S, S, B, S, S, S, S}},
        KeyCase{"LevelKeyed", 16, PXL_TexPolyHalf16, POLY_COLOURKEY, 3, {H, H, H, B, H, H, H, B}},
        KeyCase{
            "LevelBlendsKeyWithoutFlag", 16, PXL_TexPolyHalf16, 0, 3, {H, H, H, HK, H, H, H, B}},
        KeyCase{
            "StippleKeyed", 16, PXL_TexPolyStipple16, POLY_COLOURKEY, 4, {R, B, R, B, B, B, R, B}},
        KeyCase{"TexPoly15Keyed",
                15,
                PXL_TexPoly15,
                POLY_COLOURKEY,
                3,
                {0x4000, 0x4000, 0x4000, B, 0x4000, 0x4000, 0x4000, 0x4000}},
        KeyCase{"TexPoly15DrawsKeyWithoutFlag",
                15,
                PXL_TexPoly15,
                0,
                3,
                {0x4000, 0x4000, 0x4000, 0x03E0, 0x4000, 0x4000, 0x4000, 0x4000}},
        KeyCase{"Add15NeverDrawsKey",
                15,
                PXL_TexPolyAdd15,
                0,
                3,
                {0x5234, 0x5234, 0x5234, B, 0x5234, 0x5234, 0x5234, 0x5234}}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

TEST_F(RasterTexels, FlatQuadWritesALeadingPixelThenPairsThenATrailingPixel) {
  ASSERT_EQ(reinterpret_cast<std::uintptr_t>(&s_.At(0, 1)) % 4, 0u);
  DrawPoly p = Poly({V(1, 1), V(6, 1), V(6, 4), V(1, 4)});
  // Column 1 is not on a 4-byte boundary: one 16-bit pixel (the low half),
  // then columns 2-3 and 4-5 as 32-bit stores (low half first in memory),
  // then column 6 alone.
  PXL_FlatQuad(&p.corner[0], &p.corner[1], &p.corner[2], &p.corner[3], 0xAAAA5555u);
  for (int y = 1; y <= 4; ++y) {
    const u16 want[8] = {B, 0x5555, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, B};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(s_.At(x, y), want[x]) << x << "," << y;
  }
  EXPECT_EQ(s_.Mask(), (std::vector<std::string>{"", ".######", ".######", ".######", ".######"}));
  EXPECT_TRUE(s_.SentinelsIntact());
}

}  // namespace
}  // namespace tarvex
