// The fade: its steps and ends, the iris that shows it at 16 bits per pixel
// (darker step by step to black and back) and the faded 8-bit palette.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "raster/palette.h"
#include "softrender/screen_fade.h"
#include "softrender/softrender_fixture.h"

namespace tarvex {
namespace {

using testing::kHeight;
using testing::kSentinel;
using testing::kWidth;
using testing::SoftRenderTest;
using testing::Surface16;

class ScreenFadeTest : public SoftRenderTest {
 protected:
  // Black pixels of the view after the iris over a white frame; any other
  // pixel must still be white.
  int IrisBlackPixels(Surface16& s) {
    s.Fill(0xFFFF);
    if (FadeLevel < 0) PXL_DrawIrisWipe();
    int black = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const u16 p = s.At(x, y);
        EXPECT_TRUE(p == 0 || p == 0xFFFF) << x << "," << y;
        black += p == 0 ? 1 : 0;
      }
    }
    EXPECT_TRUE(s.SentinelsIntact());
    return black;
  }
};

TEST_F(ScreenFadeTest, StepMovesTheLevelAndEndsOneStepAfterReachingABound) {
  struct Case {
    s32 state, level, step;
    s32 wantState, wantLevel;
  };
  const Case cases[] = {
      {2, 0, 16, 2, -16},       {2, -240, 16, 2, -256}, {2, -256, 16, 0, -256},
      {2, -250, 12, 0, -256},   {1, -256, 16, 1, -240}, {1, -16, 16, 1, 0},
      {1, 0, 16, 0, 0},         {1, -10, 16, 0, 0},
  };
  SetDepth(16);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.state << " " << c.level << " " << c.step);
    FadeState = c.state;
    FadeLevel = c.level;
    FadeStep = c.step;
    StepScreenFade();
    EXPECT_EQ(FadeState, c.wantState);
    EXPECT_EQ(FadeLevel, c.wantLevel);
  }
}

TEST_F(ScreenFadeTest, At16BitsTheIrisDarkensStepByStepToBlackAndBack) {
  Surface16 s(0xFFFF, kSentinel);
  Lock(s);
  FrameCount = 37;
  const int all = kWidth * kHeight;

  FadeState = 2;
  FadeStep = 16;
  FadeLevel = 0;
  int steps = 0, last = 0;
  std::vector<int> out;
  while (FadeState != 0) {
    StepScreenFade();
    ++steps;
    const int black = IrisBlackPixels(s);
    EXPECT_GE(black, last) << "step " << steps;
    last = black;
    out.push_back(black);
    // The ring is closed from the 14th step (level -224) on.
    if (steps >= 14) {
      EXPECT_EQ(black, all) << "step " << steps;
    }
  }
  EXPECT_EQ(steps, 17);
  EXPECT_EQ(FadeLevel, -256);
  // Not all at once: some steps in between show part of the picture.
  EXPECT_LT(out[5], all);
  EXPECT_GT(out[11], out[5]);
  EXPECT_LT(out[11], all);

  FadeState = 1;
  while (FadeState != 0) {
    StepScreenFade();
    const int black = IrisBlackPixels(s);
    EXPECT_LE(black, last) << "level " << FadeLevel;
    last = black;
  }
  EXPECT_EQ(FadeLevel, 0);
  EXPECT_EQ(last, 0);
}

TEST_F(ScreenFadeTest, IrisStaysInsideTheViewAndDrawsNothingAt8Bits) {
  Surface16 s(0xFFFF, kSentinel);
  Lock(s);
  UseView(4, 2, 24, 12);
  FadeLevel = -256;
  s.Fill(0xFFFF);
  PXL_DrawIrisWipe();
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool inside = x >= 4 && x <= 27 && y >= 2 && y <= 13;
      EXPECT_EQ(s.At(x, y), inside ? 0 : 0xFFFF) << x << "," << y;
    }
  }
  EXPECT_TRUE(s.SentinelsIntact());

  SBPP = 8;
  s.Fill(0xFFFF);
  PXL_DrawIrisWipe();
  EXPECT_EQ(s.Mask(), std::vector<std::string>{});
}

// The inner ring is stretched by 320 / 240 across, so that the opening is
// round on a 4:3 screen: at level -209 (scale 12) and equal scales of 256
// it reaches from column 3 to 28 on the centre row (the points (-399, 0)
// and (399, 0) of the ring at 12 x 399 / 32 x 4 / 3 = -200 and 198), where
// without the stretch it would end at columns 6 and 25.
TEST_F(ScreenFadeTest, TheOpeningIsStretchedAcrossByFourThirds) {
  Surface16 s(0xFFFF, kSentinel);
  Lock(s);
  UseView(0, 0, kWidth, kHeight);
  ViewScaleX = ViewScaleY = 256;
  FrameCount = 0;
  const s32 level = FadeLevel;
  FadeLevel = -209;
  s.Fill(0xFFFF);
  PXL_DrawIrisWipe();
  const int row = kHeight / 2;
  for (int x = 0; x < kWidth; ++x) {
    if (x >= 4 && x <= 27) {
      EXPECT_EQ(s.At(x, row), 0xFFFF) << x;
    } else if (x <= 1 || x >= 30) {
      EXPECT_EQ(s.At(x, row), 0) << x;
    }
  }
  EXPECT_TRUE(s.SentinelsIntact());
  FadeLevel = level;
}

TEST_F(ScreenFadeTest, At8BitsTheFadeSubtractsFromTheBasePalette) {
  const auto savedPal = std::to_array(pal);
  const auto savedBase = std::to_array(BasePalette);
  IDirectDrawPalette* const savedPalette = TarvexPalette;
  TarvexPalette = nullptr;
  SBPP = 8;
  pal[0] = PALETTEENTRY{9, 9, 9, 0};
  BasePalette[0] = PALETTEENTRY{200, 100, 50, 0};
  BasePalette[77] = PALETTEENTRY{200, 100, 50, 0};
  BasePalette[255] = PALETTEENTRY{255, 255, 255, 0};
  FadeLevel = -112;
  FadeState = 2;
  FadeStep = 16;
  StepScreenFade();  // level -128
  EXPECT_EQ(FadeLevel, -128);
  EXPECT_EQ(pal[77].peRed, 72);
  EXPECT_EQ(pal[77].peGreen, 0);
  EXPECT_EQ(pal[77].peBlue, 0);
  EXPECT_EQ(pal[255].peRed, 127);
  EXPECT_EQ(pal[0].peRed, 9);  // entry 0 is never faded
  std::copy(savedPal.begin(), savedPal.end(), pal);
  std::copy(savedBase.begin(), savedBase.end(), BasePalette);
  TarvexPalette = savedPalette;
}

}  // namespace
}  // namespace tarvex
