// The racer effects in a race on a generated course: racer 0 running from
// a standstill leaves footprints where it stood on its footstep frames,
// flat on the level floor under it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

#include "race/headless_race_fixture.h"
#include "race/effects/racer_effects.h"

namespace tarvex {
namespace {

using testing::RecordedRace;

class RacerEffectsRaceTest : public testing::HeadlessGameTest {};

TEST_F(RacerEffectsRaceTest, RunningFromAStandstillLeavesFootprintsOnTheFloor) {
  const racerun::PadScript script = testing::LoadScript("accelerate.pads");
  s32 floor = 0;
  auto place = [&] {
    const testing::TrackSpot spot = testing::LevelSpotFacing(0, 2, 60);
    ASSERT_GE(spot.node, 0);
    testing::StandRacer(Players[0], spot.x, spot.z, spot.height, spot.heading);
    floor = spot.height;
  };
  // Time attack, one racer; 40 frames of running after the go.
  const RecordedRace race(testing::RaceOptions(2, 2, 1, 1), script, testing::GoFrame + 40, place);
  ASSERT_EQ(race.frames.size(), static_cast<std::size_t>(testing::GoFrame + 40));

  // Where racer 0 stood at the end of each frame (whole units).
  std::set<std::pair<s32, s32>> stood;
  for (const testing::FrameRecord& f : race.frames) stood.insert({f.racers[0].x >> 12, f.racers[0].z >> 12});

  s32 marks = 0;
  for (s32 k = 0; k < GroundMarksPerRacer; ++k) {
    const GroundMarkHead& head = GroundMarkHeads[0][k];
    if (head.inUse == 0) continue;
    ++marks;
    EXPECT_EQ(head.inUse, 100);
    EXPECT_TRUE(stood.count({head.x, head.z}) == 1) << "footprint " << k << " at " << head.x << ", " << head.z;
    EXPECT_NEAR(head.y, floor, 1) << k;
    for (const TrackVertex& corner : GroundMarkQuads[0][k]) {
      EXPECT_NEAR(corner.y, floor, 1) << k;
      EXPECT_LE(std::abs(corner.x - head.x), 40) << k;
      EXPECT_LE(std::abs(corner.z - head.z), 40) << k;
    }
  }
  EXPECT_GE(marks, 2) << "racer 0 ran 40 frames";
  EXPECT_EQ(Players[0].markRing, marks % GroundMarksPerRacer);
  // No other racer, no other footprints.
  for (s32 i = 1; i < 5; ++i) {
    for (const GroundMarkHead& head : GroundMarkHeads[i]) EXPECT_EQ(head.inUse, 0) << i;
  }
}

}  // namespace
}  // namespace tarvex
