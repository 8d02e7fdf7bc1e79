// The computer drivers' carrot: lanes and wander, the path records' jump
// flags, the action bytes of floors and cells, the braking cycle and the
// walk along the AI path, with the route ring that plans the nodes ahead
// and the alternative routes.
//
// Every AI-path read goes through AIPathRecord, which keeps a node inside
// its section, and every ring span section through a test against the
// section table, so damaged files and the ring's empty mark never index
// past a table.
#include <algorithm>
#include <cstdlib>

#include "race/drivers/computer_racers.h"
#include "race/courses/course_scenery.h"
#include "race/narrowing.h"
#include "race/race_math.h"
#include "race/racers/racer_control.h"
#include "race/ground/terrain.h"
#include "base/settings.h"
#include "base/tables.h"

namespace tarvex {

namespace {

struct LanePoint {
  s32 x, y, z;  // world units
};

// The point of a cross-line at a lane (0 = the a end, 256 = the b end); the
// stored z is negated back.
LanePoint PointAtLane(const AILineRecord& r, s32 lane) {
  const s32 x = r.ax + (r.bx - r.ax) * lane / 256;
  const s32 z = -(r.az + (r.bz - r.az) * lane / 256);
  return {x, r.y, z};
}

using narrowing::S16;

// A table air-move time scaled by the driver's speed.
s16 AirMoveTime(const Racer& r, const s32 (&table)[10]) {
  return S16(table[TypeIndex(r.type)] * (256 - r.aiSpeedUsed) / 256);
}

void HoldHeading(Racer& r, s32 heading) {
  r.aiTargetHeading = S16(heading & 0xFFF);
  r.aiHeadingHold = 6;
  r.wallsOff = 0;
  r.aiStuckTimer = 0;
}

void SetRespawnPoint(Racer& r, s32 section) {
  r.aiRespawnX = r.x;
  r.aiRespawnY = r.y;
  r.aiRespawnZ = r.z;
  r.aiRespawnTimer = 0;
  r.aiRespawnSection = static_cast<u16>(section);
}

// The factory's launch off its section-0 ramp, and the ruin's leap.
void FixedLaunch(Racer& r) {
  r.airTime = 1;
  r.onGround = 0;
  r.aiRequest = 0;
  r.velY = -0x3C000;
  r.aiAirMoveTimer = 0;
  r.velX = r.aiReverse != 0 ? -0x32906 : 0x32906;
  r.velZ = -0xC72;
}

void FixedLeap(Racer& r) {
  r.airTime = 1;
  r.onGround = 0;
  r.aiRequest = 0x1000;
  r.velY = -0x14000;
  r.aiAirMoveTimer = 0;
  r.velX = r.aiReverse != 0 ? -0x46186 : 0x46186;
  r.velZ = 0;
}

// Jump action bits: bit 2 names the direction they apply to, bits 0-1 the
// jump.
void ApplyJumpBits(Racer& r, s32 bits) {
  if (((bits >> 2) & 1) != r.aiReverse) return;
  switch (bits & 3) {
    case 1:
      r.aiRequest = 1;
      r.aiAirMoveTimer = 0;
      break;
    case 2:
      r.aiRequest = 1;
      r.aiAirMoveTimer = AirMoveTime(r, AirMoveTimeA);
      break;
    case 3:
      if (Course == COURSE_FACTORY) {
        if (r.aiSection == 0) {
          FixedLaunch(r);
        } else {
          r.aiRequest = 1;
          r.aiAirMoveTimer = AirMoveTime(r, AirMoveTimeB);
        }
      } else if (Course == COURSE_RUIN) {
        FixedLeap(r);
      } else {
        r.aiRequest = 1;
        r.aiAirMoveTimer = AirMoveTime(r, AirMoveTimeA);
      }
      break;
    default: break;
  }
}

// The heading of an action: forward, and reverse (-1: none that way).
void HoldActionHeading(Racer& r, s32 forward, s32 reverse) {
  const s32 h = r.aiReverse != 0 ? reverse : forward;
  if (h >= 0) HoldHeading(r, h * 256);
}

// One segment of the walk: the current node's lane point, the next node's
// and the horizontal length between them (at least 1).
struct Segment {
  LanePoint p0, p1;
  s32 length;
};

Segment CurrentSegment(Racer& r) {
  Segment seg;
  seg.p0 = PointAtLane(AIPathRecord(r.aiSection, r.aiNode), r.aiLane);
  // The next node as NextPathNode gives it, which plans it when the ring
  // does not hold it yet; the read cursor stays where it was.
  s32 node = r.aiNode;
  s32 section = r.aiSection;
  const s32 read = r.aiRingRead;
  NextPathNode(&r, &node, &section);
  r.aiRingRead = read;
  seg.p1 = PointAtLane(AIPathRecord(section, node), r.aiLane);
  const s64 dx = s64{seg.p1.x} - seg.p0.x;
  const s64 dz = s64{seg.p1.z} - seg.p0.z;
  // Coincident nodes count as one unit apart, so the walk always ends.
  seg.length = std::max<s32>(static_cast<s32>(IntegerSquareRoot(static_cast<u64>(dx * dx + dz * dz))), 1);
  return seg;
}

bool SameSegment(const Segment& a, const Segment& b) {
  return a.length == b.length && a.p0.x == b.p0.x && a.p0.y == b.p0.y && a.p0.z == b.p0.z && a.p1.x == b.p1.x &&
         a.p1.y == b.p1.y && a.p1.z == b.p1.z;
}

// What a step of the walk reads and changes: the carrot's node, the route
// ring and the random-byte cursor (an alternative route draws from it).
struct RouteState {
  s32 node, section, read, write, random;
  s16 start[16];
  u8 spanSection[16], count[16];
};

RouteState RouteStateOf(const Racer& r) {
  RouteState s{r.aiNode, r.aiSection, r.aiRingRead, r.aiRingWrite, RandomByteIndex, {}, {}, {}};
  std::copy_n(r.aiRingStart, 16, s.start);
  std::copy_n(r.aiRingSection, 16, s.spanSection);
  std::copy_n(r.aiRingCount, 16, s.count);
  return s;
}

// Whether every later step of the walk does what the one from `before` to
// the racer's state did. A step reads the route state alone (the lane, the
// race and the racers' places stay as they are while the walk goes on), so
// it repeats when it left that state as it found it; and also when it only
// wrote spans like those already there into a ring whose 16 spans are all
// alike, with the read cursor 16 or more spans behind the write cursor (out
// of the span search's reach), so that where the spans stand changes
// nothing it does. A carrot on a section of one point or of none plans two
// one-node spans for each unit of distance it covers; after the first
// steps, the rest of them are taken at once.
bool StepRepeats(const RouteState& before, const Racer& r) {
  const RouteState after = RouteStateOf(r);
  if (after.node != before.node || after.section != before.section || after.read != before.read ||
      after.random != before.random || !std::equal(before.start, before.start + 16, after.start) ||
      !std::equal(before.spanSection, before.spanSection + 16, after.spanSection) ||
      !std::equal(before.count, before.count + 16, after.count)) {
    return false;
  }
  if (after.write == before.write) return true;
  if (after.write < before.write || before.read > before.write - 16) return false;
  for (int i = 1; i < 16; ++i) {
    if (after.start[i] != after.start[0] || after.spanSection[i] != after.spanSection[0] ||
        after.count[i] != after.count[0]) {
      return false;
    }
  }
  return true;
}

// Whether the alternative route's switch or gate condition lets the
// driver take it.
bool RouteOpen(const Racer& r, s32 condition) {
  if (condition >= 1 && condition <= 63) {
    const s32 k = condition - 1;
    // A switch the course does not have keeps its route closed.
    if (k >= CollSwitchCount) return false;
    const s16 state = CollSwitchState(k);
    if (Course == COURSE_FACTORY || Course == COURSE_RUIN) return state == 0;
    return !(state != 0 && r.rings < CollSwitchAt(k).ringCost);
  }
  if (condition == 64) return FactoryGateA != 0;
  if (condition == 65) return FactoryGateB != 0;
  return true;
}

// Whether the driver leaves for alternative section `alt` here.
bool TakeAlternative(const Racer& r, s32 alt) {
  if (alt < 1) return false;
  const std::size_t at =
      static_cast<std::size_t>(alt - 1) * AITailRowBytes + static_cast<std::size_t>(TypeIndex(r.type)) * 5;
  if (at + 5 > AITailCapacity) return false;
  const u8* e = &AITail[at];
  const s32 roll = NextRandomByte() * 100 >> 8;
  s32 ahead = e[0], behind = e[1];
  const s32 near = e[2], any = e[3], condition = e[4];
  const bool leads = r.place < Players[0].place;
  if (behind > 50 && leads) {
    if (EmeraldTaken != 0) behind /= 3;
    const s32 difficulty = DriverDifficulty();
    if (difficulty == 0) behind = 0;
    if (difficulty == 1) behind = 10;
  } else if (ahead > 50 && EmeraldTaken != 0 && leads) {
    ahead += 40;
  }
  if (!RouteOpen(r, condition)) return false;
  const s32 gap = PathGap(r);
  if (gap > GapLow && gap < GapHigh) return roll < near || roll < any;
  const s32 divisor = GapDivisor != 0 ? GapDivisor : 1;
  if (gap > 0 && ahead > 50) ahead += gap * 16 / divisor;
  if (gap < 0 && behind > 50) behind -= gap * 64 / divisor;
  return (gap > 0 && roll < ahead) || (gap < 0 && roll < behind) || roll < any;
}

void RejoinRoute(Racer& r) {
  r.aiBrakeCount = 0;
  r.aiCarrotAccel = r.aiCarrotUp;
  r.aiRingRead = r.aiRingWrite;
  r.wallsOff = 120;
  const s32 slot = r.aiRingWrite & 15;
  // The empty ring's mark names no section: the carrot keeps its node.
  if (r.aiRingSection[slot] < AISectionCount && r.aiRingCount[slot] != 0) {
    r.aiSection = r.aiRingSection[slot];
    r.aiNode = r.aiReverse != 0 ? r.aiRingStart[slot] : r.aiRingStart[slot] + r.aiRingCount[slot] - 1;
  }
  r.aiRunDistance = 0;
  r.aiNodeCount = 0;
  r.aiCarrotRun = 0;
  r.aiCarrotDist = 0;
}

}  // namespace

void ApplyActionByte(Racer* racer, u8 byte, s32 newKey) {
  Racer& r = *racer;
  const s32 action = byte >> 4;
  const s32 n = byte & 15;
  const bool grounded = r.airTime == 0;
  switch (action) {
    case 0:
      if (n == 8) {
        // The attack request of character 3, then nothing more.
        const u8 v = NextRandomByte();
        if (newKey != 0 && v > 192 && r.type == 3 && r.aiReverse == 0) r.aiRequest = 0x800;
      } else if (n >= 9) {
        const u8 v = NextRandomByte();
        if (newKey != 0 && v <= 32) ApplyJumpBits(r, n & 7);
      } else {
        ApplyJumpBits(r, n);
      }
      break;
    case 1:
      if (grounded) HoldActionHeading(r, n, -1);
      break;
    case 2:
      if (grounded) HoldActionHeading(r, -1, (n + 8) & 15);
      break;
    case 3:
      if (grounded) HoldActionHeading(r, n, (n + 8) & 15);
      break;
    case 4:
      if (r.aiResync == 0) {
        r.aiResync = 1;
        r.aiSection = n;
      }
      if (newKey != 0) SetRespawnPoint(r, n);
      break;
    case 5:
      if (newKey != 0) SetRespawnPoint(r, n);
      break;
    case 6:
      if (grounded) HoldActionHeading(r, n, (n - 4) & 15);
      break;
    case 7:
      if (grounded) HoldActionHeading(r, n, (n + 4) & 15);
      break;
    case 15:
      if (grounded) {
        HoldActionHeading(r, n, (n + 8) & 15);
        if (newKey != 0) SetRespawnPoint(r, r.aiSection);
      }
      break;
    default: {
      // 8 to 14: the carrot jumps to a node of the section.
      s32 node = (byte & 0x7F) * 2;
      if (r.aiReverse != 0) node -= 6;
      // A node past the section (or before it, reversing) stays as it is:
      // its record is read modulo the section, and the next plan takes it
      // into the section.
      r.aiNode = node;
      RefreshDriverSpeeds(racer);
      r.aiBrakeCount = 0;
      r.aiCarrotRun = 0;
      r.aiCarrotDist = 200;
      EmptyRouteRing(racer);
      r.aiCarrotAccel = r.aiCarrotUp;
      break;
    }
  }
}

u8 ActionByteUnder(const Racer& r, u16* key) {
  if (r.floorFound == 1) {
    const s32 first = r.floorIndex >= 0 && r.floorIndex < CollFloorCount ? CollFloorAt(r.floorIndex).firstQuad : 0;
    const s32 k = first + r.floorQuad;
    *key = static_cast<u16>(k);
    // A key past the block reads as no action.
    return k >= 0 && k < static_cast<s32>(AIBlockBytes) ? AIBlock[k] : 0;
  }
  const s32 cellX = GridCellX > 0 ? GridCellX : 1;
  const s32 cellZ = GridCellZ > 0 ? GridCellZ : 1;
  const s32 cell = ((r.z >> 12) - GridOriginZ) / cellZ * 32 + ((r.x >> 12) - GridOriginX) / cellX;
  *key = static_cast<u16>(cell + 0x8000);
  // Outside the grid there is no action.
  return cell >= 0 && cell < static_cast<s32>(AICellGridBytes) ? AICellGrid[cell] : 0;
}

void UpdateRacerAI(Racer* racer) {
  Racer& r = *racer;
  // A waiting or tagged driver has no carrot.
  if (r.hitFlag != 0) {
    r.aiStuckTimer = 0;
    r.wallsOff = 0;
    return;
  }

  // Wander.
  r.aiWander = S16(SinTable[(r.aiWanderClock * 16) & 0xFFF]);
  r.aiWanderClock = static_cast<u16>(r.aiWanderClock + 1);
  if (r.aiLanePos < r.aiLaneTarget) {
    ++r.aiLanePos;
  } else if (r.aiLanePos > r.aiLaneTarget) {
    --r.aiLanePos;
  } else {
    if (r.aiLaneTarget > 127) {
      --r.aiLaneTarget;
    } else if (r.aiLaneTarget < 127) {
      ++r.aiLaneTarget;
    }
    r.aiLanePos = r.aiLaneTarget;
  }

  // Lanes: swerve round a driver just ahead.
  if (RivalRace()) {
    r.aiLaneTarget = 128;
  } else {
    for (int i = 1; i < 5; ++i) {
      const Racer& other = *RacerTable[i];
      if (&other == &r || other.aiSection != r.aiSection) continue;
      const s32 ahead = other.aiNode - r.aiNode;
      if (ahead < 1 || ahead > 4) continue;
      r.aiLaneTarget = S16(128 + SwerveOffset);
      if (--SwerveCount == -1) {
        SwerveOffset = -SwerveOffset;
        SwerveCount = 8;
      }
      break;
    }
  }

  // The lane this frame.
  r.aiLane = S16(std::clamp<s32>(r.aiLanePos + (r.aiWander >> 9), 64, 192));

  // The jump flags of the current record, near the carrot.
  {
    const s64 dx = (s64{r.x} - s64{r.aiTargetX} * 4096) >> 16;
    const s64 dz = (s64{r.z} - s64{r.aiTargetZ} * 4096) >> 16;
    if (dx * dx + dz * dz < 2048) {
      const u8 flags = AIPathRecord(r.aiSection, r.aiNode).flags;
      if ((flags & 1) != 0) r.aiAirMoveTimer = 0;
      if ((flags & 2) != 0) r.aiAirMoveTimer = S16(AirMoveTimeA[TypeIndex(r.type)]);
      if ((flags & 4) != 0) r.aiAirMoveTimer = S16(AirMoveTimeB[TypeIndex(r.type)]);
      if ((flags & 7) != 0) {
        r.aiRequest = 1;
        r.aiAirMoveTimer = S16(r.aiAirMoveTimer * (256 - AISpeed) / 256);
      }
    }
  }

  // The action byte under the racer, and the steering noise.
  u16 key = 0;
  const u8 byte = ActionByteUnder(r, &key);
  if (key == r.aiLastKey && byte != 0) {
    s32 noise = r.aiNoise >= 1 ? r.aiNoise + 8 : r.aiNoise - 8;
    if (noise > 0xFFF || noise < -0xFFF) noise = 0x4000;
    r.aiNoise = S16(noise);
  } else {
    r.aiNoise = S16((NextRandomByte() & 2) - 1);
  }
  r.aiHeadingHold = 0;
  ApplyActionByte(&r, byte, key != r.aiLastKey ? 1 : 0);
  r.aiLastKey = key;

  // Noise on a held heading.
  if (r.aiHeadingHold != 0) {
    if (r.aiNoise == 0x4000) {
      r.wallsOff = 2;
    } else if (r.aiNoise > 240) {
      r.aiTargetHeading = S16((r.aiTargetHeading + r.aiNoise - 240) & 0xFFF);
    } else if (r.aiNoise < -240) {
      r.aiTargetHeading = S16((r.aiTargetHeading + r.aiNoise + 240) & 0xFFF);
    }
  }

  // Distances to the carrot, from the racer and from where it was when
  // the braking began.
  r.aiCarrotRun = S16(r.aiCarrotRun + (r.aiCarrotSpeed >> 8));
  if (r.aiBrakeCount == 0) {
    r.aiLastX = r.x >> 12;
    r.aiLastZ = r.z >> 12;
  }
  const s64 rx = s64{r.x >> 12} - r.aiTargetX, rz = s64{r.z >> 12} - r.aiTargetZ;
  const s64 d1 = rx * rx + rz * rz;
  const s64 lx = s64{r.aiLastX} - r.aiTargetX, lz = s64{r.aiLastZ} - r.aiTargetZ;
  const s64 d0 = lx * lx + lz * lz;
  if (r.wallsOff > 0) --r.wallsOff;

  // The stuck timer.
  if (r.aiStuckTimer != 0) {
    --r.aiStuckTimer;
    if (s64{r.aiRunDistance} + r.aiCarrotDist > 800000) {
      r.aiStuckTimer = 0;
    } else if (r.aiStuckTimer == 0) {
      RejoinRoute(r);
    }
  }

  // The carrot meets the racer.
  if (d0 - d1 > (r.aiBrakeCount > 1 ? 65736 : 200) && d1 < 120000) {
    r.aiNodeCount = 0;
    r.aiCarrotRun = 0;
    r.aiBrakeCount = 0;
    r.aiCarrotAccel = r.aiCarrotUp;
  }

  // The braking cycle.
  if (r.aiCarrotAccel == r.aiCarrotUp && r.aiCarrotRun > r.aiCarrotLead) {
    r.aiCarrotAccel = -static_cast<s32>(r.aiCarrotBrake);
    if (r.aiBrakeCount == 0) {
      r.aiBrakeCount = 1;
      if (r.aiStuckTimer == 0) {
        r.aiStuckTimer = 150;
        r.aiRunDistance = 0;
      }
    } else if (r.aiBrakeCount == 2) {
      r.aiBrakeCount = 3;
    }
  }
  if (r.aiCarrotRun <= -450 && r.aiBrakeCount == 1) {
    r.aiBrakeCount = 2;
    r.aiCarrotAccel = r.aiCarrotUp;
  }
  if (r.aiCarrotRun <= -750) {
    r.aiBrakeCount = 0;
    r.aiCarrotAccel = r.aiCarrotUp;
  }

  // The carrot's speed and distance.
  r.aiCarrotSpeed = std::clamp(WrapAdd(r.aiCarrotSpeed, r.aiCarrotAccel), -r.aiCarrotMax, r.aiCarrotMax);
  if (r.trailActive >= 3) {
    if (r.trailActive == 3) {
      EmptyRouteRing(&r);
      r.aiCarrotDist = 0;
      r.aiCarrotAccel = r.aiCarrotUp;
    }
    // The trail step's length; none past the end of the dash route.
    const s32 e = r.trailActive / 3 - 1;
    s32 length = 0;
    if (PathList[6] != nullptr && e >= 0 && e < PathCount[6]) {
      const s64 a = PathList[6][e].x, b = PathList[6][e].y;
      length = static_cast<s32>(IntegerSquareRoot(static_cast<u64>(a * a + b * b)));
    }
    r.aiCarrotDist = WrapAdd(r.aiCarrotDist, WrapMul(length, 256));
  } else if (r.inChannel != 0) {
    r.aiCarrotDist = WrapAdd(r.aiCarrotDist, r.aiCarrotUp >> 4);
  } else {
    r.aiCarrotDist = WrapAdd(r.aiCarrotDist, r.aiCarrotSpeed);
  }

  // The walk along the path. A step that repeats itself (StepRepeats) is
  // taken as many times as the distance asks at once.
  Segment seg = CurrentSegment(r);
  while (r.aiCarrotDist < 0) {
    const RouteState before = RouteStateOf(r);
    --r.aiNodeCount;
    PrevPathNode(&r, &r.aiNode, &r.aiSection);
    seg = CurrentSegment(r);
    r.aiCarrotDist += seg.length * 256;
    if (r.aiCarrotDist < 0 && StepRepeats(before, r)) {
      // The steps still to take: until the distance is no longer negative.
      const s32 step = seg.length * 256;
      const s32 steps = (-(r.aiCarrotDist + 1)) / step + 1;
      r.aiNodeCount -= steps;
      r.aiRingWrite += steps * (r.aiRingWrite - before.write);
      r.aiCarrotDist = static_cast<s32>(r.aiCarrotDist + s64{steps} * step);
    }
  }
  while ((r.aiCarrotDist >> 8) >= seg.length) {
    const RouteState before = RouteStateOf(r);
    const Segment walked = seg;
    ++r.aiNodeCount;
    const bool last = NextPathNode(&r, &r.aiNode, &r.aiSection) == 1;
    if (last) r.aiRunDistance = WrapAdd(r.aiRunDistance, seg.length * 256);
    r.aiCarrotDist -= seg.length * 256;
    seg = CurrentSegment(r);
    if ((r.aiCarrotDist >> 8) >= seg.length && SameSegment(seg, walked) && StepRepeats(before, r)) {
      // The steps still to take: while a whole segment of distance is left.
      const s32 steps = (r.aiCarrotDist >> 8) / seg.length;
      r.aiNodeCount += steps;
      if (last) r.aiRunDistance = WrapAdd(r.aiRunDistance, WrapMul(steps, seg.length * 256));
      r.aiRingWrite += steps * (r.aiRingWrite - before.write);
      r.aiCarrotDist -= steps * seg.length * 256;
    }
  }
  const s64 along = r.aiCarrotDist >> 8;
  r.aiTargetX = static_cast<s32>(seg.p0.x + (s64{seg.p1.x} - seg.p0.x) * along / seg.length);
  r.aiTargetY = seg.p0.y;
  r.aiTargetZ = static_cast<s32>(seg.p0.z + (s64{seg.p1.z} - seg.p0.z) * along / seg.length);
}

s32 NextPathNode(Racer* racer, s32* node, s32* section) {
  Racer& r = *racer;
  const bool reverse = r.aiReverse != 0;
  s32 n = reverse ? *node - 1 : *node + 1;
  s32 sec = *section;

  // The planned route, from the read span to the last span written (at
  // most the ring's 16 spans).
  for (s32 k = std::max(r.aiRingRead, r.aiRingWrite - 15); k <= r.aiRingWrite; ++k) {
    const s32 slot = k & 15;
    if (r.aiRingSection[slot] != sec) continue;
    const s32 start = r.aiRingStart[slot];
    const s32 count = r.aiRingCount[slot];
    if (n < start || n >= start + count) continue;
    r.aiRingRead = k;
    *node = n;
    if (k != r.aiRingWrite) return 0;
    // The last span: its far end is the last node planned.
    return n == (reverse ? start : start + count - 1) ? 1 : 0;
  }
  // Plan the node: the record's branch, and its alternative route.
  const AILineRecord& record = AIPathRecord(sec, *node);
  s32 alt = std::abs(static_cast<s32>(record.altRoute)) - 1;
  if (record.branch != 0) {
    sec = std::abs(static_cast<s32>(record.branch)) - 1;
    n = record.branchNode;
  }
  n = WrapNode(n, AISectionLength(sec));
  if (SubMode == SUB_TAG || RivalRace()) alt = -1;

  // An alternative route may be taken instead.
  if (alt >= 1 && r.trailActive == 0 && TakeAlternative(r, alt)) {
    sec = alt;
    n = 0;
  }

  // The ring grows by the node, or a span starts with it.
  const s32 last = r.aiRingWrite & 15;
  bool grown = false;
  if (r.aiRingSection[last] == sec && r.aiRingCount[last] < 64) {
    if (!reverse && n == r.aiRingStart[last] + r.aiRingCount[last]) {
      ++r.aiRingCount[last];
      grown = true;
    } else if (reverse && n == r.aiRingStart[last] - 1) {
      ++r.aiRingCount[last];
      --r.aiRingStart[last];
      grown = true;
    }
  }
  if (!grown) {
    ++r.aiRingWrite;
    const s32 slot = r.aiRingWrite & 15;
    r.aiRingSection[slot] = static_cast<u8>(sec);
    r.aiRingStart[slot] = S16(n);
    r.aiRingCount[slot] = 1;
  }
  *node = n;
  *section = sec;
  return 1;
}

s32 PrevPathNode(Racer* racer, s32* node, s32* section) {
  Racer& r = *racer;
  const bool reverse = r.aiReverse != 0;
  const s32 slot = r.aiRingRead & 15;
  const bool same = r.aiRingSection[slot] == *section;
  const s32 start = r.aiRingStart[slot];
  const s32 last = start + r.aiRingCount[slot] - 1;
  if (same && (reverse ? *node < last : *node > start)) {
    *node += reverse ? 1 : -1;
    return 0;
  }
  // Back into the previous span. The first span of the ring (after it was
  // emptied, the empty mark) has none before it: the node stays.
  if (r.aiRingRead <= 0) return 0;
  --r.aiRingRead;
  if (r.aiRingRead == 0 || (r.aiRingRead & 15) == (r.aiRingWrite & 15)) return 0;
  const s32 prev = r.aiRingRead & 15;
  if (r.aiRingSection[prev] >= AISectionCount || r.aiRingCount[prev] == 0) return 0;
  *section = r.aiRingSection[prev];
  *node = reverse ? r.aiRingStart[prev] : r.aiRingStart[prev] + r.aiRingCount[prev] - 1;
  return 0;
}

}  // namespace tarvex
