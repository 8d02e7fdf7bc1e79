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

namespace tarvex::testing {

class SoftRenderTest : public RasterTest {
 protected:
  void SetUp() override {
    RasterTest::SetUp();
    InitSinTables();  // the iris turns by the sine table
    saved_list_ = DrawList;
    saved_counts_ = {DrawPolyMax, DrawPolyCount, DrawDistance, ViewCentreX, ViewCentreY,
                     ViewScaleX,  ViewScaleY,    MirrorMode,   FadeState,   FadeStep,
                     FrameCount,  GameViewLeft,  GameViewTop,  GameViewWidth, GameViewHeight};
    saved_bands_ = std::to_array(DepthBand);
    saved_heads_ = std::to_array(DrawBucketBase);
    saved_band_scales_ = std::to_array(DepthBandScale);
    std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
    DrawBuckets = DrawBucketBase;
    UsePool(DrawPolyMax);
    SetDrawDistance(1023);
    MirrorMode = 0;
    FrameCount = 0;
    UseView(0, 0, kWidth, kHeight);
  }
  void TearDown() override {
    DrawList = saved_list_;
    DrawPolyMax = saved_counts_[0];
    DrawPolyCount = saved_counts_[1];
    DrawDistance = saved_counts_[2];
    ViewCentreX = saved_counts_[3];
    ViewCentreY = saved_counts_[4];
    ViewScaleX = saved_counts_[5];
    ViewScaleY = saved_counts_[6];
    MirrorMode = saved_counts_[7];
    FadeState = saved_counts_[8];
    FadeStep = saved_counts_[9];
    FrameCount = saved_counts_[10];
    GameViewLeft = saved_counts_[11];
    GameViewTop = saved_counts_[12];
    GameViewWidth = saved_counts_[13];
    GameViewHeight = saved_counts_[14];
    std::copy(saved_bands_.begin(), saved_bands_.end(), DepthBand);
    std::copy(saved_band_scales_.begin(), saved_band_scales_.end(), DepthBandScale);
    std::copy(saved_heads_.begin(), saved_heads_.end(), DrawBucketBase);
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
  DrawPoly* saved_list_ = nullptr;
  std::array<s32, 15> saved_counts_{};
  std::array<s32, DepthBandCount> saved_bands_{};
  std::array<float, DepthBandCount> saved_band_scales_{};
  std::array<DrawPoly*, DrawBucketCount> saved_heads_{};
};

}  // namespace tarvex::testing
