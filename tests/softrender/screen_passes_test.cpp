// The whole-screen passes: split-screen dividers and the empty quarter of
// three views, on screens of the sizes the layouts use.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "display/framework.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "base/settings.h"
#include "softrender/frame.h"
#include "softrender/screen_passes.h"
#include "support/saved_modes.h"

namespace tarvex {
namespace {

// Runs the whole-screen passes on a screen held in a plain vector and compares each pixel with the
// expected pattern. Screen must come before the pass, as it sets the size globals, refills the
// pixels and points SurfacePtr at them. At and GuardIntact then read the same vector, and the
// saved globals are restored after each test.
class ScreenPassesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_.KeepAll(SWIDTH, SHEIGHT, SBPP, TWIDTH, SplitSideBySide, ScreenCentreX, ScreenCentreY, GameViewWidth,
                  GameViewHeight, GameSettings);
  }
  void TearDown() override {
    kept_.Restore();
    // SurfacePtr points into pixels_, which is destroyed with the fixture.
    SurfacePtr = nullptr;
  }
  // A whole screen of 16-bit pixels of value 1 with a guard row after it.
  void Screen(s32 w, s32 h) {
    SWIDTH = w;
    SHEIGHT = h;
    // The pitch equals the width, which is what lets At step rows by SWIDTH.
    TWIDTH = w;
    SBPP = 16;
    ScreenCentreX = w / 2;
    ScreenCentreY = h / 2;
    GameViewWidth = w;
    GameViewHeight = h;
    pixels_.assign(static_cast<std::size_t>(w) * (h + 1), 1);
    SurfacePtr = pixels_.data();
  }
  u16 At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * SWIDTH + x]; }
  bool GuardIntact() const {
    for (int x = 0; x < SWIDTH; ++x) {
      // Row SHEIGHT is the extra row, so a pass writing just past the bottom of the screen changes
      // a 1 here.
      if (At(x, SHEIGHT) != 1) return false;
    }
    return true;
  }

  std::vector<u16> pixels_;

 private:
  testing::SavedModes kept_;
};

TEST_F(ScreenPassesTest, DividersFollowTheLayoutAndTheScreenSize) {
  struct Case {
    const char* name;
    s32 w, h, views, sideBySide;
    std::vector<int> blackColumns, blackRows;
  };
  // Line thickness follows the screen size: four pixels at 640 x 480, columns 318 to 321 around
  // the centre 320, and two at 320 x 240, columns 159 and 160.
  const Case cases[] = {
      {"two side by side, 640 x 480", 640, 480, 2, 1, {318, 319, 320, 321}, {}},
      {"two stacked, 320 x 240", 320, 240, 2, 0, {}, {119, 120}},
      {"two stacked, 640 x 480", 640, 480, 2, 0, {}, {238, 239, 240, 241}},
      {"four views, 320 x 240", 320, 240, 4, 1, {159, 160}, {119, 120}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen(c.w, c.h);
    ViewCount = c.views;
    SplitSideBySide = c.sideBySide;
    PXL_DrawSplitScreenBorders();
    for (int y = 0; y < c.h; ++y) {
      const bool row = std::find(c.blackRows.begin(), c.blackRows.end(), y) != c.blackRows.end();
      for (int x = 0; x < c.w; ++x) {
        const bool col =
            std::find(c.blackColumns.begin(), c.blackColumns.end(), x) != c.blackColumns.end();
        ASSERT_EQ(At(x, y), (row || col) ? 0 : 1) << x << "," << y;
      }
    }
    EXPECT_TRUE(GuardIntact());
  }
}

TEST_F(ScreenPassesTest, ThreeViewsBlackenTheBottomRightQuarter) {
  for (s32 interlace : {0, 1}) {
    SCOPED_TRACE(interlace);
    // A fresh screen each round matters: the first round blackens the full quarter, which would
    // hide the rows the interlaced round must leave alone.
    Screen(640, 480);
    GameSettings.Interlace = interlace;
    PXL_ClearEmptyQuadrant();
    for (int y = 0; y < 480; ++y) {
      for (int x = 0; x < 640; ++x) {
        // With interlacing, rows 240, 242 and so on to 478 turn black, while the odd rows keep
        // their 1.
        const bool quarter = x >= 320 && y >= 240 && (interlace == 0 || (y - 240) % 2 == 0);
        ASSERT_EQ(At(x, y), quarter ? 0 : 1) << x << "," << y;
      }
    }
    EXPECT_TRUE(GuardIntact());
  }
}

}  // namespace
}  // namespace tarvex
