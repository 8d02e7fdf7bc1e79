// The course scenery in races on the generated courses, through the game's
// own race set-up and race frame (a single race, clear weather): racer 0,
// driving straight at the ring-dash pad with rings in hand, dashes for as
// many frames as it spent rings; driving at an item box, it is given an item
// by the race rules the frame after the hit and the box spins fast and
// sparkles; driving at a token, it takes it. The same race run twice gives
// the same race-state hash on every frame, the scenery's state included.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "assets/track.h"
#include "race/courses/course_scenery.h"
#include "race/headless_race_fixture.h"
#include "race/race_state.h"
#include "support/log_lines.h"

namespace tarvex {
namespace {

using testing::RecordedRace;

constexpr s64 kCourseSceneryRaceRaceFrames = 260;

// The racing line's direction at the node nearest (x, z), as a unit vector.
void TrackDirectionAt(s32 x, s32 z, double& dx, double& dz) {
  s32 best = 0;
  s64 bestD = -1;
  for (s32 i = 0; i < PathCount[3]; ++i) {
    const s64 ex = PathList[3][i].x - x, ez = PathList[3][i].z - z;
    if (bestD < 0 || ex * ex + ez * ez < bestD) {
      best = i;
      bestD = ex * ex + ez * ez;
    }
  }
  const TrackPathPoint& a = PathList[3][(best + PathCount[3] - 1) % PathCount[3]];
  const TrackPathPoint& b = PathList[3][(best + 1) % PathCount[3]];
  const double l = std::hypot(b.x - a.x, b.z - a.z);
  dx = (b.x - a.x) / l;
  dz = (b.z - a.z) / l;
}

// Stands racer 0 `back` units behind object `id` along the track, on the
// floor `lift` units below the object's pivot, facing the object.
void StandBehind(s32 id, s32 back, s32 lift, s16 rings) {
  ASSERT_LT(id, VisObjCount);
  const TrackObject& o = VisObj[id];
  double dx = 0, dz = 0;
  TrackDirectionAt(o.pivotX, o.pivotZ, dx, dz);
  const s32 x = static_cast<s32>(std::lround(o.pivotX - dx * back));
  const s32 z = static_cast<s32>(std::lround(o.pivotZ - dz * back));
  testing::StandRacer(Players[0], x, z, o.pivotY - lift, testing::HeadingOf(o.pivotX - x, o.pivotZ - z));
  Players[0].rings = rings;
}

// Every ring of the course away for the whole race, so the rings racer 0
// spends are the ones it was given.
void KeepRingsAway() {
  for (s32 k = 0; k < TrackPointCount; ++k) TrackPoints[k].respawnTimer = 1 << 20;
}

class CourseSceneryRaceTest : public testing::HeadlessGameTest {};

TEST_F(CourseSceneryRaceTest, TheRingDashSpendsTheRingsAlongTheRouteOnEveryCourse) {
  const racerun::PadScript script = testing::LoadScript("accelerate.pads");
  for (s32 course = 1; course <= 5; ++course) {
    SCOPED_TRACE("course " + std::to_string(course));
    const s32 pad = CourseRolesOf(course).pad;
    const RecordedRace race(testing::RaceOptions(course, 0, 1, 1), script, kCourseSceneryRaceRaceFrames,
                            [&] {
                              StandBehind(pad, 700, 4, 7);
                              KeepRingsAway();
                            });
    // The first frame of the dash.
    s64 start = -1;
    for (s64 f = 0; f < static_cast<s64>(race.frames.size()) && start < 0; ++f) {
      if (race.Racer0(f).trailActive != 0) start = f;
    }
    ASSERT_GE(start, testing::GoFrame) << "racer 0 never dashed";
    const Racer& first = race.Racer0(start);
    EXPECT_EQ(first.dashLength, 21);
    EXPECT_EQ(first.rings, 0);
    EXPECT_EQ(first.trailActive, 6);
    EXPECT_EQ(first.jumpButton, -1);
    // Seven frames in all, the last of which ends it at 32 units a frame.
    for (s64 f = start; f < start + 6; ++f) EXPECT_NE(race.Racer0(f).trailActive, 0) << "frame " << f;
    const Racer& last = race.Racer0(start + 6);
    EXPECT_EQ(last.trailActive, 0);
    EXPECT_EQ(last.velX, SinTable[last.heading & 4095] * 8);
    EXPECT_EQ(last.velZ, SinTable[(last.heading & 4095) + 1024] * 8);
    EXPECT_EQ(last.trailLength, 7);
    // No second dash without rings.
    for (s64 f = start + 6; f < static_cast<s64>(race.frames.size()); ++f) {
      EXPECT_EQ(race.Racer0(f).trailActive, 0) << "frame " << f;
    }
  }
}

TEST_F(CourseSceneryRaceTest, AnItemBoxHitGivesAnItemAndSparkles) {
  const racerun::PadScript script = testing::LoadScript("accelerate.pads");
  // City box 3 (707) stands on the centre line.
  std::vector<s32> boxRate;
  std::vector<s32> wordCursor;
  const RecordedRace race(
      testing::RaceOptions(2, 0, 1, 1), script, kCourseSceneryRaceRaceFrames, [] { StandBehind(707, 700, 70, 0); },
      [&](const testing::FrameRecord&) {
        boxRate.push_back(ObjectPhases.boxRate[2]);
        wordCursor.push_back(RandomWordPtr);
      });
  const std::size_t pre = race.preRoll.size();
  s64 hit = -1;
  for (s64 f = 0; f < static_cast<s64>(race.frames.size()) && hit < 0; ++f) {
    if (race.Racer0(f).itemTimer == 90) hit = f;
  }
  ASSERT_GE(hit, testing::GoFrame) << "racer 0 never hit the box";
  // The state after frame f is what the next frame starts from.
  auto rateAfter = [&](s64 f) { return boxRate[pre + static_cast<std::size_t>(f) + 1]; };
  // The hit spins the box at 256, and the same frame's sparkle slows it by
  // 2, three random words a sparkle.
  EXPECT_EQ(rateAfter(hit - 1), 64);
  EXPECT_EQ(rateAfter(hit), 254);
  EXPECT_EQ(race.Racer0(hit - 1).itemKind, 0);
  // The race rules draw the item on the next frame.
  EXPECT_GE(race.Racer0(hit + 1).itemKind, 1);
  EXPECT_LE(race.Racer0(hit + 1).itemKind, 6);
  EXPECT_EQ(race.Racer0(hit + 1).itemTimer, 89);
  EXPECT_EQ(rateAfter(hit + 1), 252);
  EXPECT_EQ(rateAfter(hit + 10), 234);
  EXPECT_EQ(VisObj[707].radius >= 0, true) << "the box stays";
}

TEST_F(CourseSceneryRaceTest, ATokenIsTakenAndHidden) {
  const racerun::PadScript script = testing::LoadScript("accelerate.pads");
  std::vector<s32> tokens;
  std::vector<s16> radius;
  const RecordedRace race(
      testing::RaceOptions(1, 0, 1, 1), script, kCourseSceneryRaceRaceFrames, [] { StandBehind(606, 700, 60, 0); },
      [&](const testing::FrameRecord&) {
        tokens.push_back(TokenCount);
        radius.push_back(VisObj[606].radius);
      });
  ASSERT_FALSE(tokens.empty());
  EXPECT_EQ(tokens.front(), 0);
  EXPECT_GE(radius.front(), 0);
  EXPECT_EQ(tokens.back(), 1);
  EXPECT_EQ(radius.back(), -1);
}

TEST_F(CourseSceneryRaceTest, TheSameRaceGivesTheSameHashesWithTheSceneryInThem) {
  const racerun::PadScript script = testing::LoadScript("drive.pads");
  for (s32 course = 1; course <= 5; ++course) {
    SCOPED_TRACE("course " + std::to_string(course));
    const s32 pad = CourseRolesOf(course).pad;
    auto place = [&] { StandBehind(pad, 700, 4, 30); };
    const RecordedRace a(testing::RaceOptions(course, 0, 5, 1), script, 300, place);
    const RecordedRace b(testing::RaceOptions(course, 0, 5, 1), script, 300, place);
    EXPECT_EQ(a.Hashes(), b.Hashes());
    bool dashed = false;
    for (const testing::FrameRecord& f : a.frames) dashed = dashed || f.racers[0].trailActive != 0;
    EXPECT_TRUE(dashed);
  }
}

TEST_F(CourseSceneryRaceTest, TheIslandLogsTheTypesOfItsFirstTokenAndThirdBalloon) {
  const racerun::PadScript script = testing::LoadScript("accelerate.pads");
  const RecordedRace race(testing::RaceOptions(1, 0, 1, 1), script, 1);
  const std::vector<std::string> lines = testing::ReadLines("tarvex.log");
  EXPECT_TRUE(testing::InOrder(lines, {"VisObj[token1_i].type=VisObj[606].type=2",
                                       "VisObj[balloon3_i].type=VisObj[541].type=2"}));
}

}  // namespace
}  // namespace tarvex
