// The raster fixture's small surface and saved globals, plus what the scene
// renderer's emitters read and write: a pool of its own, empty bucket heads,
// a current view with its scales, the draw distance and the fade.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "assets/level_state.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "raster/raster_fixture.h"
#include "shell/loops.h"
#include "base/tables.h"
#include "softrender/draw_list.h"
#include "shell/race_drawing.h"
#include "support/saved_globals.h"

namespace tarvex::testing {

class SoftRenderTest : public RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    InitSinTables();  // the iris turns by the sine table
    softKept_.KeepAll(DrawList, DrawPolyMax, DrawPolyCount, DrawDistance, ViewCentreX, ViewCentreY, ViewScaleX,
                      ViewScaleY, MirrorMode, FadeState, FadeStep, FrameCount, GameViewLeft, GameViewTop,
                      GameViewWidth, GameViewHeight, DepthBand, DrawBucketBase, DepthBandScale);
    std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
    DrawBuckets = DrawBucketBase;
    UsePool(DrawPolyMax);
    SetDrawDistance(1023);
    MirrorMode = 0;
    FrameCount = 0;
    UseView(0, 0, kWidth, kHeight);
  }
  void TearDown() override {
    softKept_.Restore();
    RasterTest::TearDown();
  }

  // A pool of exactly `records` records of its own allocation, so that a
  // record written past its end is caught by the address sanitizer.
  void UsePool(s32 records) {
    pool_.assign(static_cast<std::size_t>(records), DrawPoly{});
    pool_.shrink_to_fit();
    DrawList = pool_.data();
    DrawPolyMax = records;
    DrawPolyCount = 0;
  }

  // The current view: its clip rectangle and the scales and centre of a view
  // of that size.
  static void UseView(s32 left, s32 top, s32 width, s32 height) {
    SetView(left, top, left + width - 1, top + height - 1);
    ViewScaleX = width * 256 / 320;
    ViewScaleY = height * 256 / 240;
    ViewCentreX = left + width / 2;
    ViewCentreY = top + height / 2;
  }

  // The buckets (of the current view) holding a record, each with its chain
  // length.
  static std::vector<std::pair<int, int>> FilledBuckets() {
    std::vector<std::pair<int, int>> filled;
    for (int b = 0; b < DrawBucketsPerView; ++b) {
      int n = 0;
      for (DrawPoly* p = DrawBuckets[b]; p != nullptr; p = p->next) ++n;
      if (n > 0) filled.emplace_back(b, n);
    }
    return filled;
  }

  bool InPool(const DrawPoly* p) const {
    return p >= pool_.data() && p < pool_.data() + pool_.size();
  }

 private:
  std::vector<DrawPoly> pool_;
  testing::SavedGlobals softKept_;
};

}  // namespace tarvex::testing
