// Scripted races on the generated courses: racer 0, character 0, driven by
// a pad script of tests/race/scripts through the game's own race set-up and
// race frame (time attack, one racer, clear weather), checked against the
// control and movement arithmetic (racer_motion_model.h) on every frame
// from the one the countdown reaches 0 to the end of the case's stretch,
// and at chosen frames against the worked numbers: the speed per frame from
// standstill, the turn per frame, the jump's take-off, cut and second jump,
// the bounce off a wall, the way into a channel, through it and out, and
// switches that fire or stay armed.
//
// Each case is a row of one table: the course, the script, where racer 0
// stands (on a level stretch of the racing line, facing along the track or
// turned toward a wall, or short of a channel's end facing into it) and
// what the case checks beyond the frame-by-frame agreement.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "assets/track.h"
#include "devices/input.h"
#include "race/headless_race_fixture.h"
#include "race/race_state.h"
#include "race/racer_motion_model.h"
#include "race/ground/terrain.h"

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
    IntoChannel,   // `nodes` units short of the middle of an end of channel section 0
                   // (`index` 0 its start, 1 its far end), facing into it along its axis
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
    case Start::Kind::IntoChannel: {
      if (PathSectionCount < 1) break;
      const ChannelSection section = PathSectionAt(0);
      const bool farEnd = start.index != 0;
      const ChannelRow row = PathProfileAt(section.firstRow + (farEnd ? section.rowCount - 1 : 0));
      // The end's edge: P0-P3 of the first row, P1-P2 of the last. The rows
      // lie flush with the track, so the racer stands at their height.
      const CollVertex& a = row.corner[farEnd ? 1 : 0];
      const CollVertex& b = row.corner[farEnd ? 2 : 3];
      const double angle = section.heading * 2 * 3.14159265358979323846 / 4096;
      const double back = farEnd ? start.nodes : -start.nodes;
      spot = {0, static_cast<s32>(std::lround((a.x + b.x) / 2.0 + std::sin(angle) * back)),
              static_cast<s32>(std::lround((a.z + b.z) / 2.0 + std::cos(angle) * back)), -(a.y + b.y) / 2,
              section.heading};
      heading = section.heading + (farEnd ? 2048 : 0);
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

struct ScriptedRaceCase;
using Check = std::function<void(const ScriptedRaceCase&, const RecordedRace&, const std::vector<MotionModel>&)>;

struct ScriptedRaceCase {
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
    EXPECT_EQ(r.inChannel, m.inChannel);
    EXPECT_EQ(r.channelSection, m.channelSection);
    EXPECT_EQ(r.channelEntry, m.channelEntry);
    EXPECT_EQ(r.channelAcross, m.channelAcross);
    EXPECT_EQ(r.channelAlong, m.channelAlong);
    EXPECT_EQ(r.channelSpeedA, m.channelSpeedA);
    EXPECT_EQ(r.channelSpeedB, m.channelSpeedB);
    EXPECT_EQ(r.yawOffset, m.yawOffset);
    if (::testing::Test::HasFailure()) return;  // the first frame that differs says enough
  }
}

// Accelerating from standstill at heading 0 on a level floor: speed on the
// k-th frame is 5376 + 3328 (k - 1) (the first step, then drag 2048 and the
// push of 5376 each frame) while below the top speed 208896, and z advances by
// that speed while x stays.
void CheckAcceleration(const ScriptedRaceCase& c, const RecordedRace& race, const std::vector<MotionModel>&) {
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
void CheckTurns(const ScriptedRaceCase&, const RecordedRace& race, const std::vector<MotionModel>&) {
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
void CheckJumps(const ScriptedRaceCase&, const RecordedRace& race, const std::vector<MotionModel>&) {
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
void CheckBounce(const ScriptedRaceCase&, const RecordedRace& race, const std::vector<MotionModel>& model) {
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
void CheckSwitch(const ScriptedRaceCase& c, const RecordedRace& race, const std::vector<MotionModel>&) {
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

// The worked numbers of one run through channel section 0.
struct ChannelRun {
  int entryFrame;  // the first frame in the channel
  s32 entryRow;    // the row it is taken in at: 0 at the start, the last at the far end
  s32 speedA, speedB;          // the channel speeds on entry
  s32 nextSpeedA, nextSpeedB;  // and on the frame after
  int exitFrame;   // the frame it leaves
  s32 exitVelX, exitVelZ;  // the world velocity it leaves with
};

// Through the channel, pad up throughout. Entry: on the frame the control's
// move first puts the racer on an entry floor it is not above, it is in the
// channel at that floor's row, standing on the row (the floor search ends
// there: no snap, no slope step), its world velocity (vx, vz) turned into
// the section frame with h = -heading of the section:
//   A = ((vz Sin[h] + vx Cos[h]) / 4096) >> 2, B = ((vz Cos[h] - vx Sin[h]) / 4096) >> 2.
// Hold: each frame the channel speeds are turned into the racer's frame,
// pushed (4608 along, less the drag 2048; 4096 off the speed across) and
// turned back, and the racer moves by them in the section's coordinates:
// across += A, along += B (no pull toward the ends at these speeds, no
// side reached); it stays on the rows, on the row its along position names,
// at their height, while its world velocity and forward speed wait
// unchanged. Exit: the frame its along position passes an end it leaves
// with velX = (B (Sin[g] >> 2) + A (Cos[g] >> 2)) / 4096 and
// velZ = (B (Cos[g] >> 2) - A (Sin[g] >> 2)) / 4096 (g the section heading),
// stands at that end on the floor there, and on the next frame the racer
// control drives it again from that velocity.
Check ThroughTheChannel(ChannelRun run) {
  return [run](const ScriptedRaceCase& c, const RecordedRace& race, const std::vector<MotionModel>&) {
    ASSERT_GE(PathSectionCount, 1);
    const ChannelSection section = PathSectionAt(0);
    const s64 spacing = s64{section.length} * 4096 / section.rowCount;
    const s64 length = s64{section.length} * 4096;
    const s32 rowY = PathProfileAt(section.firstRow).corner[0].y * 4096;
    int in = 0, out = 0;
    for (int n = GoFrame; n <= c.lastFrame && out == 0; ++n) {
      if (in == 0 && race.Racer0(n).inChannel != 0) in = n;
      if (in != 0 && race.Racer0(n).inChannel == 0) out = n;
    }
    ASSERT_NE(in, 0) << "the racer never reached the channel";
    ASSERT_NE(out, 0) << "the racer never left the channel";
    EXPECT_EQ(in, run.entryFrame);
    EXPECT_EQ(out, run.exitFrame);
    ASSERT_LT(out + 1, static_cast<int>(race.frames.size()));

    // Entry.
    {
      SCOPED_TRACE("entry, frame " + std::to_string(in));
      const Racer& before = race.Racer0(in - 1);
      const Racer& r = race.Racer0(in);
      EXPECT_EQ(before.inChannel, 0);
      EXPECT_EQ(r.inChannel, 1);
      EXPECT_EQ(r.channelSection, 0);
      EXPECT_EQ(r.channelEntry, run.entryRow);
      EXPECT_EQ(r.onGround, 1);
      EXPECT_EQ(r.airTime, 0);
      EXPECT_EQ(r.y, rowY);
      EXPECT_EQ(r.yawOffset, 0);
      EXPECT_EQ(r.x, before.x + r.velX);
      EXPECT_EQ(r.z, before.z + r.velZ);
      const s32 h = -section.heading & 4095;
      const s64 vx = r.velX, vz = r.velZ;
      EXPECT_EQ(r.channelSpeedA, ((vz * SinTable[h] + vx * SinTable[h + 1024]) / 4096) >> 2);
      EXPECT_EQ(r.channelSpeedB, ((vz * SinTable[h + 1024] - vx * SinTable[h]) / 4096) >> 2);
      EXPECT_EQ(r.channelSpeedA, run.speedA);
      EXPECT_EQ(r.channelSpeedB, run.speedB);
      // Where it stands in the entry row.
      EXPECT_GE(r.channelAlong, run.entryRow * spacing);
      EXPECT_LE(r.channelAlong, (run.entryRow + 1) * spacing);
      EXPECT_EQ(r.channelAcross % section.width, 0);
      EXPECT_GE(r.channelAcross, 0);
      EXPECT_LE(r.channelAcross, section.width * 4096);
    }

    // Hold.
    const Racer& entered = race.Racer0(in);
    EXPECT_EQ(race.Racer0(in + 1).channelSpeedA, run.nextSpeedA);
    EXPECT_EQ(race.Racer0(in + 1).channelSpeedB, run.nextSpeedB);
    for (int n = in + 1; n < out; ++n) {
      SCOPED_TRACE("in the channel, frame " + std::to_string(n));
      const Racer& before = race.Racer0(n - 1);
      const Racer& r = race.Racer0(n);
      ASSERT_EQ(r.inChannel, 1);
      EXPECT_GE(std::abs(r.channelSpeedB), 0x10000);
      EXPECT_EQ(r.channelAlong, before.channelAlong + r.channelSpeedB);
      EXPECT_EQ(r.channelAcross, before.channelAcross + r.channelSpeedA);
      // Faster along each frame by the push less the drag, 2560, less what
      // the turns between the two frames round away.
      const s32 gain = std::abs(r.channelSpeedB) - std::abs(before.channelSpeedB);
      EXPECT_LE(gain, 2560);
      EXPECT_GE(gain, 2540);
      EXPECT_EQ(r.channelEntry, r.channelAlong / spacing);
      EXPECT_EQ(r.y, rowY);
      EXPECT_EQ(r.floorY, r.y);
      EXPECT_EQ(r.onGround, 1);
      EXPECT_EQ(r.heading, entered.heading);
      EXPECT_EQ(r.velX, entered.velX);
      EXPECT_EQ(r.velZ, entered.velZ);
      EXPECT_EQ(r.speedFwd, entered.speedFwd);
    }

    // Exit.
    {
      SCOPED_TRACE("exit, frame " + std::to_string(out));
      const Racer& before = race.Racer0(out - 1);
      const Racer& r = race.Racer0(out);
      EXPECT_EQ(r.inChannel, 0);
      EXPECT_EQ(r.yawOffset, 0);
      EXPECT_EQ(r.channelAlong, before.channelAlong + r.channelSpeedB);
      const bool outAtFarEnd = run.entryRow == 0;
      if (outAtFarEnd) {
        EXPECT_GT(r.channelAlong, length);
      } else {
        EXPECT_LT(r.channelAlong, 0);
      }
      EXPECT_EQ(r.channelEntry, outAtFarEnd ? section.rowCount - 1 : 0);
      const s32 g = section.heading & 4095;
      const s64 a = r.channelSpeedA, b = r.channelSpeedB;
      EXPECT_EQ(r.velX, (b * (SinTable[g] >> 2) + a * (SinTable[g + 1024] >> 2)) / 4096);
      EXPECT_EQ(r.velZ, (b * (SinTable[g + 1024] >> 2) - a * (SinTable[g] >> 2)) / 4096);
      EXPECT_EQ(r.velX, run.exitVelX);
      EXPECT_EQ(r.velZ, run.exitVelZ);
      EXPECT_EQ(r.speedFwd, entered.speedFwd);
      EXPECT_EQ(r.y, r.floorY);
      EXPECT_EQ(r.onGround, 1);
      const Racer& next = race.Racer0(out + 1);
      EXPECT_EQ(next.inChannel, 0);
      // The step-length rule keeps a grounded move to whole 64ths of a unit.
      EXPECT_LT(std::abs(next.x - (r.x + next.velX)), 64);
      EXPECT_LT(std::abs(next.z - (r.z + next.velZ)), 64);
      // It leaves faster than it came in: the channel pushed it all the way.
      EXPECT_GT(next.speedFwd, entered.speedFwd);
    }
  };
}

const ScriptedRaceCase Cases[] = {
    {"AcceleratesAtHeading0", 1, "accelerate.pads", {Start::Kind::Facing, 0}, 179, true,
     CheckAcceleration},
    // On the ruin the straight from this spot reaches the course's channel
    // at frame 92 (PassesThroughTheChannel on course 4 goes on from there):
    // the acceleration is checked up to frame 90.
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
    // Straight along heading 0 into the start of the ruin's channel (heading
    // 22): in at row 0 on frame 92, the 33rd frame of acceleration, at 111872
    // a frame (vz); A = (-111872 x 552 / 4096) >> 2 = -3769 and
    // B = (111872 x 16374 / 4096) >> 2 = 111803. Out past the far end on
    // frame 124 with A = -6514, B = 193229: velX = (193229 x 138 - 6514 x
    // 4093) / 4096 = 0, velZ = (193229 x 4093 + 6514 x 138) / 4096 = 193306.
    {"PassesThroughTheChannel", 4, "accelerate.pads", {Start::Kind::Facing, 0}, 130, true,
     ThroughTheChannel({92, 0, -3769, 111803, -3855, 114351, 124, 0, 193306})},
    // From 300 units beyond the island channel's far end, facing back along
    // it (heading 2666 + 2048): in at the last row on frame 86, out before
    // its start on frame 122 with A = 0, B = -183694: velX = 183694 x 3327 /
    // 4096 = 149206, velZ = 183694 x 2389 / 4096 = 107139.
    {"PassesBackThroughTheChannel", 1, "accelerate.pads", {Start::Kind::IntoChannel, 0, 300, 0, 1},
     128, true, ThroughTheChannel({86, 5, 9, -91534, 0, -94094, 122, 149206, 107139})},
    {"FiresASwitchOnEntry", 1, "accelerate.pads", {Start::Kind::BeforeSwitch, 0, 4, 0, 0}, 140,
     false, CheckSwitch},
    {"PassesASwitchItCannotPayFor", 2, "accelerate.pads", {Start::Kind::BeforeSwitch, 0, 4, 0, 2},
     140, false, CheckSwitch},
};

void PrintTo(const ScriptedRaceCase& c, std::ostream* os) { *os << c.name << " on course " << c.course; }

class ScriptedRaceTest : public testing::HeadlessGameTest,
                         public ::testing::WithParamInterface<ScriptedRaceCase> {};

TEST_P(ScriptedRaceTest, RacerZeroDrivesAsTheArithmeticSays) {
  const ScriptedRaceCase& c = GetParam();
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
                         [](const ::testing::TestParamInfo<ScriptedRaceCase>& info) {
                           return std::string(info.param.name) + "OnCourse" +
                                  std::to_string(info.param.course);
                         });

}  // namespace
}  // namespace tarvex
