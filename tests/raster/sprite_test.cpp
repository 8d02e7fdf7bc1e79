// The sprite members: rectangle and texel steps, mirroring, clipping, the
// blend modes and their precedence, the key, interlace, and the fade.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "raster/raster_fixture.h"
#include "raster/sprites.h"

namespace tarvex {
namespace {

using testing::kBackground;
using testing::kSentinel;
using testing::Page;
using testing::SetView;
using testing::Sprite;
using testing::Surface16;
using testing::V;

class RasterSprites : public testing::RasterTest {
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

TEST_F(RasterSprites, CoversBothCornersAndStepsByTheTruncatedQuotients) {
  // 4 x 3 texels on (2, 1)-(5, 3): du = 262143 / 3 = 87381, dv = 196607 / 2 = 98303.
  DrawPoly p = Sprite(V(2, 1, 0, 0), V(5, 3, (4 << 16) - 1, (3 << 16) - 1));
  PXL_Sprite3D16(&p);
  EXPECT_EQ(s_.Mask(), (std::vector<std::string>{"", "..####", "..####", "..####"}));
  for (int y = 1; y <= 3; ++y)
    for (int x = 2; x <= 5; ++x) EXPECT_EQ(s_.At(x, y), Texel(x - 2, y - 1)) << x << "," << y;
  EXPECT_TRUE(s_.SentinelsIntact());
}

TEST_F(RasterSprites, CornerUBelowCornerZeroMirrors) {
  DrawPoly p = Sprite(V(0, 0, (4 << 16) - 1, 0), V(3, 0, 0, 0));
  PXL_Sprite3D15(&p);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(s_.At(x, 0), Texel(3 - x, 0));
}

TEST_F(RasterSprites, DegenerateAndInvertedRectangles) {
  DrawPoly column = Sprite(V(4, 2, 7 << 16, 0), V(4, 5, 7 << 16, 3 << 16));
  PXL_Sprite3D16(&column);
  DrawPoly row = Sprite(V(7, 8, 0, 9 << 16), V(10, 8, 3 << 16, 9 << 16));
  PXL_Sprite3D16(&row);
  EXPECT_EQ(s_.Mask(), (std::vector<std::string>{"", "", "....#", "....#", "....#", "....#", "", "",
                                                 ".......####"}));
  EXPECT_EQ(s_.At(4, 5), Texel(7, 3));
  EXPECT_EQ(s_.At(10, 8), Texel(3, 9));
  // Corner 2 left of or above corner 0: nothing.
  Surface16 other(kBackground, kSentinel);
  Lock(other);
  DrawPoly left = Sprite(V(5, 2), V(4, 6));
  DrawPoly up = Sprite(V(5, 6), V(9, 5));
  PXL_Sprite3D16(&left);
  PXL_Sprite3D16(&up);
  PXL_SpriteFade16(&left);
  EXPECT_TRUE(other.Mask().empty());
}

TEST_F(RasterSprites, ClipsAtEveryEdgeKeepingTheTexels) {
  SetView(2, 3, 9, 7);
  // Hangs over every edge; corner 2 exactly on neither bound.
  DrawPoly p = Sprite(V(-3, -2, 0, 0), V(14, 11, 17 << 16, 13 << 16));  // one texel a pixel
  PXL_Sprite3D16(&p);
  for (int y = 0; y < testing::kHeight; ++y) {
    for (int x = 0; x < testing::kWidth; ++x) {
      const bool inside = x >= 2 && x <= 9 && y >= 3 && y <= 7;
      EXPECT_EQ(s_.At(x, y), inside ? Texel(x + 3, y + 2) : kBackground) << x << "," << y;
    }
  }
  // Corner 2 on the right and bottom bounds keeps that column and row.
  s_.Fill(kBackground);
  DrawPoly edge = Sprite(V(6, 5, 0, 0), V(9, 7, (4 << 16) - 1, (3 << 16) - 1));
  PXL_Sprite3D16(&edge);
  EXPECT_EQ(s_.At(9, 7), Texel(3, 2));
  EXPECT_EQ(s_.At(10, 7), kBackground);
}

TEST_F(RasterSprites, InterlaceSkipsOddRowsWhileVStillSteps) {
  GameSettings.Interlace = 1;
  // Rows 1-4, one texel row each; row 1 is odd: row 2 shows texel row 1.
  DrawPoly p = Sprite(V(0, 1, 0, 0), V(1, 4, (2 << 16) - 1, (4 << 16) - 1));
  PXL_Sprite3D16(&p);
  EXPECT_EQ(s_.Mask(), (std::vector<std::string>{"", "", "##", "", "##"}));
  EXPECT_EQ(s_.At(0, 2), Texel(0, 1));
  EXPECT_EQ(s_.At(1, 4), Texel(1, 3));
  // The fade ignores interlace.
  s_.Fill(kBackground);
  PXL_SpriteFade16(&p);
  EXPECT_EQ(s_.Mask(), (std::vector<std::string>{"", "##", "##", "##", "##"}));
}

// Sprite blends over a uniform screen; the mode is the first of additive,
// subtractive, half blend that the flags hold.
struct SpriteBlendCase {
  const char* name;
  s32 bpp;
  u16 flags, texel, screen, want;
};
// Shown by its name when a case fails.
void PrintTo(const SpriteBlendCase& c, std::ostream* os) { *os << c.name; }

class RasterSpriteBlends : public testing::RasterTest,
                           public ::testing::WithParamInterface<SpriteBlendCase> {};

TEST_P(RasterSpriteBlends, Pixel) {
  const SpriteBlendCase& c = GetParam();
  Page page(c.texel);
  TPageSlot[0] = page.texels.data();
  Surface16 s(c.screen, kSentinel);
  Lock(s);
  DrawPoly p = Sprite(V(1, 1, 0, 0), V(2, 2, 1 << 16, 1 << 16), c.flags);
  (c.bpp == 16 ? PXL_Sprite3D16 : PXL_Sprite3D15)(&p);
  for (int y = 1; y <= 2; ++y)
    for (int x = 1; x <= 2; ++x) EXPECT_EQ(s.At(x, y), c.want) << x << "," << y;
  EXPECT_EQ(s.At(0, 0), c.screen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RasterSpriteBlends,
    ::testing::Values(
        SpriteBlendCase{"Copy16", 16, 0, 0x1234, 0xFFFF, 0x1234},
        SpriteBlendCase{"CopyIgnoresLevelAndGouraud", 16, POLY_LEVEL | POLY_GOURAUD, 0x1234, 0xFFFF,
                        0x1234},
        SpriteBlendCase{"AddWhiteOnWhite16", 16, POLY_ADDITIVE, 0xFFFF, 0xFFFF, 0xFFFF},
        SpriteBlendCase{"Add16", 16, POLY_ADDITIVE, 0x0821, 0xF81F, 0xF83F},
        SpriteBlendCase{"AddWhiteOnWhite15", 15, POLY_ADDITIVE, 0x7FFF, 0x7FFF, 0x7FFF},
        SpriteBlendCase{"Subtract16", 16, POLY_SUBTRACTIVE, 0x0841, 0x8410, 0x7BCF},
        // A texel brighter in one channel empties that channel only.
        SpriteBlendCase{"SubtractOneChannel15", 15, POLY_SUBTRACTIVE, 0x001F, 0x4210, 0x4200},
        SpriteBlendCase{"Half15WhiteOnWhite", 15, POLY_HALFBLEND, 0x7FFF, 0x7FFF, 0x7BDE},
        SpriteBlendCase{"Half16RedOnBlue", 16, POLY_HALFBLEND, 0xF800, 0x001F, 0x780F},
        SpriteBlendCase{"AddBeforeSubtract", 16, POLY_ADDITIVE | POLY_SUBTRACTIVE, 0x0821, 0xF81F,
                        0xF83F},
        SpriteBlendCase{"SubtractBeforeHalf", 16, POLY_HALFBLEND | POLY_SUBTRACTIVE, 0x0841, 0x8410,
                        0x7BCF},
        // The key is never drawn, whatever the flags.
        SpriteBlendCase{"KeyCopy16", 16, 0, 0x07C0, 0x1234, 0x1234},
        SpriteBlendCase{"KeyAdd16", 16, POLY_ADDITIVE, 0x07C0, 0x1234, 0x1234},
        SpriteBlendCase{"KeyHalf15", 15, POLY_HALFBLEND, 0x03E0, 0x1234, 0x1234},
        SpriteBlendCase{"KeySubtract15", 15, POLY_SUBTRACTIVE | POLY_COLOURKEY, 0x03E0, 0x1234,
                        0x1234}),
    [](const ::testing::TestParamInfo<SpriteBlendCase>& info) {
      return std::string(info.param.name);
    });

// The fade: every channel lowered by -FadeLevel / 8 (6-bit green by
// -FadeLevel / 4), stopping at 0; the screen is not read.
struct FadeCase {
  const char* name;
  s32 bpp;
  s32 level;
  u16 texel, want;
};
// Shown by its name when a case fails.
void PrintTo(const FadeCase& c, std::ostream* os) { *os << c.name; }

class RasterFade : public testing::RasterTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(RasterFade, Pixel) {
  const FadeCase& c = GetParam();
  Page page(c.texel);
  TPageSlot[0] = page.texels.data();
  Surface16 s(kBackground, kSentinel);
  Lock(s);
  FadeLevel = c.level;
  DrawPoly p = Sprite(V(0, 0), V(1, 1, 1 << 16, 1 << 16), POLY_ADDITIVE);  // flags not read
  (c.bpp == 16 ? PXL_SpriteFade16 : PXL_SpriteFade15)(&p);
  EXPECT_EQ(s.At(1, 1), c.want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RasterFade,
    ::testing::Values(FadeCase{"None16", 16, 0, 0xFFFF, 0xFFFF},
                      FadeCase{"Half16", 16, -128, 0xFFFF, 0x7BEF},     // 15, 31, 15
                      FadeCase{"GreenOnly16", 16, -4, 0xFFFF, 0xFFDF},  // 31, 62, 31
                      FadeCase{"OneStep16", 16, -8, 0xFFFF, 0xF7BE},    // 30, 61, 30
                      FadeCase{"Black16", 16, -256, 0xFFFF, 0x0000},
                      FadeCase{"StopsAtZero16", 16, -40, 0x2084, 0x0000},  // 4, 4, 4
                      FadeCase{"Half15", 15, -128, 0x7FFF, 0x3DEF},
                      FadeCase{"OneStep15", 15, -8, 0x7FFF, 0x7BDE},
                      // A level outside -256..0 is held at no change and at black.
                      FadeCase{"AboveZero16", 16, 64, 0x8410, 0x8410},
                      FadeCase{"BelowBlack15", 15, -100000, 0x7FFF, 0x0000},
                      FadeCase{"Key16", 16, -64, 0x07C0, kBackground},
                      FadeCase{"Key15", 15, 0, 0x03E0, kBackground}),
    [](const ::testing::TestParamInfo<FadeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvex
