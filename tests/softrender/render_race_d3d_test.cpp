// The Direct3D race frame: every pass of every view is built (a placeholder
// would leave its entry in the trace), and the emerald course's frame leaves
// the sea's ripple standing. Each pass has tests of its own, in tests/d3d.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "assets/texture_pages.h"
#include "d3d/backdrops.h"
#include "display/framework.h"
#include "net/network.h"
#include "race/race_state.h"
#include "shell/loops.h"
#include "base/unbuilt.h"
#include "shell/race_drawing.h"

namespace tarvex {
namespace {

class RenderRaceD3DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = {RenderMode, ViewCount, PlayState,  Course,  SubMode, EndSequenceFrames, SkipRender,
              FadeLevel,  static_cast<s32>(NetGame), NetRace, RacerCount, AnimFrame, GameMode, Paused, Weather,
              PCVRAM};
    std::copy(std::begin(RipplePhases), std::end(RipplePhases), saved_ripple_);
    saved_device_ = d3dappi.lpD3DDevice;
    d3dappi.lpD3DDevice = nullptr;
    RenderMode = RENDER_D3D;
    PCVRAM = 8;  // a card that holds the sky's four pages, whatever a test before left
    NetGame = 0;
    NetRace = 0;
    SubMode = 0;
    GameMode = 0;
    Paused = 0;
    EndSequenceFrames = 0;
    SkipRender = 0;
    FadeLevel = 0;
    unbuilt::Reset();
    unbuilt::SetTrace(&trace_);
  }
  void TearDown() override {
    unbuilt::SetTrace(nullptr);
    unbuilt::Reset();
    d3dappi.lpD3DDevice = saved_device_;
    RenderMode = saved_[0];
    ViewCount = saved_[1];
    PlayState = saved_[2];
    Course = saved_[3];
    SubMode = saved_[4];
    EndSequenceFrames = saved_[5];
    SkipRender = saved_[6];
    FadeLevel = saved_[7];
    NetGame = static_cast<decltype(NetGame)>(saved_[8]);
    NetRace = saved_[9];
    RacerCount = saved_[10];
    AnimFrame = saved_[11];
    GameMode = saved_[12];
    Paused = saved_[13];
    Weather = saved_[14];
    PCVRAM = saved_[15];
    std::copy(std::begin(saved_ripple_), std::end(saved_ripple_), RipplePhases);
  }

  std::vector<std::string> trace_;

 private:
  std::vector<s32> saved_;
  IDirect3DDevice2* saved_device_ = nullptr;
  s32 saved_ripple_[RipplePhaseCount] = {};
};

TEST_F(RenderRaceD3DTest, EveryPassOfEachViewIsBuilt) {
  ViewCount = 2;
  Course = 1;
  PlayState = 0;  // a live race: each view's HUD
  Paused = 1;     // and the pause menu over the game view
  RacerCount = 5;
  RenderRace();
  // No pass of the frame stands in as a placeholder any more.
  EXPECT_EQ(trace_, std::vector<std::string>{});
}

TEST_F(RenderRaceD3DTest, TheEmeraldCourseHasNoReflectionPlayfieldOrWeather) {
  ViewCount = 1;
  Course = 5;
  PlayState = 2;  // a replay: no HUD
  RacerCount = 1;
  AnimFrame = 65;
  RenderRace();
  EXPECT_EQ(trace_, std::vector<std::string>{});
  // Nor a sea: the ripple, which each reflection moves, stands still there
  // and moves once a view elsewhere.
  Weather = 0;
  const std::vector<s32> before(std::begin(RipplePhases), std::end(RipplePhases));
  RenderRace();
  EXPECT_EQ(std::vector<s32>(std::begin(RipplePhases), std::end(RipplePhases)), before);
  Course = 1;
  RenderRace();
  EXPECT_NE(std::vector<s32>(std::begin(RipplePhases), std::end(RipplePhases)), before);
}

}  // namespace
}  // namespace tarvex
