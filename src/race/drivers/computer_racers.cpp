// The computer drivers' set-up, derived speeds, catch-up and the per-frame
// updates of the five-racer race and the rival race.
#include "race/drivers/computer_racers.h"

#include <algorithm>

#include "race/racers/movement.h"
#include "race/race_math.h"
#include "race/racers/racer_control.h"
#include "race/ground/terrain.h"
#include "base/debug_log.h"
#include "base/settings.h"

namespace tarvex {

// Slot 0 is the player and 1 to 4 are the drivers. The driver loops go through this table, while
// PathGap and UpdateCatchUp read the player from Players[0], so the two have to agree; InitRacers
// restores the order.
Racer* RacerTable[5] = {&Players[0], &Players[1], &Players[2], &Players[3], &Players[4]};
u16 AIBaseSpeed = 0;
// UpdateCatchUp works this out from AIBaseSpeed each time, so its factors do not pile up from
// frame to frame.
u16 AISpeed = 0;
s16 AIStartDelay = 0;
s32 AIStartNode = 0;
s32 CarrotUp = 0;
s32 CarrotBrake = 0;
s32 CarrotLead = 0;
s32 CarrotMax = 0;
s32 SwerveOffset = 0;
s32 SwerveCount = 0;
s32 TagRange = 0;
s32 CatchUpRange = 0;
s32 GapLow = 0;
s32 GapHigh = 0;
s32 GapDivisor = 0;

// Indexed by course, with row 0 for no course, and by the player's type; a higher value slows the
// drivers. SetDifficulty takes off value * (b + 1) / 32, so 229 costs 14 at b 1 and 42 at b 5.
const u8 DriverHandicap[CourseCount + 1][10] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0},       {48, 64, 48, 64, 64, 0, 0, 0, 0, 0},
    {229, 0, 0, 16, 0, 0, 0, 0, 0, 0},    {16, 16, 16, 32, 32, 0, 0, 0, 0, 0},
    {38, 43, 43, 48, 48, 0, 0, 0, 0, 0},  {8, 16, 16, 40, 48, 0, 0, 0, 0, 0},
};

// Not symmetric: [0][1] is 48 but [1][0] is 14, so the order of the indices matters. The diagonal
// is 16 throughout.
const u8 TagRangeTable[10][10] = {
    {16, 48, 24, 63, 56, 16, 30, 20, 40, 40}, {14, 16, 24, 60, 52, 16, 30, 20, 40, 40},
    {15, 44, 16, 62, 54, 16, 30, 20, 40, 40}, {8, 24, 26, 16, 25, 16, 30, 20, 40, 40},
    {13, 20, 18, 22, 16, 16, 30, 20, 40, 40}, {16, 48, 24, 63, 56, 16, 30, 20, 40, 40},
    {16, 48, 24, 63, 56, 16, 16, 20, 40, 40}, {16, 48, 24, 63, 56, 16, 30, 16, 40, 40},
    {16, 48, 24, 63, 56, 16, 30, 20, 16, 40}, {16, 48, 24, 63, 56, 16, 30, 20, 40, 16},
};

namespace {

// range and gapLow are compared with PathGap results, so they are in its units, progress >> 21.
struct CourseCatchUp {
  s32 range, gapLow, gapHigh, divisor;
};
// Courses 1-5.
constexpr CourseCatchUp kCatchUp[CourseCount] = {
    {78, -3, 10, 80}, {102, -4, 12, 96}, {200, -3, 10, 80}, {200, -3, 10, 80}, {49, -2, 5, 32},
};

// Has static storage because AIPathRecord returns a reference to it.
const AILineRecord kNoRecord{};

// The carrot constants of a speed value.
s32 CarrotUpOf(s32 s) { return 4500 * s / 256; }
// s is AISpeed + 128, so a speed of 128 gives 256 and the plain factors 4500, 750 and 550.
s32 CarrotBrakeOf(s32 s) { return 750 * s / 256; }
s32 CarrotLeadOf(s32 s) { return 550 * s / 256; }
// Not divided by 256: speeds of 32 to 200 give 15360 to 31488.
s32 CarrotMaxOf(s32 s) { return 96 * s; }

// Each division truncates, so the order counts: topSpeed 1000 at s 202 gives 1125, then 887.
s32 DriverTopSpeed(const CharacterPhysicsRow& p, s32 s) { return p.topSpeed * 36 / 32 * s / 256; }

// Zeroes the driver block of the record, aiTopSpeed to aiCarrotRun.
void ClearDriverBlock(Racer& r) {
  // The clear includes hitFlag and collisionRadius, so it has to come before any set-up value is
  // written.
  r.aiTopSpeed = r.aiAccel = 0;
  r.aiTargetHeading = r.lockFrames = 0;
  r.aiDrag = r.aiGrip = r.aiSection = r.aiCarrotDist = r.aiCarrotSpeed = r.aiCarrotAccel = 0;
  r.aiRespawnX = r.aiRespawnY = r.aiRespawnZ = 0;
  r.aiTargetX = r.aiTargetY = r.aiTargetZ = 0;
  r.aiLastX = r.aiLastZ = r.aiNodeCount = r.aiSectionLength = 0;
  r.aiRingWrite = r.aiRingRead = 0;
  r.aiRespawnTimer = r.aiRespawnSection = 0;
  r.aiHeadingHold = r.aiResync = 0;
  for (s16& v : r.aiRingStart) v = 0;
  for (u8& v : r.aiRingSection) v = 0;
  for (u8& v : r.aiRingCount) v = 0;
  r.aiNode = r.aiRunDistance = r.aiCarrotMax = 0;
  r.aiCarrotLead = r.aiNoise = 0;
  r.aiSpeedUsed = r.aiLastKey = r.aiCarrotUp = r.aiCarrotBrake = 0;
  r.hitFlag = r.aiTurnTimer = r.aiTurnRate = r.collisionRadius = 0;
  r.aiLanePos = r.aiWander = r.aiLaneTarget = r.aiReverse = r.aiBrakeCount = r.aiLane = 0;
  r.aiWanderClock = 0;
  r.aiStuckTimer = r.aiAirMoveTimer = 0;
  r.aiRequest = 0;
  r.wallsOff = r.aiCarrotRun = 0;
}

// The nearest node of a section to the racer, as an index within the
// section; -1 for an empty section, which has no node (every node of it
// reads as a record of zeros).
s32 NearestNodeOfSection(const Racer& r, s32 section) {
  const s32 count = AISectionLength(section);
  if (count <= 0) return -1;
  return FindNearest2DShort(&AILine[AISections[section].first], PathSearchX(r.x, r.y), r.z >> 12, count);
}

// Collisions between the ten pairs of the race's racers, then the push
// apart of those sharing a channel section.
void CollidePairs(bool collide) {
  static constexpr int kPairs[10][2] = {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2},
                                        {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}};
  if (collide) {
    for (const auto& p : kPairs) CollideRacers(p[0], p[1]);
  }
  // Runs even when collide is false, and only after all ten collisions have been handled.
  for (const auto& p : kPairs) PushApartCharacters(RacerTable[p[0]], RacerTable[p[1]]);
}

void DriveRacer(Racer* racer) {
  UpdateRacerAI(racer);
  UpdateComputerRacer(racer);
  MoveCharacter(racer);
}

void RunComputerRacers(bool collide) {
  if (AIStartDelay > 0) --AIStartDelay;
  CollidePairs(collide);
  if (SubMode == SUB_TAG) {
    // Tag mode: one racer's place on the racing line a frame.
    const s32 i = FrameCounters[4];
    // The counter picks the racer, so one search is made a frame; values outside 0 to 4 make none
    // and never index the table.
    if (i >= 0 && i < 5) {
      Racer& r = *RacerTable[i];
      const s32 count = PathList[3] != nullptr ? TrackPathLength : 0;
      r.progress = static_cast<u32>(
          FindNearest3D(PathList[3], r.x >> 12, WrapSub(0, r.y) >> 12, r.z >> 12, count));
    }
  }
  // Comes before the driving, so a driver put back at its respawn point is driven from there in
  // the same frame.
  UpdateCatchUp();
  for (int i = 1; i < 5; ++i) DriveRacer(RacerTable[i]);
}

}  // namespace

s32 AISectionLength(s32 section) {
  if (section < 0 || section >= AISectionCount) return 0;
  return AISections[section].count;
}

const AILineRecord& AIPathRecord(s32 section, s32 node) {
  const s32 count = AISectionLength(section);
  // An empty section has no length to wrap by, so it is answered before WrapNode; this also covers
  // the -1 that NearestNodeOfSection gives.
  if (count <= 0) return kNoRecord;
  return AILine[AISections[section].first + WrapNode(node, count)];
}

s32 PathGap(const Racer& racer) {
  // Positive when the racer is ahead of the player. The casts come before the subtraction, so a
  // racer 5 units behind gives -5 and not a huge unsigned number.
  return static_cast<s32>(racer.progress >> 21) - static_cast<s32>(Players[0].progress >> 21);
}

s32 PathSearchX(s32 x, s32 y) {
  // x sits in the upper half of a word and y is added below it, so a negative y borrows one from
  // x: 100 with a y of -5 gives 99, with a y of 5 it stays 100 (both after the shift by 12). Bits
  // of x above the 16 kept are lost.
  const s32 high = static_cast<s32>(static_cast<u32>(x >> 12) << 16);
  return WrapAdd(high, y >> 12) >> 16;
}

void EmptyRouteRing(Racer* racer) {
  racer->aiRingWrite = 0;
  racer->aiRingRead = 0;
  // ClearDriverBlock leaves 0 in this slot, so the marker has to be written after it, as
  // InitRacers does.
  racer->aiRingSection[0] = NoRingSection;
}

s32 DriverDifficulty() { return GameSettings.Difficulty; }

bool RivalRace() { return RacePhase == 1; }

void SetDifficulty(s32 difficulty) {
  const s32 d = std::clamp(difficulty, 0, 2);
  // Difficulties 0, 1 and 2 become 1, 3 and 5, which select the bases 56, 80 and 128.
  s32 b = 2 * d + 1;
  const s32 player = TypeIndex(Players[0].type);
  if ((player == 9 && Course == COURSE_EMERALD) || GameMode == MODE_RIVAL_INTRO) b = 5;
  const s32 base = b == 1 ? 56 : b == 3 ? 80 : 128;
  const s32 course = Course >= COURSE_NONE && Course <= COURSE_EMERALD ? Course : COURSE_NONE;
  // On course 1 with player type index 0 and b 3 this is 80 - 48 * 4 / 32 = 74.
  s32 speed = base - DriverHandicap[course][player] * (b + 1) / 32;
  if (SubMode == SUB_TAG) speed /= 2;
  if (Course == COURSE_RUIN) {
    // The share follows d and not b, so a forced b of 5 does not change it: 54 at d 0 becomes 36,
    // 121 at d 2 becomes 91.
    speed -= d == 2 ? speed / 4 : speed / 3;
  }
  // The clamp comes last because the cuts can go too low: 53 halved in tag mode is 26 and is
  // raised to 32.
  AIBaseSpeed = static_cast<u16>(std::clamp(speed, 32, 200));
}

void SetCourseRaceConstants(s32) {
  // Sets AIBaseSpeed, from which AISpeed and then the carrot constants follow. InitRacers copies
  // these into the drivers, so this function has to run before it.
  SetDifficulty(DriverDifficulty());
  AISpeed = AIBaseSpeed;
  AIStartDelay = 90;
  // A course number outside the table takes the first row.
  const CourseCatchUp& c = kCatchUp[Course >= COURSE_ISLAND && Course <= COURSE_EMERALD ? Course - 1 : 0];
  CatchUpRange = c.range;
  GapLow = c.gapLow;
  GapHigh = c.gapHigh;
  GapDivisor = c.divisor;
  // A speed of 74 gives s 202, and with it CarrotUp 3550, CarrotBrake 591, CarrotLead 433 and
  // CarrotMax 19392.
  const s32 s = AISpeed + 128;
  CarrotUp = CarrotUpOf(s);
  CarrotBrake = CarrotBrakeOf(s);
  CarrotLead = CarrotLeadOf(s);
  CarrotMax = CarrotMaxOf(s);
}

void InitRacerMotion(Racer* racer) {
  Racer& r = *racer;
  ClearDriverBlock(r);
  const CharacterPhysicsRow& p = CharacterPhysics[TypeIndex(r.type)];
  const s32 s = AISpeed + 128;
  r.aiTopSpeed = DriverTopSpeed(p, s);
  r.aiAccel = p.accel * s / 256;
  r.aiTurnRate = static_cast<s16>(p.turnRate * 3 / 2);
  r.aiDrag = p.drag / 2;
  r.aiGrip = p.grip * 4;
  const s32 size = CharacterSize[TypeIndex(r.type)];
  // A size of 64 gives a radius of 72 in tag mode and 56 otherwise.
  r.collisionRadius = static_cast<s16>(SubMode == SUB_TAG ? size * 9 / 8 : size * 7 / 8);
}

void RefreshDriverSpeeds(Racer* racer) {
  Racer& r = *racer;
  // Works only when AISpeed has moved since this driver's last refresh. Once lap is above 2 the
  // driver keeps the speeds it has.
  if (AISpeed == r.aiSpeedUsed || r.lap > 2) return;
  const s32 s = AISpeed + 128;
  r.aiSpeedUsed = AISpeed;
  r.aiCarrotUp = static_cast<u16>(CarrotUpOf(s));
  r.aiCarrotBrake = static_cast<u16>(CarrotBrakeOf(s));
  r.aiCarrotLead = static_cast<s16>(CarrotLeadOf(s));
  r.aiCarrotMax = CarrotMaxOf(s);
  const CharacterPhysicsRow& p = CharacterPhysics[TypeIndex(r.type)];
  r.aiTopSpeed = DriverTopSpeed(p, s);
  r.aiAccel = p.accel * s / 256;
  r.aiGrip = p.grip * 4 * s / 256;
}

void CheckActionKeys() {
  for (s32 i = 0; i < CollFloorCount; ++i) {
    const CollFloor f = CollFloorAt(i);
    if (s32{f.firstQuad} + f.quadCount > static_cast<s32>(AIBlockBytes)) {
      DebugLog("InitRacers: floor keys past the action block read as no action\n");
      // Stops at the first such floor, so the log gets one line; the floors are left unchanged.
      return;
    }
  }
}

void InitRacers() {
  SwerveOffset = 48;
  SwerveCount = 12;
  for (int i = 0; i < 5; ++i) RacerTable[i] = &Players[i];
  CheckActionKeys();

  const Racer& player = Players[0];
  // An empty main lap has no nearest node: -1.
  AIStartNode = FindNearest2DShort(AILine, PathSearchX(player.x, player.y), player.z >> 12, AISectionLength(0));
  // On these two courses a fixed node replaces the search result, even a -1.
  if (Course == COURSE_CITY) AIStartNode = 166;
  if (Course == COURSE_EMERALD) AIStartNode = 168;

  InitRacerMotion(&Players[0]);
  for (int i = 1; i < 5; ++i) {
    Racer& r = Players[i];
    // Has to be first in the loop, since it clears the block that the lines below fill.
    InitRacerMotion(&r);
    r.aiLanePos = 127;
    r.aiLaneTarget = 128;
    r.aiNode = AIStartNode;
    r.aiSection = 0;
    r.aiCarrotDist = 0;
    r.aiCarrotSpeed = r.aiCarrotAccel = CarrotUp;
    r.heading = player.heading & 0xFFF;
    r.aiTargetHeading = static_cast<s16>(player.heading & 0xFFF);
    r.aiCarrotUp = static_cast<u16>(CarrotUp);
    r.aiCarrotBrake = static_cast<u16>(CarrotBrake);
    r.aiCarrotMax = CarrotMax;
    r.aiCarrotLead = static_cast<s16>(CarrotLead);
    // Marks the copied constants as current, so RefreshDriverSpeeds leaves them alone until
    // AISpeed changes.
    r.aiSpeedUsed = AISpeed;
    EmptyRouteRing(&r);
    r.aiReverse = 0;
    if (SubMode == SUB_TAG) {
      r.aiTurnTimer = 180;
      r.aiReverse = static_cast<s16>(i & 1);
      if ((i & 1) != 0) {
        // Drivers 1 and 3 start facing the other way: 0x800 is half of 4096 steps, and the mask
        // brings 0xC00 + 0x800 round to 0x400.
        r.heading = (r.heading + 0x800) & 0xFFF;
        if (Course == COURSE_EMERALD) r.aiNode = 165;
      }
    }
  }
}

void UpdateCatchUp() {
  const Racer& player = Players[0];
  // The reference driver: the leader, or second behind a leading player.
  const Racer* reference = nullptr;
  if (RivalRace()) {
    reference = RacerTable[1];
  } else {
    // When the player is not first, the leader is one of the drivers. If no driver holds the
    // wanted place, AISpeed stays as it was.
    const s16 wanted = player.place == 1 ? 2 : 1;
    for (int i = 1; i < 5 && reference == nullptr; ++i) {
      if (RacerTable[i]->place == wanted) reference = RacerTable[i];
    }
  }

  // AISpeed by the gap bands, in this order.
  if (reference != nullptr) {
    const s32 gap = PathGap(*reference);
    const s32 range = CatchUpRange;
    const s32 base = AIBaseSpeed;
    // The order of the tests decides the band. With range 78, GapLow -3 and base 74, a gap above
    // 39 gives 37, above 19 gives 64, below -78 gives 92, below -39 gives 111 and above -6 gives
    // 74. From -39 to -6 no branch applies and AISpeed keeps its last value.
    if (gap > range / 2) {
      AISpeed = static_cast<u16>(std::max(base / 2, 32));
    } else if (gap > range / 4) {
      AISpeed = static_cast<u16>(std::max(base * 7 / 8, 32));
    } else if (gap < -range) {
      AISpeed = static_cast<u16>(std::min(base * 5 / 4, 200));
    } else if (gap < -range / 2) {
      AISpeed = static_cast<u16>(std::min(base * 3 / 2, 200));
    } else if (gap > 2 * GapLow) {
      AISpeed = AIBaseSpeed;
    }
  }

  // The respawn check of one driver a frame.
  const s32 i = FrameCounters[4];
  if (i <= 0 || i >= 5) return;
  Racer& r = *RacerTable[i];
  // At speed 74 the limit is 812: 163 visits at 5 each, or 203 at 4, if nothing resets the timer.
  // A set hitFlag holds the timer still.
  s32 limit = 960 - 2 * r.aiSpeedUsed;
  if (SubMode == SUB_TAG) limit *= 2;
  if (r.hitFlag == 0) r.aiRespawnTimer = static_cast<u16>(r.aiRespawnTimer + (Course == COURSE_RUIN ? 4 : 5));
  if (r.aiRespawnTimer >= limit) {
    r.aiRespawnTimer = 0;
    // Raised to 2 just below, so the resync happens in this same call, using the position and
    // section restored here.
    r.aiResync = 1;
    r.x = r.aiRespawnX;
    r.y = r.aiRespawnY;
    r.z = r.aiRespawnZ;
    r.aiSection = r.aiRespawnSection;
  }
  // An idle driver goes from 0 to 1 and back to 0. After a resync at 2, the next visit leaves 3
  // and the one after reaches 4, which returns it to 0.
  r.aiResync = static_cast<s16>(r.aiResync + 1);
  if (r.aiResync == 2) {
    // Comes first because aiCarrotAccel below takes the refreshed aiCarrotUp.
    RefreshDriverSpeeds(&r);
    r.aiNode = NearestNodeOfSection(r, r.aiSection);
    r.aiBrakeCount = 0;
    r.aiCarrotRun = 0;
    r.aiCarrotDist = 2000;
    EmptyRouteRing(&r);
    r.aiCarrotAccel = r.aiCarrotUp;
  } else if (r.aiResync == 1 || r.aiResync == 4) {
    r.aiResync = 0;
  }
}

void UpdateComputerRacers() {
  if (RaceCountdown == 0) {
    RunComputerRacers(true);
  } else if (SubMode == SUB_TAG && RaceCountdown < 60) {
    // In tag mode the drivers already move at countdown values 1 to 59, without collisions, and
    // AIStartDelay is already counting down.
    RunComputerRacers(false);
  }
}

void UpdateComputerRival() {
  if (RaceCountdown != 0) return;
  // Same order as RunComputerRacers, reduced to one pair and one driver.
  if (AIStartDelay > 0) --AIStartDelay;
  CollideRacers(0, 1);
  PushApartCharacters(RacerTable[0], RacerTable[1]);
  UpdateCatchUp();
  DriveRacer(RacerTable[1]);
}

}  // namespace tarvex
