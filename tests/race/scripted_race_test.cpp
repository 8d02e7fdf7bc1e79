// Scripted races on the generated courses: racer 0, character 0, driven by
// a pad script of tests/race/scripts through the game's own race set-up and
// race frame (time attack, one racer, clear weather), checked against the
// control and movement arithmetic (racer_motion_model.h) on every frame
// from the one the countdown reaches 0 to the end of the case's stretch,
// and at chosen frames against the worked numbers: the speed per frame from
// standstill, the turn per frame, the jump's take-off, cut and second jump,
// the bounce off a wall, and switches that fire or stay armed.
//
// Each case is a row of one table: the course, the script, where racer 0
// stands (on a level stretch of the racing line, facing along the track or
// turned toward a wall) and what the case checks beyond the frame-by-frame
// agreement.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "assets/track.h"
#include "devices/input.h"
#include "race/headless_race_fixture.h"
#include "race/race_state.h"
#include "race/racer_motion_model.h"
#include "race/terrain.h"

namespace tarvex {
namespace {

using testing::GoFrame;
using testing::MotionModel;
using testing::RecordedRace;
using testing::TrackSpot;

// Where racer 0 stands for a case.
struct Start {
  enum class Kind {
    Facing,      // the level spot whose track heading is nearest `heading`; exactly that heading
    AlongTrack,  // a level spot `nodes` nodes after node 0; the track's heading plus `turn`
    BeforeSwitch,  // `nodes` nodes before the racing-line node nearest switch `index`'s zone
  } kind;
  s32 heading = 0;
  s32 nodes = 0;
  s32 turn = 0;
  s32 index = 0;
};

// The racing-line node nearest a point (whole units).
s32 NearestNode(s32 x, s32 z) {
  s32 best = 0;
  s64 bestD = -1;
  for (s32 i = 0; i < PathCount[3]; ++i) {
    const s64 dx = PathList[3][i].x - x, dz = PathList[3][i].z - z;
    if (bestD < 0 || dx * dx + dz * dz < bestD) {
      best = i;
      bestD = dx * dx + dz * dz;
    }
  }
  return best;
}

// Stands racer 0 where the case says; false (with a failure) when the
// course has no such place.
bool Place(const Start& start) {
  TrackSpot spot{-1, 0, 0, 0, 0};
  s32 heading = 0;
  switch (start.kind) {
    case Start::Kind::Facing:
      spot = testing::LevelSpotFacing(start.heading, 2, 12);
      heading = start.heading;
      break;
    case Start::Kind::AlongTrack: {
      for (const TrackSpot& s : testing::LevelSpots(2, 12)) {
        if (s.node >= start.nodes) {
          spot = s;
          break;
        }
      }
      heading = spot.heading + start.turn;
      break;
    }
    case Start::Kind::BeforeSwitch: {
      if (start.index >= CollSwitchCount) break;
      const CollWall trigger = CollWallAt(CollSwitchAt(start.index).wallA);
      const s32 n = PathCount[3];
      const s32 at = NearestNode(trigger.centreX, trigger.centreZ);
      // The first level spot at least `nodes` nodes before the switch.
      const std::vector<TrackSpot> level = testing::LevelSpots(2, 2);
      for (s32 back = start.nodes; back < n && spot.node < 0; ++back) {
        const s32 node = (at - back + n) % n;
        for (const TrackSpot& s : level) {
          if (s.node == node) spot = s;
        }
      }
      heading = spot.heading;
      break;
    }
  }
  if (spot.node < 0) {
    ADD_FAILURE() << "course " << Course << " has no place for this start";
    return false;
  }
  testing::StandRacer(Players[0], spot.x, spot.z, spot.height, heading);
  return true;
}

struct Case;
using Check = std::function<void(const Case&, const RecordedRace&, const std::vector<MotionModel>&)>;

struct Case {
  const char* name;
  int course;
  const char* script;
  Start start;
  int lastFrame;   // the race frames run are 0 .. lastFrame
  bool modelled;   // compared with the model from GoFrame to lastFrame
  Check check;
};

// The model's state after each race frame from GoFrame on (index 0 is the
// state the race left at GoFrame - 1).
std::vector<MotionModel> RunModel(const RecordedRace& race, const racerun::PadScript& script,
                                  int lastFrame) {
  std::vector<MotionModel> states;
  states.emplace_back(race.Racer0(GoFrame - 1));
  for (int n = GoFrame; n <= lastFrame; ++n) {
    MotionModel next = states.back();
    if (!next.Step(script.Word(n, 0))) {
      ADD_FAILURE() << "frame " << n << " is outside the model: " << next.outside;
      break;
    }
    states.push_back(next);
  }
  return states;
}

const MotionModel& ModelAt(const std::vector<MotionModel>& m, int frame) {
  return m[static_cast<std::size_t>(std::min<int>(frame - GoFrame + 1, static_cast<int>(m.size()) - 1))];
}

// Racer 0 on a level floor, still, and where the case stood it, when the
// pads take over.
void ExpectStandingStill(const Racer& r) {
  EXPECT_EQ(r.onGround, 1);
  EXPECT_EQ(r.airTime, 0);
  EXPECT_EQ(r.velX, 0);
  EXPECT_EQ(r.velY, 0);
  EXPECT_EQ(r.velZ, 0);
  EXPECT_EQ(r.speedFwd, 0);
  EXPECT_EQ(r.normalX, 0);
  EXPECT_EQ(r.normalY, -4096);
  EXPECT_EQ(r.normalZ, 0);
  EXPECT_EQ(r.y, r.floorY);
}

void ExpectAsModelled(const RecordedRace& race, const std::vector<MotionModel>& model, int lastFrame) {
  for (int n = GoFrame; n <= lastFrame && n - GoFrame + 1 < static_cast<int>(model.size()); ++n) {
    const Racer& r = race.Racer0(n);
    const MotionModel& m = ModelAt(model, n);
    SCOPED_TRACE("race frame " + std::to_string(n));
    // The stretch is level: the model's floor is the racer's.
    ASSERT_EQ(r.normalY, -4096) << "the racer left the level floor: the start is badly chosen";
    ASSERT_EQ(r.floorY == m.floorY || r.onGround == 0, true) << r.floorY << " " << m.floorY;
    EXPECT_EQ(r.x, m.x);
    EXPECT_EQ(r.y, m.y);
    EXPECT_EQ(r.z, m.z);
    EXPECT_EQ(r.heading, m.heading);
    EXPECT_EQ(r.speedFwd, m.speedFwd);
    EXPECT_EQ(r.speedSide, m.speedSide);
    EXPECT_EQ(r.velX, m.velX);
    EXPECT_EQ(r.velY, m.velY);
    EXPECT_EQ(r.velZ, m.velZ);
    EXPECT_EQ(r.onGround, m.onGround);
    EXPECT_EQ(r.airTime, m.airTime);
    EXPECT_EQ(r.wallContact, m.wallContact);
    if (::testing::Test::HasFailure()) return;  // the first frame that differs says enough
  }
}

// Accelerating from standstill at heading 0 on a level floor: speed on the
// k-th frame is 5376 + 3328 (k - 1) (the first step, then drag 2048 and the
// push of 5376 each frame) while below the top speed 208896, and z advances by
// that speed while x stays.
void CheckAcceleration(const Case& c, const RecordedRace& race, const std::vector<MotionModel>&) {
  const Racer& start = race.Racer0(GoFrame - 1);
  ASSERT_EQ(start.heading, 0);
  for (int k = 1; k <= 62 && GoFrame + k - 1 <= c.lastFrame; ++k) {
    const int n = GoFrame + k - 1;
    const Racer& r = race.Racer0(n);
    const Racer& before = race.Racer0(n - 1);
    SCOPED_TRACE("frame k = " + std::to_string(k));
    EXPECT_EQ(r.speedFwd, 5376 + 3328 * (k - 1));
    EXPECT_EQ(r.z - before.z, r.speedFwd);
    EXPECT_EQ(r.x, start.x);
    EXPECT_EQ(r.velX, 0);
    EXPECT_EQ(r.velZ, r.speedFwd);
  }
  // k = 62 gives 208384, still below the top: the 63rd step is taken
  // (208384 - 2048 + 5376); from then on drag and the step hold the speed
  // in a band about the top.
  if (GoFrame + 75 > c.lastFrame) return;
  EXPECT_EQ(race.Racer0(GoFrame + 62).speedFwd, 211712);
  for (int n = GoFrame + 63; n < GoFrame + 75; ++n) {
    ASSERT_EQ(race.Racer0(n).wallContact, 0) << n;
    EXPECT_GE(race.Racer0(n).speedFwd, 208896 - 2048) << n;
    EXPECT_LT(race.Racer0(n).speedFwd, 208896 + 5376) << n;
    EXPECT_EQ(race.Racer0(n).z - race.Racer0(n - 1).z, race.Racer0(n).speedFwd) << n;
  }
}

// Turning at speed: 35 a frame for character 0 on the ground, left then
// right. Turning swings part of the speed sideways; once the turns end, the
// grip (4608 a frame, less what the split of the velocity rounds away)
// takes the sideways speed away.
void CheckTurns(const Case&, const RecordedRace& race, const std::vector<MotionModel>&) {
  for (int n = 100; n <= 109; ++n) {
    EXPECT_EQ((race.Racer0(n - 1).heading - race.Racer0(n).heading) & 4095, 35) << n;
  }
  for (int n = 110; n <= 129; ++n) {
    EXPECT_EQ((race.Racer0(n).heading - race.Racer0(n - 1).heading) & 4095, 35) << n;
  }
  EXPECT_EQ(race.Racer0(135).heading, (race.Racer0(99).heading + 350) & 4095);
  EXPECT_NE(race.Racer0(129).speedSide, 0);
  for (int n = 131; n <= 135; ++n) {
    const s32 before = std::abs(race.Racer0(n - 1).speedSide);
    const s32 now = std::abs(race.Racer0(n).speedSide);
    EXPECT_LT(now, before - 4096) << n;
  }
}

// The jump: take-off on frame 70 at -24 x 4096 plus one step of gravity
// (-90112); held on frame 71 (-81920); released on frame 72 while rising,
// which cuts it: (-81920 + 0x6000) / 2 = -28672 with no gravity that frame;
// the air counter counts 2 to 10 by frame 78; the press on frame 80 makes
// the second jump on frame 81: -0x20000 plus gravity.
void CheckJumps(const Case&, const RecordedRace& race, const std::vector<MotionModel>&) {
  const Racer& ground = race.Racer0(69);
  EXPECT_EQ(ground.onGround, 1);
  EXPECT_EQ(race.Racer0(70).velY, -90112);
  EXPECT_EQ(race.Racer0(70).y, ground.y - 90112);
  EXPECT_EQ(race.Racer0(70).onGround, 0);
  EXPECT_EQ(race.Racer0(70).airTime, 2);
  EXPECT_EQ(race.Racer0(71).velY, -81920);
  EXPECT_EQ(race.Racer0(72).velY, -28672);
  EXPECT_EQ(race.Racer0(72).jumpRising, 0);
  EXPECT_EQ(race.Racer0(78).airTime, 10);
  EXPECT_EQ(race.Racer0(80).airTime, 10);
  EXPECT_EQ(race.Racer0(80).velY, -28672 + 8 * 8192);
  EXPECT_EQ(race.Racer0(81).velY, -0x20000 + 0x2000);
  EXPECT_EQ(race.Racer0(81).airTime, 1);
  EXPECT_EQ(race.Racer0(81).y, race.Racer0(80).y - 0x20000 + 0x2000);
  // It comes down again onto the floor it left and stands on it.
  int landed = 0;
  for (int n = 82; n < 160 && landed == 0; ++n) {
    if (race.Racer0(n).onGround != 0) landed = n;
  }
  ASSERT_NE(landed, 0);
  EXPECT_EQ(race.Racer0(landed).velY, 0);
  EXPECT_EQ(race.Racer0(landed).airTime, 0);
  EXPECT_EQ(race.Racer0(landed + 10).y, ground.y);
}

// The bounce: on the first frame whose move crosses the wall from its back,
// wallContact is set, the move across the wall becomes a third of it the
// other way (at least 3 units a frame), the racer ends on the wall's back
// side, and the next frame's forward speed is below the speed it hit the
// wall at.
void CheckBounce(const Case&, const RecordedRace& race, const std::vector<MotionModel>& model) {
  int hit = 0;
  for (int n = GoFrame; n < static_cast<int>(model.size()) + GoFrame - 1 && hit == 0; ++n) {
    if (ModelAt(model, n).wallContact != 0) hit = n;
  }
  ASSERT_NE(hit, 0) << "the racer never reached the wall";
  const MotionModel& m = ModelAt(model, hit);
  const Racer& before = race.Racer0(hit - 1);
  const Racer& r = race.Racer0(hit);
  EXPECT_EQ(before.wallContact, 0);
  EXPECT_EQ(r.wallContact, 1);
  EXPECT_GT(m.moveIntoWall, 0);
  EXPECT_EQ(m.moveAwayFromWall, std::min<s64>(-std::max<s64>(m.moveIntoWall, 1) / 3, -0x3000));
  // Back on the side the racer came from, by the bounce's velocity.
  EXPECT_EQ(r.x, r.prevX + r.velX);
  EXPECT_EQ(r.z, r.prevZ + r.velZ);
  for (const testing::WallSegment& s : testing::CollidingWallSegments()) {
    if (s.wall == m.bounceWall) {
      EXPECT_FALSE(testing::CrossesFromBack(s, before.x, before.z, r.x, r.z));
    }
  }
  EXPECT_LT(race.Racer0(hit + 1).speedFwd, before.speedFwd);
}

// A switch with a ring cost of 0 fires on the frame the racer's position
// (after the control's move) is first inside its trigger circle; its wall's
// level mask and its alternate swap. One the racer cannot pay for stays armed.
void CheckSwitch(const Case& c, const RecordedRace& race, const std::vector<MotionModel>&) {
  const s32 index = c.start.index;
  ASSERT_LT(index, CollSwitchCount);
  const CollSwitch sw = CollSwitchAt(index);  // its walls and cost; the state is the race's
  const CollWall trigger = CollWallAt(sw.wallA);
  int inside = 0;
  for (int n = GoFrame; n <= c.lastFrame && inside == 0; ++n) {
    const Racer& r = race.Racer0(n);
    const s64 dx = ((r.prevX + r.velX) >> 12) - trigger.centreX;
    const s64 dz = ((r.prevZ + r.velZ) >> 12) - trigger.centreZ;
    if (dx * dx + dz * dz < trigger.radiusSquared) inside = n;
  }
  ASSERT_NE(inside, 0) << "the racer never reached switch " << index;
  const s16 cost = sw.ringCost;
  EXPECT_EQ(race.Frame(inside - 1).switches[static_cast<std::size_t>(index)], 1);
  if (cost <= 0) {
    EXPECT_EQ(race.Frame(inside).switches[static_cast<std::size_t>(index)], 0);
    // Fired: the wall has the alternate mask (0) and the switch keeps the
    // wall's old one.
    EXPECT_EQ(CollWallLevelMask(sw.wallA), 0);
    EXPECT_EQ(static_cast<u16>(CollSwitchAltMask(index, 0)), 0xFFFF);
  } else {
    EXPECT_EQ(race.Racer0(inside).rings, 0);
    EXPECT_EQ(race.frames.back().switches[static_cast<std::size_t>(index)], 1);
    EXPECT_EQ(CollWallLevelMask(sw.wallA), 0xFFFF);
  }
}

const Case Cases[] = {
    {"AcceleratesAtHeading0", 1, "accelerate.pads", {Start::Kind::Facing, 0}, 179, true,
     CheckAcceleration},
    // On the ruin the straight from this spot reaches the course's channel
    // at frame 93, which the model does not follow: checked up to frame 90.
    {"AcceleratesAtHeading0", 4, "accelerate.pads", {Start::Kind::Facing, 0}, 90, true,
     CheckAcceleration},
    {"TurnsLeftThenRight", 3, "turn.pads", {Start::Kind::AlongTrack, 0, 0}, 135, true, CheckTurns},
    {"JumpsAndJumpsAgain", 5, "jump.pads", {Start::Kind::AlongTrack, 0, 0}, 160, true, CheckJumps},
    {"BouncesOffTheRightWall", 1, "wall.pads", {Start::Kind::AlongTrack, 0, 0, 600}, 130, true,
     CheckBounce},
    {"BouncesOffTheRightWall", 2, "wall.pads", {Start::Kind::AlongTrack, 20, 0, 400}, 130, true,
     CheckBounce},
    {"BouncesOffTheLeftWall", 3, "wall.pads", {Start::Kind::AlongTrack, 170, 0, -500}, 130, true,
     CheckBounce},
    {"BouncesOffTheLeftWall", 4, "wall.pads", {Start::Kind::AlongTrack, 0, 0, -300}, 130, true,
     CheckBounce},
    {"BouncesOffTheRightWall", 5, "wall.pads", {Start::Kind::AlongTrack, 200, 0, 800}, 130, true,
     CheckBounce},
    {"FiresASwitchOnEntry", 1, "accelerate.pads", {Start::Kind::BeforeSwitch, 0, 4, 0, 0}, 140,
     false, CheckSwitch},
    {"PassesASwitchItCannotPayFor", 2, "accelerate.pads", {Start::Kind::BeforeSwitch, 0, 4, 0, 2},
     140, false, CheckSwitch},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name << " on course " << c.course; }

class ScriptedRaceTest : public testing::HeadlessGameTest,
                         public ::testing::WithParamInterface<Case> {};

TEST_P(ScriptedRaceTest, RacerZeroDrivesAsTheArithmeticSays) {
  const Case& c = GetParam();
  const racerun::PadScript script = testing::LoadScript(c.script);
  bool placed = false;
  // Time attack with one racer: no other racer, no weather grip.
  const RecordedRace race(testing::RaceOptions(c.course, 2, 1, 1), script, c.lastFrame + 1,
                          [&] { placed = Place(c.start); });
  ASSERT_TRUE(placed);
  ASSERT_EQ(static_cast<int>(race.frames.size()), c.lastFrame + 1) << race.reason;
  // The pre-roll settles the racer on the floor, and it stands there until
  // the countdown ends.
  ExpectStandingStill(race.Racer0(GoFrame - 1));
  std::vector<MotionModel> model;
  if (c.modelled) {
    model = RunModel(race, script, c.lastFrame);
    ExpectAsModelled(race, model, c.lastFrame);
  }
  c.check(c, race, model);
}

INSTANTIATE_TEST_SUITE_P(Courses, ScriptedRaceTest, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name) + "OnCourse" +
                                  std::to_string(info.param.course);
                         });

}  // namespace
}  // namespace tarvex
