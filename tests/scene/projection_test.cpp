// The off-view tests both renderers' emitters share: a sprite is dropped
// only when its rectangle lies wholly beyond one side of the view's clip
// rectangle (all four bounds inclusive), a polygon only when all its
// corners lie beyond the same side.
#include "scene/projection.h"

#include <gtest/gtest.h>

#include "display/view_clip.h"
#include "support/saved_globals.h"

namespace tarvex {
namespace {

// A view whose clip rectangle is columns 10-109 and rows 20-99.
class SceneOffViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_.KeepAll(ViewClipLeft, ViewClipRight, ViewClipTop, ViewClipBottom);
    ViewClipLeft = 10;
    ViewClipRight = 109;
    ViewClipTop = 20;
    ViewClipBottom = 99;
  }
  testing::SavedGlobals kept_;
};

TEST_F(SceneOffViewTest, ASpriteTouchingAnEdgeStaysAndOnePixelBeyondGoes) {
  struct Case {
    const char* name;
    s32 left, top, right, bottom;
    bool off;
  };
  const Case cases[] = {
      {"inside", 40, 40, 60, 60, false},
      {"covers the whole view", -500, -500, 900, 900, false},
      {"left edge on the last column", 109, 40, 150, 60, false},
      {"left edge past the last column", 110, 40, 150, 60, true},
      {"right edge on the first column", -30, 40, 10, 60, false},
      {"right edge before the first column", -30, 40, 9, 60, true},
      {"top edge on the last row", 40, 99, 60, 130, false},
      {"top edge past the last row", 40, 100, 60, 130, true},
      {"bottom edge on the first row", 40, -5, 60, 20, false},
      {"bottom edge above the first row", 40, -5, 60, 19, true},
      // One pixel wide and high, on each corner of the view.
      {"top-left pixel", 10, 20, 10, 20, false},
      {"bottom-right pixel", 109, 99, 109, 99, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SpriteOffView(c.left, c.top, c.right, c.bottom), c.off) << c.name;
  }
}

TEST_F(SceneOffViewTest, APolygonGoesOnlyWhenAllItsCornersLieBeyondOneSide) {
  struct Case {
    const char* name;
    s32 x[4], y[4];
    int corners;
    bool off;
  };
  const Case cases[] = {
      {"inside", {40, 60, 60, 40}, {40, 40, 60, 60}, 4, false},
      {"all on the first column", {10, 10, 10, 10}, {30, 40, 50, 60}, 4, false},
      {"all left of the first column", {9, 0, -5, 9}, {30, 40, 50, 60}, 4, true},
      {"three left, one on the first column", {9, 0, -5, 10}, {30, 40, 50, 60}, 4, false},
      {"all on the last column", {109, 109, 109, 109}, {30, 40, 50, 60}, 4, false},
      {"all right of the last column", {110, 200, 110, 300}, {30, 40, 50, 60}, 4, true},
      {"all on the first row", {30, 40, 50, 60}, {20, 20, 20, 20}, 4, false},
      {"all above the first row", {30, 40, 50, 60}, {19, 0, -9, 19}, 4, true},
      {"all on the last row", {30, 40, 50, 60}, {99, 99, 99, 99}, 4, false},
      {"all below the last row", {30, 40, 50, 60}, {100, 150, 100, 100}, 4, true},
      // Beyond the view, but not all beyond the same side: the rasteriser
      // clips it.
      {"left and above, but not one side", {0, 0, 50, 0}, {50, 0, 0, 0}, 4, false},
      // A triangle reads three corners: the fourth lies inside but is not
      // one of its corners.
      {"triangle left of the view", {0, 5, 9, 50}, {30, 40, 50, 50}, 3, true},
      {"quad whose fourth corner is inside", {0, 5, 9, 50}, {30, 40, 50, 50}, 4, false},
  };
  for (const Case& c : cases) {
    DrawPoly poly = {};
    for (int k = 0; k < 4; ++k) {
      poly.corner[k].x = c.x[k];
      poly.corner[k].y = c.y[k];
    }
    EXPECT_EQ(PolygonOffView(poly, c.corners), c.off) << c.name;
  }
}

}  // namespace
}  // namespace tarvex
