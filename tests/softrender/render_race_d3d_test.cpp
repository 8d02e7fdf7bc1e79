// The Direct3D race frame's order: a cleared frame, then for each view its
// sky, its playfield unless on the emerald course, the HUD in a live race,
// the scene's passes in the software order and the emblem in the first view
// of a replay, then the overlay. The passes not built yet leave their trace
// entries, which give the order (the 2D rectangles, the sprites and the
// split-screen borders are built and have tests of their own).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "display/framework.h"
#include "net/network.h"
#include "race/race_state.h"
#include "shell/loops.h"
#include "shell/unbuilt.h"
#include "softrender/presentation.h"

namespace tarvex {
namespace {

class RenderRaceD3DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = {RenderMode, ViewCount, PlayState,  Course,  SubMode, EndSequenceFrames, SkipRender,
              FadeLevel,  static_cast<s32>(NetGame), NetRace, RacerCount, AnimFrame, GameMode, Paused};
    saved_device_ = d3dappi.lpD3DDevice;
    d3dappi.lpD3DDevice = nullptr;
    RenderMode = RENDER_D3D;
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
  }

  // The trace entries that name one of `names`, in order.
  std::vector<std::string> Only(const std::vector<std::string>& names) const {
    std::vector<std::string> out;
    for (const std::string& e : trace_) {
      const std::string name = e.substr(0, e.find('('));
      if (std::find(names.begin(), names.end(), name) == names.end()) continue;
      out.push_back(e);
    }
    return out;
  }

  std::vector<std::string> trace_;

 private:
  std::vector<s32> saved_;
  IDirect3DDevice2* saved_device_ = nullptr;
};

TEST_F(RenderRaceD3DTest, EachViewDrawsItsSkyPlayfieldAndSceneInTheSoftwareOrder) {
  ViewCount = 2;
  Course = 1;
  PlayState = 0;  // a live race: each view's HUD
  Paused = 1;     // and the pause menu over the game view
  RacerCount = 5;
  RenderRace();
  const std::vector<std::string> scene = {
      "D3D_DrawParallax",    "D3D_DrawParallaxReflection", "D3D_DrawPlayfield",
      "D3D_DrawWorldObjects", "D3D_DrawCourseQuads",       "D3D_DrawGroundQuads", "D3D_DrawWeather",
      "D3D_DrawDecalQuads",  "D3D_DrawAmbientParticles",   "D3D_DrawEmblem"};
  const std::vector<std::string> want = {
      "D3D_DrawParallax",    "D3D_DrawParallaxReflection", "D3D_DrawPlayfield",
      "D3D_DrawWorldObjects", "D3D_DrawCourseQuads",       "D3D_DrawGroundQuads", "D3D_DrawWeather(0)",
      "D3D_DrawDecalQuads",  "D3D_DrawAmbientParticles",
      "D3D_DrawParallax",    "D3D_DrawParallaxReflection", "D3D_DrawPlayfield",
      "D3D_DrawWorldObjects", "D3D_DrawCourseQuads",       "D3D_DrawGroundQuads", "D3D_DrawWeather(1)",
      "D3D_DrawDecalQuads",  "D3D_DrawAmbientParticles"};
  EXPECT_EQ(Only(scene), want);
}

TEST_F(RenderRaceD3DTest, TheEmeraldCourseHasNoPlayfieldAndAReplayTurnsTheEmblemInTheFirstView) {
  ViewCount = 1;
  Course = 5;
  PlayState = 2;  // a replay: no HUD, the emblem
  RacerCount = 1;
  AnimFrame = 65;
  RenderRace();
  EXPECT_EQ(Only({"D3D_DrawParallax", "D3D_DrawParallaxReflection", "D3D_DrawPlayfield", "D3D_DrawGroundQuads",
                  "D3D_DrawWeather", "D3D_DrawEmblem"}),
            (std::vector<std::string>{"D3D_DrawParallax", "D3D_DrawEmblem(-1500,1125,3072,64,2080,1040,0,-2816)"}));
}

}  // namespace
}  // namespace tarvex
