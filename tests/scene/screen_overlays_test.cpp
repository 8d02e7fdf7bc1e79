// The iris wipe's two rings on the screen: the shape of the opening for a
// fade level and its turn, one whole turn clockwise every 128 frames.
#include "scene/screen_overlays.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/tables.h"
#include "display/screen_fade.h"
#include "race/cameras/cameras.h"
#include "support/saved_globals.h"
#include "shell/loops.h"

namespace tarvex {
namespace {

// A 640 x 480 view centred at (320, 240): both scales 512.
class IrisRingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitSinTables();
    kept_.KeepAll(FadeLevel, FrameCount, ViewCentreX, ViewCentreY, ViewScaleX, ViewScaleY);
    ViewCentreX = 320;
    ViewCentreY = 240;
    ViewScaleX = 512;
    ViewScaleY = 512;
  }
  static IrisRings At(s32 level, s32 frame) {
    FadeLevel = level;
    FrameCount = frame;
    return IrisRingsOnScreen();
  }
  testing::SavedGlobals kept_;
};

bool SameRings(const IrisRings& a, const IrisRings& b) {
  for (int k = 0; k < 32; ++k) {
    if (a.inner[k].x != b.inner[k].x || a.inner[k].y != b.inner[k].y) return false;
    if (a.outer[k].x != b.outer[k].x || a.outer[k].y != b.outer[k].y) return false;
  }
  return true;
}

TEST_F(IrisRingsTest, TheRingsTurnClockwiseOnceEvery128Frames) {
  // At level -128 the inner ring is scaled by 256 - 128 x 300 / 256 = 106
  // of 256: its first point, (0, 400), lies ((106 x 400 >> 5) x 16384 >> 6)
  // x 512 >> 20 = 1325 / 8 = 165.6 pixels from the centre at scales of 512. The outer ring's first
  // point, (0, 500), lies 500 x 4 = 2000 pixels out. Straight up turned by
  // the angle 4095 - 32f of 4096: clockwise on the screen by (32f + 1) / 4096
  // of a turn at frame f.
  const double inner = (106 * 400 >> 5) / 8.0, outer = 2000;
  const double pi = std::acos(-1.0);
  for (s32 frame : {0, 16, 32, 64, 96, 112}) {
    const IrisRings r = At(-128, frame);
    const double turn = 2 * pi * (32 * frame + 1) / 4096;
    EXPECT_NEAR(r.inner[0].x, 320 + inner * std::sin(turn), 1.5) << "frame " << frame;
    EXPECT_NEAR(r.inner[0].y, 240 - inner * std::cos(turn), 1.5) << "frame " << frame;
    EXPECT_NEAR(r.outer[0].x, 320 + outer * std::sin(turn), 1.5) << "frame " << frame;
    EXPECT_NEAR(r.outer[0].y, 240 - outer * std::cos(turn), 1.5) << "frame " << frame;
  }
  // The turn repeats exactly every 128 frames, whatever the frame count.
  for (s32 frame : {5, 40, 77, 127}) {
    const IrisRings first = At(-128, frame);
    for (s32 later : {frame + 128, frame + 256, frame + 128 * 1000}) {
      EXPECT_TRUE(SameRings(first, At(-128, later))) << frame << " and " << later;
    }
    EXPECT_FALSE(SameRings(first, At(-128, frame + 64))) << frame;
  }
}

}  // namespace
}  // namespace tarvex
