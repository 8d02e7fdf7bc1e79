// The island's turning objects in a scripted race on the generated course,
// through the game's own race set-up and race frame: from the level start
// on, objects 600 and 499 turn one step of 819 a frame through their five
// angles, frame after frame, the countdown and the race alike.
#include <gtest/gtest.h>

#include <vector>

#include "assets/track.h"
#include "race/headless_race_fixture.h"
#include "race/courses/island_scenery.h"
#include "shell/loop_steps.h"

namespace tarvex {
namespace {

using testing::RecordedRace;

std::vector<s16>* Angles = nullptr;  // of 600 then 499, after each motion step

void RecordingAnimateCourseObjects() {
  GameRaceFrameSteps.AnimateCourseObjects();
  if (Angles == nullptr) return;
  for (s32 id : IslandSpinners) Angles->push_back(VisObj[id].rotY);
}

class IslandSceneryRaceTest : public testing::HeadlessGameTest {};

TEST_F(IslandSceneryRaceTest, TheTurningObjectsStepThroughTheirFiveAnglesEveryFrame) {
  std::vector<s16> angles;
  Angles = &angles;
  RaceSteps.AnimateCourseObjects = RecordingAnimateCourseObjects;
  const racerun::PadScript script = testing::LoadScript("accelerate.pads");
  const RecordedRace race(testing::RaceOptions(1, 0, 5, 1), script, 120);
  RaceSteps.AnimateCourseObjects = GameRaceFrameSteps.AnimateCourseObjects;
  Angles = nullptr;
  ASSERT_EQ(race.frames.size(), 120u) << race.reason;
  ASSERT_GE(VisObjCount, 608);
  ASSERT_GE(angles.size(), 2u * 120);
  const s16 cycle[5] = {819, 1638, 2457, 3276, 0};
  for (std::size_t n = 0; n < angles.size() / 2; ++n) {
    EXPECT_EQ(angles[2 * n], cycle[n % 5]) << "frame " << n;
    EXPECT_EQ(angles[2 * n + 1], cycle[n % 5]) << "frame " << n;
  }
}

}  // namespace
}  // namespace tarvex
