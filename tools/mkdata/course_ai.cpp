#include "course_ai.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "course_features.h"
#include "course_layout.h"

namespace tarvex::mkdata {

namespace {

s16 S16(double v) { return static_cast<s16>(std::lround(v)); }

int Wrap(int sample) { return ((sample % SampleCount) + SampleCount) % SampleCount; }

// The cross-line of the track at a sample, from `left` to `right` (offsets
// to the driver's right).
AILineRecord CrossLine(const TrackPose& p, double left, double right) {
  const Vec3 a = p.Across(left), b = p.Across(right);
  AILineRecord r{};
  r.ax = S16(a.x);
  r.az = S16(-a.z);
  r.bx = S16(b.x);
  r.bz = S16(-b.z);
  r.y = S16(p.h);
  return r;
}

// The middle of the alternative route's node j, left of the centre line.
double AltMiddle(int j) {
  const int in = std::min({j + 1, AltNodes - j, AltSwing + 1});
  return -AltOffset * in / (AltSwing + 1);
}

// Heading difference a - b in -2048 .. 2047.
s32 Turn(s32 a, s32 b) { return ((a - b + 2048) & 4095) - 2048; }

// The heading of the loop's quad from sample i to i + 1.
s32 QuadHeading(const CoursePlan& plan, int i) {
  const TrackPose& a = plan.samples[Wrap(i)];
  const TrackPose& b = plan.samples[Wrap(i + 1)];
  return HeadingOf(b.x - a.x, b.z - a.z);
}

// Two quads of the loop on bends whose direction lies close to one of the
// sixteen headings an action byte can hold: the sharpest such bend, and the
// sharpest at least a quarter of the lap from it. Clear of the start, the
// channel (whose floors cover the loop's there) and the alternative route.
std::vector<int> HeldBends(const CoursePlan& plan) {
  std::vector<int> held;
  for (int pick = 0; pick < 2; ++pick) {
    int best = -1;
    s32 bestTurn = -1;
    for (int i = 40; i < SampleCount - 8; ++i) {
      if (i >= AltLeaveSample - 2 && i <= AltJoinSample + 2) continue;
      const s32 h = QuadHeading(plan, i);
      if (std::abs(Turn(h, (h + 128) & ~255)) > 24) continue;
      bool far = true;
      for (int other : held) far = far && std::abs(Wrap(i - other + SampleCount / 2) - SampleCount / 2) >= SampleCount / 4;
      if (!far) continue;
      const s32 turn = std::abs(Turn(QuadHeading(plan, i + 1), QuadHeading(plan, i - 1)));
      if (turn > bestTurn) {
        bestTurn = turn;
        best = i;
      }
    }
    if (best >= 0) held.push_back(best);
  }
  return held;
}

// The loop quad a driver lands on as it leaves the channel at its far end:
// the one whose stretch of the centre line holds the channel's end.
int ChannelExitQuad(const CoursePlan& plan) {
  const ChannelPlan channel = CourseChannel(plan);
  const Vec3 end = channel.start + channel.along * course_features::ChannelLength;
  auto past = [&](int i) {
    const TrackPose& p = plan.samples[Wrap(i)];
    return (p.x - end.x) * channel.along.x + (p.z - end.z) * channel.along.z;
  };
  int q = 0;
  for (int i = 1; i < SampleCount; ++i) {
    if (std::hypot(plan.samples[i].x - end.x, plan.samples[i].z - end.z) <
        std::hypot(plan.samples[q].x - end.x, plan.samples[q].z - end.z)) {
      q = i;
    }
  }
  while (past(q) > 0) --q;
  while (past(q + 1) <= 0) ++q;
  return Wrap(q);
}

// Each character's chances of taking the alternative route: ahead, behind,
// near, any (percentages) and the condition (0: none; 1: open once switch 0,
// the one that fires on entry, has fired or the racer has its ring cost).
constexpr AITailEntry AltChances[10] = {
    {30, 70, 40, 20, 0}, {60, 20, 50, 30, 0}, {40, 40, 60, 25, 0}, {20, 80, 30, 10, 1}, {50, 50, 50, 50, 0},
    {30, 70, 40, 20, 0}, {60, 20, 50, 30, 0}, {40, 40, 60, 25, 0}, {20, 80, 30, 10, 0}, {50, 50, 50, 50, 0},
};

}  // namespace

int AIStartNode(int course) {
  if (course == COURSE_CITY) return 166;
  if (course == COURSE_EMERALD) return 168;
  return 0;
}

AIFile BuildCourseAI(const CoursePlan& plan, const TerrainFile& terrain) {
  AIFile file;
  // The sample nearest to racer 0's grid point (point 7 of the start list).
  const Vec3 grid = StartPoints(plan)[7];
  int gridSample = 0;
  double best = 1e18;
  for (int i = 0; i < SampleCount; ++i) {
    const double d = std::hypot(plan.samples[i].x - grid.x, plan.samples[i].z - grid.z);
    if (d < best) {
      best = d;
      gridSample = i;
    }
  }
  const int start = AIStartNode(plan.course);
  const int shift = start == 0 ? 0 : gridSample - start;
  auto nodeOf = [&](int sample) { return Wrap(sample - shift); };

  // Section 0. Lanes run from the a end (0) to the b end (256).
  for (int n = 0; n < SampleCount; ++n) file.line[n] = CrossLine(plan.samples[Wrap(n + shift)], -LapReach, LapReach);
  file.sections[0] = AISectionRecord{SampleCount, 0};

  // Section 1, after section 0's records: its lead-in twin, then a node a
  // sample.
  const int altFirst = SampleCount;
  file.line[altFirst] = CrossLine(plan.samples[AltLeaveSample + 1], AltMiddle(0) - AltReach, AltMiddle(0) + AltReach);
  for (int j = 0; j < AltNodes; ++j) {
    const double middle = AltMiddle(j);
    file.line[altFirst + 1 + j] = CrossLine(plan.samples[AltLeaveSample + 1 + j], middle - AltReach, middle + AltReach);
  }
  file.sections[1] = AISectionRecord{AltRecords, altFirst};
  file.line[nodeOf(AltLeaveSample)].altRoute = 1 + 1;
  AILineRecord& last = file.line[altFirst + AltRecords - 1];
  last.branch = 0 + 1;
  last.branchNode = static_cast<u8>(nodeOf(AltJoinSample));

  // The twins of the nodes a driver's route enters other than from the
  // node before them: the lap's node 0 (entered from its last node) and the
  // join (entered from the alternative route). The node after each lies on
  // it, so that a carrot entering it steps on into the node after at once.
  for (int entered : {0, nodeOf(AltJoinSample)}) {
    AILineRecord& twin = file.line[(entered + 1) % SampleCount];
    const AILineRecord& at = file.line[entered];
    twin.ax = at.ax, twin.az = at.az, twin.bx = at.bx, twin.bz = at.bz, twin.y = at.y;
  }

  file.tail.assign(AITailBytesForCourse(plan.course), 0);
  for (int type = 0; type < 10; ++type) {
    const AITailEntry& e = AltChances[type];
    u8* at = file.tail.data() + (1 - 1) * AITailRowBytes + type * AITailEntry::kBytes;
    at[0] = e.aheadChance;
    at[1] = e.behindChance;
    at[2] = e.nearChance;
    at[3] = e.anyChance;
    at[4] = e.condition;
  }

  // Floors: a respawn point on every quad; the launch floors that throw a
  // racer up make the drivers jump; two bends hold the heading along the
  // track. Quad i of the block is the loop's quad from sample i to i + 1.
  const std::size_t quads = std::min(terrain.floorQuads.size(), AIBlockBytes);
  std::fill_n(file.block.begin(), quads, ActionRespawnLap);
  for (const CollFloor& f : terrain.floors) {
    const u16 word = static_cast<u16>(f.launch);
    u8 byte = 0;
    if (word == course_features::SpringLaunchWord) byte = ActionJump;
    if (word == course_features::LaunchFloorWord) byte = ActionJumpGlide;
    if (byte == 0) continue;
    for (int q = f.firstQuad; q < f.firstQuad + f.quadCount && q < static_cast<int>(quads); ++q) file.block[q] = byte;
  }
  for (int i : HeldBends(plan)) {
    const int n = ((QuadHeading(plan, i) + 128) >> 8) & 15;
    file.block[i] = static_cast<u8>(0xF0 | n);
  }
  // Inside the channel the carrot only creeps while the channel carries the
  // driver along, so a driver leaves it far ahead of its carrot. The two
  // quads past its far end bring the carrot up: a node jump to the first
  // even node at least three samples past the exit quad (backward, six
  // nodes before it, which lies inside the channel).
  {
    const int exit = ChannelExitQuad(plan);
    const int jump = (nodeOf(exit + 3) + 1) & ~1;
    if (jump >= 6 && jump <= ActionJumpNodeLast) {
      for (int q : {exit, Wrap(exit + 1)}) file.block[q] = static_cast<u8>(ActionNodeJump | (jump / 2));
    }
  }

  // Cells: those the track passes through (with a margin of a cell's half
  // diagonal) keep 0; the others hold the heading toward the nearest sample.
  const double half = plan.width / 2;
  for (int cz = 0; cz < CollGridSide; ++cz) {
    for (int cx = 0; cx < CollGridSide; ++cx) {
      const double x = terrain.gridOriginX + (cx + 0.5) * terrain.gridCellX;
      const double z = terrain.gridOriginZ + (cz + 0.5) * terrain.gridCellZ;
      const TrackPose* nearest = &plan.samples[0];
      for (const TrackPose& p : plan.samples) {
        if (std::hypot(p.x - x, p.z - z) < std::hypot(nearest->x - x, nearest->z - z)) nearest = &p;
      }
      const double reach = half + std::hypot(terrain.gridCellX, terrain.gridCellZ) / 2 + 200;
      if (std::hypot(nearest->x - x, nearest->z - z) <= reach) continue;
      const int n = ((HeadingOf(nearest->x - x, nearest->z - z) + 128) >> 8) & 15;
      file.cellGrid[static_cast<std::size_t>(cz * CollGridSide + cx)] = static_cast<u8>(0x10 | n);
    }
  }
  return file;
}

}  // namespace tarvex::mkdata
