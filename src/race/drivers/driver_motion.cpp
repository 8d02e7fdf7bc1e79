// The computer drivers' own motion: jumps and air moves, gravity, the speed
// limits of catch-up and character abilities, steering toward the carrot,
// the tag-mode states and the spring flights.
//
// The velocity split and rebuild are those of pad-driven racer control,
// with 64-bit products; divisions truncate toward zero.
#include <algorithm>

#include "race/drivers/computer_racers.h"
#include "race/racers/movement.h"
#include "race/narrowing.h"
#include "race/race_math.h"
#include "race/racers/racer_control.h"
#include "race/ground/terrain.h"
#include "base/settings.h"
#include "base/tables.h"

namespace tarvex {

namespace {

using narrowing::S16;
using narrowing::S32;

constexpr s32 kDriverGravity = 0x3000;
constexpr s32 kDriverFallLimit = 0x25800;

// The route forgotten when a tag-mode driver turns or wakes.
void ResetTagRoute(Racer& r) {
  EmptyRouteRing(&r);
  r.aiCarrotDist = 0;
  r.aiCarrotRun = 0;
  r.aiRunDistance = 0;
  r.aiNodeCount = 0;
  r.aiBrakeCount = 0;
  r.aiStuckTimer = 0;
  r.aiRespawnTimer = 0;
  r.aiTurnTimer = 0;
}

// Jumps and the characters' air moves.
void JumpAndAirMove(Racer& r) {
  const CharacterPhysicsRow& p = CharacterPhysics[TypeIndex(r.type)];
  const s32 jump = -(p.jumpPower * 4096) / 2;
  if ((r.aiRequest & 1) != 0) {
    r.airTime = 1;
    r.onGround = 0;
    r.aiRequest = static_cast<u16>(r.aiRequest & ~1u);
    r.velY = jump;
  }
  if (r.onGround == 0 && r.aiAirMoveTimer != 0) {
    --r.aiAirMoveTimer;
    if (r.velY > 0) {
      switch (r.type) {
        case 1:
          r.abilityState = 1;
          r.velY -= 0x3000;
          break;
        case 2:
        case 7:
          r.abilityState = 4;
          r.velY -= 0x2E00;
          break;
        case 0:
          // The second jump.
          r.aiAirMoveTimer = 0;
          r.velY = WrapAdd(r.velY, jump);
          break;
        default: break;
      }
    }
  } else {
    r.aiAirMoveTimer = 0;
    r.abilityState = 0;
    r.aiRequest = static_cast<u16>(r.aiRequest & ~1u);
  }
  if (r.onGround != 0) r.aiRequest = 0;
}

// The tag-mode distances: the player's progress minus the driver's along
// the racing line, the shorter way round, and the same taken into 0 .. lap.
struct TagDistance {
  s32 shorter;
  s32 ahead;
  s32 half;
};

TagDistance TagDistanceTo(const Racer& r) {
  const s32 lap = TrackPathLength;
  const s32 d = static_cast<s32>(Players[0].progress) - static_cast<s32>(r.progress);
  if (lap <= 0) return {0, 0, 0};
  s32 shorter = d < 0 ? -d : d;
  if (shorter > lap / 2) shorter = lap - shorter;
  return {shorter, WrapNode(d, lap), lap / 2};
}

}  // namespace

void UpdateComputerRacer(Racer* racer) {
  Racer& r = *racer;
  const CharacterPhysicsRow& p = CharacterPhysics[TypeIndex(r.type)];

  // Boost, the ring cap and the position the frame starts from.
  if (r.boostTimer > 0) --r.boostTimer;
  if (EmeraldTaken != 0 && r.rings > 25) r.rings = 25;
  r.prevX = r.x;
  r.prevY = r.y;
  r.prevZ = r.z;

  // A channel steers the racer along itself.
  if (r.inChannel != 0) {
    FollowPathHeading(racer);
    return;
  }

  // The homing characters fire once locked long enough.
  if (r.type == 4 || r.type == 8) {
    const s32 fire = r.lockFrames >= (3 - DriverDifficulty()) * 8 + 4 ? 1 : 0;
    LaunchHomingAttack(racer, fire);
  }

  // Spring flights, else jumps and air moves.
  if (AISpring(racer) == 0) JumpAndAirMove(r);

  // Gravity.
  r.velY = std::min(WrapAdd(r.velY, kDriverGravity), kDriverFallLimit);
  r.y = WrapAdd(r.y, r.velY);

  // Limits.
  s32 g = r.aiGrip, k = r.aiDrag, a = r.aiAccel, t = r.aiTopSpeed;
  if (RivalRace()) {
    g *= 3;
  } else {
    const s32 gap = PathGap(r);
    if (gap > GapHigh || gap < 0) g *= 2;
    if (r.aiHeadingHold != 0) g *= r.aiHeadingHold;
    if (r.lap > 2 && r.aiTopSpeed > 68000) {
      r.aiTopSpeed = std::max(r.aiTopSpeed - 1200, 68000);
      t = r.aiTopSpeed;
    }
    if ((r.aiRequest & 0x1000) != 0) t = 300000;
    // The share of a lap between the driver and player 1, at most all.
    const s32 lap = TrackPathLength;
    const s64 f = lap > 0 ? std::min<s64>(256, s64{gap < 0 ? -gap : gap} * 256 / lap) : 0;
    if (gap < 0) {
      a = S32(a + s64{a} * f / 1024);
      t = S32(t + s64{t} * f / 1024);
    } else if (gap > 0) {
      a = S32(a - s64{a} * f / 1024);
      t = S32(t - s64{t} * f / 1024);
    }
  }

  // Character 3's attack.
  if (r.type == 3) {
    if ((r.aiRequest & 0x800) != 0 && r.attackTimer == 0) {
      r.attackTimer = 120;
      r.aiRequest = static_cast<u16>(r.aiRequest & ~0x800u);
    }
    if (r.attackTimer > 60) {
      t *= 2;
      a *= 4;
    }
    if (r.attackTimer > 0) --r.attackTimer;
  }

  // Standing starts at the character's own acceleration.
  if (AIStartDelay != 0) a = p.accel;

  // Steering toward the carrot.
  if (r.aiHeadingHold == 0) {
    r.aiTargetHeading = S16(Atan2Angle12(s64{r.aiTargetX} - (r.x >> 12), s64{r.aiTargetZ} - (r.z >> 12)));
  }
  const s32 back = (4096 - r.heading) & 0xFFF;
  const s64 cb = TableCos(back) >> 2;
  const s64 sb = TableSin(back) >> 2;
  s32 f = S32((r.velZ * cb - r.velX * sb) / 4096);
  s32 s = S32((r.velX * cb + r.velZ * sb) / 4096);
  if (r.offTrack == 1 && (r.type <= 2 || r.type == 9)) {
    t = p.waterSpeed * 36 / 32 * (r.aiSpeedUsed + 128) / 256;
  }
  if (static_cast<u32>(f) > static_cast<u32>(t)) f = t;
  if (r.hitFlag != 2) {
    const s32 rate = r.aiHeadingHold != 0 ? 2 * r.aiTurnRate : r.aiTurnRate;
    const s32 turn = std::clamp(((r.aiTargetHeading - r.heading + 2048) & 0xFFF) - 2048, -rate, rate);
    r.heading = (r.heading + turn) & 0xFFF;
    r.turnInput = S16(-16 * turn);
  }

  // Tag mode: how far the player is, and the driver's reach.
  TagDistance tag{0, 0, 0};
  if (SubMode == SUB_TAG) {
    tag = TagDistanceTo(r);
    s32 range = TagRangeTable[TypeIndex(Players[0].type)][TypeIndex(r.type)];
    if (Course == COURSE_CITY) range = range * 3 / 4;
    TagRange = range * TrackPathLength / 128;
  }

  // Speed by the driver's state.
  switch (r.hitFlag) {
    case 0:
      f += a;
      if (r.aiTurnTimer != 0) {
        --r.aiTurnTimer;
        if (r.aiTurnTimer > 240) f = std::max(f - 2 * a, 0);
      }
      if (SubMode == SUB_TAG) {
        if (tag.shorter > TagRange) r.hitFlag = 1;
        const bool towardPlayer = r.aiReverse == 0 ? tag.ahead < tag.half : tag.ahead > tag.half;
        if (r.aiTurnTimer == 0 && towardPlayer) {
          ResetTagRoute(r);
          r.aiTurnTimer = 255;
          r.aiReverse = S16(r.aiReverse ^ 1);
          r.aiCarrotAccel = r.aiCarrotUp;
          r.aiCarrotSpeed = r.aiCarrotUp;
        }
      }
      break;
    case 1:
      f = std::max(f - a, 0);
      if (SubMode == SUB_TAG && tag.shorter <= TagRange) {
        r.hitFlag = 0;
        r.aiReverse = tag.ahead < tag.half ? 1 : 0;
        ResetTagRoute(r);
        r.aiCarrotAccel = r.aiCarrotUp;
        r.aiCarrotSpeed = r.aiCarrotUp;
      }
      break;
    case 2:
      // Tagged: coasting to a stop.
      g = r.aiGrip;
      k = r.aiDrag;
      s -= s / 8;
      f -= f / 8;
      r.aiAccel = 0;
      if (s > -8 && s < 8) s = 0;
      if (f > -8 && f < 8) f = 0;
      break;
    default: break;
  }

  // Friction, and the new velocity and position.
  s = TowardZero(s, g);
  f = TowardZero(f, k);
  MoveAlongHeading(r, S32(f), S32(s));
  r.headingSmooth = S16(r.heading);
}

s32 AISpring(Racer* racer) {
  Racer& r = *racer;
  if (Course == COURSE_FACTORY) return 0;
  if (r.aiSpringFlight != 0) {
    r.velY = WrapAdd(r.velY, kDriverGravity);
    r.y = WrapAdd(r.y, r.velY);
    if (r.onGround != 0) {
      r.airTime = 0;
      r.aiSpringFlight = 0;
    }
    return 1;
  }
  if (r.floorFound != 1 || r.onGround == 0) return 0;
  const s32 w = FloorLaunchWord(r.floorIndex) & 0xFFFF;
  if (w == 0) return 0;
  const s32 strength = w & 0xFFF;
  if ((w & 0x8000) != 0) {
    r.velX = WrapAdd(r.velX, r.normalX * strength);
    r.velZ = WrapAdd(r.velZ, r.normalZ * strength);
  } else if ((w & 0x4000) != 0) {
    r.velX = 0;
    r.velZ = 0;
  }
  r.airTime = 1;
  r.aiSpringFlight = 1;
  r.onGround = 0;
  r.velY = -strength * 4096;
  r.y = WrapAdd(r.y, r.velY);
  return 1;
}

}  // namespace tarvex
