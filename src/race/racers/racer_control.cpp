// Racer control: one frame of a racer driven by a pad word, the jump
// take-off and the floor springs.
//
// Every step is integer arithmetic on the pad word, the racer record and the
// sine table, so the same pad words give the same motion in every build:
// divisions truncate toward zero, >> is an arithmetic shift, and products of
// a velocity with a table value are formed in 64 bits.
#include "race/racers/racer_control.h"

#include <cmath>

#include "assets/level_state.h"
#include "devices/input.h"
#include "base/network_mode.h"
#include "race/racers/movement.h"
#include "race/ground/terrain.h"
#include "base/settings.h"
#include "race/narrowing.h"
#include "race/race_math.h"
#include "base/tables.h"

namespace tarvex {

// Turns one pad word into one frame of a racer's heading, velocity and position.
// UpdateRacerControl copies the character's row of this table into a Handling, and catch-up,
// weather, special moves, spin charge and speed limits alter that copy in turn before Turn and
// HorizontalStep use it. What must last between frames (chargeLevel, jumpButton, airTime,
// abilityState) lives in the racer record, and several steps read what another left there. Inside
// a channel, SteerInChannel takes over after the special moves and the spin charge.
const CharacterPhysicsRow CharacterPhysics[CharacterTypeCount] = {
    // top     accel turn grip  drag jump ability roll    water   offTrack
    {208896, 3584, 35, 4608, 1024, 49, 0, 221184, 98304, 147456},
    {184320, 4096, 45, 2048, 512, 56, 147456, 196608, 98304, 110592},
    {208896, 4608, 35, 3584, 2048, 56, 196608, 196608, 98304, 122880},
    {147456, 5120, 35, 3584, 2560, 0, 221184, 0, 0, 135168},
    {172032, 3584, 40, 3072, 512, 0, 0, 0, 0, 172032},
    {221184, 4096, 35, 2560, 1536, 70, 0, 0, 122880, 0},
    {184320, 3072, 25, 4096, 0, 0, 0, 0, 0, 147456},
    {221184, 5120, 30, 4096, 1536, 70, 208896, 0, 110592, 0},
    {184320, 5120, 35, 4608, 1536, 0, 0, 0, 98304, 0},
    {245760, 5120, 40, 4608, 512, 56, 0, 245760, 98304, 172032},
};

// The racer's position two frames back, so prevX minus this is last frame's displacement in
// JumpOffGround. All racers share it, so it is valid only within the UpdateRacerControl call that
// filled it.
s32 ControlPrevPos[3] = {0, 0, 0};

s32 AuraSwing = 0;
s32 AuraSwingSpeed = 0;
s32 AuraSwing2 = 0;
s32 AuraSwingSpeed2 = 0;

namespace {

using narrowing::S16;
using narrowing::S32;

constexpr s32 kGravity = 0x2000;
constexpr s32 kFallLimit = 0x25800;
// A flat floor has -4096 here, so -3784 is a tilt of about 22.5 degrees.
constexpr s32 kSteepFloorY = -3784;  // a floor normal's y above this pulls
constexpr s32 kForwardLimit = 0x44000;

bool Held(u16 pad, u16 bits) { return (pad & bits) != 0; }
bool BothDriftButtons(u16 pad) { return Held(pad, PAD_L) && Held(pad, PAD_R); }

// The working copy of the racer's constants for one frame.
struct Handling {
  s32 top;
  s32 accel;
  s32 turn;
  s32 grip;
  s32 drag;
  s32 jump;
  s32 abilitySpeed;
  s32 rollSpeed;
  s32 waterSpeed;
  s32 offTrackSpeed;
};

Handling LoadHandling(const Racer& r) {
  const CharacterPhysicsRow& row = CharacterPhysics[static_cast<u32>(r.type) % CharacterTypeCount];
  // Acceleration is raised by half and jump power halved: character 0 gets 3584 * 3 / 2 = 5376 and
  // 49 >> 1 = 24.
  return Handling{row.topSpeed,     row.accel * 3 / 2, row.turnRate,  row.grip,      row.drag,
                  row.jumpPower >> 1, row.abilitySpeed, row.rollSpeed, row.waterSpeed,
                  row.offTrackSpeed};
}

// Split-screen catch-up: everyone behind the leader gets a quarter more top
// speed, up to the fastest character's.
void ApplyCatchUp(const Racer& r, Handling& k) {
  if (GameMode != MODE_MULTIPLAYER || SubMode != SUB_RACE) return;
  if (GameSettings.CatchUp != 1 && NetCatchUp != 1) return;
  if (r.place <= 1) return;
  k.top = k.top * 5 / 4;
  // For character 0, 208896 * 5 / 4 = 261120 is cut to 245760, while character 3's 147456 becomes
  // 184320 and stays under the cap.
  if (k.top > 0x3C000) k.top = 0x3C000;
}

// Rain and snow cost grip and drag, except where the weather does not reach
// the character.
void ApplyWeatherGrip(const Racer& r, Handling& k) {
  if (GameMode == MODE_TIME_ATTACK && SubMode < SUB_TAG) return;
  if (r.type >= 4 && r.type <= 7) return;
  if ((r.type == 8 || r.type == 9) && r.animId == 12) return;
  if (r.onGround == 0) return;
  if (Course == COURSE_EMERALD) return;
  if (Weather == 1) {
    k.grip = k.grip * 5 / 6;
    k.drag = k.drag * 5 / 6;
  } else if (Weather == 2) {
    // A grip of 4608 falls to 3072 here, or to 2304 in a slow zone.
    const s32 keep = r.slowZone != 0 ? 3 : 4;
    k.grip = k.grip * keep / 6;
    k.drag = k.drag * keep / 6;
  }
}

// Characters 0 and 9: the second jump once the air counter has reached 10.
void SecondJump(Racer& r) {
  // Take-off sets airTime to 2 and each later call adds one until it rests at 10. A press made in
  // the air and still held when the count gets there also fires. Setting 1 afterwards stops the
  // count, so there is no third jump before the next take-off.
  if (r.airTime == 10) {
    if (r.jumpButton == 2) {
      r.pendingSound = 13;
      r.velY = -0x20000;
      r.airTime = 1;
    }
  } else if (r.airTime > 1) {
    r.airTime = S16(r.airTime + 1);
  }
}

// Character 1: flight, started by a second press just after the jump.
void Flight(Racer& r, Handling& k) {
  // airTime keeps its take-off value of 2 until flight begins counting it, so a 2 also means this
  // jump's flight is unused.
  if (r.airTime == 2 && r.jumpButton == 2) r.abilityState = 1;
  if (r.abilityState != 1) return;
  k.top = k.abilitySpeed;
  if (r.jumpButton != 2 || r.inChannel != 0 || r.onGround != 0 || r.airTime > 60) {
    // -1 marks the button as spent: VerticalStep keeps it there until release, so holding on does
    // not trigger a jump at landing.
    r.jumpButton = -1;
    r.abilityState = 0;
  }
  r.airTime = S16(r.airTime + 1);
}

// Characters 2 and 7: the glide, held until landing or release.
void Glide(Racer& r, Handling& k) {
  if (r.airTime == 2 && r.jumpButton == 2) r.abilityState = 4;
  if (r.abilityState != 4) return;
  k.top = k.abilitySpeed;
  if (r.jumpButton != 2 || r.inChannel != 0 || r.onGround != 0) {
    r.jumpButton = -1;
    r.abilityState = 0;
  }
  // Any value but 2 keeps a finished glide from starting again before the next take-off.
  r.airTime = 3;
}

// Character 3: 90 frames of charging attack, then 300 of cool-down.
void Attack(Racer& r, Handling& k, u16& pad) {
  r.abilityFlag = 0;
  if (Held(pad, PAD_ACTION) && r.abilityState != 2) {
    if (r.attackTimer == 0) r.attackTimer = 390;
    // Pressing during the cool-down starts nothing and only raises this flag.
    if (r.attackTimer < 300) r.abilityFlag = 1;
  }
  if ((r.attackTimer & 0x7FFF) > 300) {
    if (r.abilityState != 2) r.abilityState = 3;
    k.turn = k.turn / 4;
    // The pad word is passed by reference, so the forced accelerator also reaches SlopePull and
    // HorizontalStep later in the frame.
    pad = static_cast<u16>(pad | PAD_B);
    k.top = k.abilitySpeed;
    k.accel = k.accel * 4;
    r.noSlopeTimer = 2;
  } else {
    if (r.abilityState == 3) r.abilityState = 0;
    r.noSlopeTimer = 0;
  }
  if (r.attackTimer > 0) r.attackTimer = S16(r.attackTimer - 1);
}

// Character 6: hover while the action is held, kept within six units of the
// floor.
void Hover(Racer& r, u16 pad) {
  if (Held(pad, PAD_ACTION) && r.inChannel == 0) {
    r.abilityState = 10;
    if (r.onGround == 1) {
      r.velY = -0x4000;
      r.airTime = 1;
      r.onGround = 0;
    }
    const s64 y = r.y;
    const s64 floorY = r.floorY;
    // Gravity adds 0x2000 a frame later on, so the two thrusts decide the balance. Less than
    // 0x60000 above the floor both apply, 0x4000 in all, and the racer gains 0x2000 upward; higher
    // up only the second applies and it sinks by 0x1000. The speed tests stop each thrust at
    // 0x8000.
    if (y > floorY - 0x60000 && r.velY > -0x8000) r.velY = WrapSub(r.velY, 0x3000);
    if (y < floorY + 0x60000 && r.velY < 0x8000) r.velY = WrapSub(r.velY, 0x1000);
  } else if (r.abilityState == 10) {
    r.abilityState = 0;
  }
}

// The moves read jumpButton as VerticalStep left it in an earlier frame, so a press takes effect
// here one frame later.
void SpecialMove(Racer& r, Handling& k, u16& pad) {
  switch (r.type) {
    case 0:
    case 9: SecondJump(r); break;
    case 1: Flight(r, k); break;
    case 2:
    case 7: Glide(r, k); break;
    case 3: Attack(r, k, pad); break;
    case 4:
    case 8: LaunchHomingAttack(&r, pad & PAD_ACTION); break;
    case 6: Hover(r, pad); break;
    default: break;
  }
}

// A steep floor pulls the racer down its slope: gently while it drives
// into it, hard otherwise.
void SlopePull(Racer& r, u16 pad) {
  if (r.onGround == 0 || r.normalY <= kSteepFloorY || r.noSlopeTimer != 0) return;
  // The normal's horizontal part points downhill. With normalX 2048 the pull is 1024 a frame when
  // driving and 4096 when braking, rolling or coasting.
  if (Held(pad, PAD_B | PAD_UP) && r.chargeLevel <= 0 && !BothDriftButtons(pad)) {
    r.velX = WrapAdd(r.velX, r.normalX >> 1);
    r.velZ = WrapAdd(r.velZ, r.normalZ >> 1);
  } else {
    r.velX = WrapAdd(r.velX, r.normalX * 2);
    r.velZ = WrapAdd(r.velZ, r.normalZ * 2);
  }
}

bool Standing(const Racer& r) {
  return r.speedFwd == 0 && r.speedSide == 0 && r.velX == 0 && r.velZ == 0;
}

// Spin charge, roll and dash of characters 0 to 2. Returns true on the
// frame of a dash.
bool SpinCharge(Racer& r, Handling& k, u16 pad) {
  // chargeLevel holds the whole state: 0 is idle, -1 to -4 count frames of holding down while
  // moving, 1 is rolling, 2 is crouched, and 3 to 6 are revs. Bit 0x80 is set while the rev button
  // stays down, so one press counts once.
  const s32 c = r.chargeLevel;
  if (c <= 0) {
    if (Held(pad, PAD_DOWN) && r.onGround == 1 && r.sinkDepth == 0 && !Held(pad, PAD_LEFT | PAD_RIGHT)) {
      if (Standing(r)) {
        r.chargeLevel = 2;
      } else {
        r.chargeLevel = S16(r.chargeLevel - 1);
        if (r.chargeLevel < -4) {
          r.pendingSound = 10;
          r.chargeLevel = 1;
        }
      }
    } else {
      r.chargeLevel = 0;
    }
    return false;
  }
  if (c >= 2 && Held(pad, PAD_DOWN)) {
    if (Held(pad, PAD_B)) {
      if (c < 0x80) {
        // From a crouch the first press gives 2 + 0x81 = 0x83; letting go leaves 3, and the next
        // press gives 0x84. The cap of 0x86 leaves 6, four revs.
        s32 level = c + 0x81;
        if (level > 0x86) level = 0x86;
        r.chargeLevel = S16(level);
        r.pendingSound = 8;
      }
    } else {
      r.chargeLevel = S16(r.chargeLevel & 0x7F);
    }
    return false;
  }
  // Rolling, or the charge button released.
  if (c == 2 || RaceCountdown != 0) {
    r.chargeLevel = 0;
    return false;
  }
  k.top = k.rollSpeed;
  bool dash = false;
  if (c > 2) {
    r.chargeLevel = S16(r.chargeLevel & 0x7F);
    const s64 revs = r.chargeLevel - 2;
    const s64 perUnit = k.rollSpeed >> 12;
    // The sine table's unit is 16384, so four revs give exactly the roll speed: 16384 * 54 * 4 >>
    // 4 = 221184 for character 0. One rev gives a quarter of it.
    r.velX = S32((TableSin(r.heading) * perUnit * revs) >> 4);
    r.velZ = S32((TableCos(r.heading) * perUnit * revs) >> 4);
    r.pendingSound = 9;
    dash = true;
  }
  k.turn = k.turn / 6;
  r.chargeLevel = 1;
  // A roll lasts until the racer stops or jumps. On a dash frame the velocity just set keeps it
  // going.
  if (Standing(r)) r.chargeLevel = 0;
  return dash;
}

// Only the second player of a multiplayer race has its own pair; every other racer's jump restarts
// the first.
void RestartAuraSpring(const Racer& r) {
  if (&r == &Players[1] && MultiplayerRace != 0) {
    AuraSwing2 = 0x180;
    AuraSwingSpeed2 = 0;
  } else {
    AuraSwing = 0x180;
    AuraSwingSpeed = 0;
  }
}

// Jump, jump cut, gravity and the hovering moves.
void VerticalStep(Racer& r, const Handling& k, u16 pad) {
  s32 v = r.velY;
  // Characters without jump power skip the button logic and enter at Cut, which falls through to
  // Gravity unless a rising jump has to be cut.
  enum class Next { Cut, Gravity, Moves } next = Next::Cut;

  if (k.jump != 0) {
    if (Held(pad, PAD_ACTION) && r.sinkDepth == 0 && r.trailActive == 0) {
      if (r.jumpButton == 0 || r.jumpButton == 2) {
        // 1 is a press on the ground, 2 a press in the air. A 2 still held at touchdown turns into
        // 1 here, so the racer jumps again at once.
        r.jumpButton = r.onGround != 0 ? 1 : 2;
      } else if (r.jumpButton == 1 || r.jumpButton == -1) {
        r.jumpButton = -1;
      }
    } else {
      r.jumpButton = 0;
    }

    if (r.jumpButton == 0) {
      next = Next::Cut;
    } else if (r.onGround == 0) {
      next = Next::Gravity;
    } else if (r.jumpButton == -1) {
      next = Next::Cut;
    } else {
      r.jumpRising = 1;
      r.onGround = 0;
      RestartAuraSpring(r);
      r.chargeLevel = 0;
      r.animId = 1;
      // SecondJump, Flight and Glide all start from this value.
      r.airTime = 2;
      r.pendingSound = 7;
      v = JumpOffGround(&r, k.jump);
      next = Next::Gravity;
    }
  }

  if (next == Next::Cut) {
    // Letting go while rising shortens the jump once: -0x18000 becomes -0x12000, then -0x9000.
    // Gravity is skipped on this frame.
    if (r.jumpRising != 0 && v < 0) {
      if (v < -0xC800) v += 0x6000;
      v = v / 2;
      r.jumpRising = 0;
      next = Next::Moves;
    } else {
      next = Next::Gravity;
    }
  }

  if (next == Next::Gravity) {
    v = v > kFallLimit - kGravity ? kFallLimit : v + kGravity;
    if (r.onGround != 0) v = 0;
  }

  if (r.abilityState == 1) v = 0;
  // A glide sinks at a fixed six units a frame, whatever gravity gave.
  if (r.abilityState == 4) v = 0x6000;
  r.velY = v;
  r.y = WrapAdd(r.y, v);
}

// Boost, rings, water and the off-track mark change the top speed.
void TopSpeedLimits(Racer& r, Handling& k) {
  if (r.boostTimer != 0) {
    k.top += k.top / 5;
    r.boostTimer = S16(r.boostTimer - 1);
  }
  // Each ring adds a thousandth: 50 rings raise 208896 to 219340. Water and off-track speeds below
  // replace the result, so boost and rings do not help there.
  k.top = S32(k.top + static_cast<s64>(r.rings) * k.top / 1000);
  if (r.sinkDepth != 0) {
    k.top = r.sinkDepth == 0x60000 ? k.waterSpeed : k.waterSpeed / 2;
  } else if (r.offTrack == 1) {
    k.top = k.offTrackSpeed;
  }
}

// The drift input: the shoulder buttons (and for characters 3 and 4 the
// direction too) bend the turn.
s32 DriftInput(Racer& r, u16 pad) {
  s32 input = 0;
  s32 t = 0;
  if (r.type == 3 || r.type == 4) {
    if (Held(pad, PAD_LEFT)) input += 0x80;
    if (Held(pad, PAD_RIGHT)) input -= 0x80;
    if (Held(pad, PAD_L)) input += 0x100;
    if (Held(pad, PAD_R)) input -= 0x100;
    // For these characters a direction alone gives no drift. A shoulder alone gives 0x200, with
    // the matching direction 0x300, and with the opposite one nothing.
    t = (input >= 0x100 || input <= -0x100) ? 2 * input : 0;
  } else if (r.sinkDepth == 0) {
    if (Held(pad, PAD_L)) input += 0x200;
    if (Held(pad, PAD_R)) input -= 0x200;
    t = input;
  }
  r.turnInput = S16(input);
  return t;
}

void Turn(Racer& r, Handling& k, s32& t, u16 pad) {
  if (r.type == 0 && r.onGround == 0) {
    t >>= 1;
    k.turn >>= 1;
  }
  if (r.speedFwd == 0 && r.speedSide == 0) {
    k.turn = k.turn / 2;
    t = t / 2;
  }
  if (r.skidDir != 0) {
    k.grip = k.grip / 2;
    k.accel = k.accel * 2;
  }

  const s64 fwd = r.speedFwd;
  const s64 side = r.speedSide;
  if (!(BothDriftButtons(pad) && fwd == 0)) {
    // With turn 35 and the left shoulder held (t = 0x200), e is 17: turning left uses 52 and
    // turning right only 18. The right shoulder mirrors this.
    const s32 e = t * k.turn / 1024;
    if (Held(pad, PAD_LEFT)) {
      if (t != 0) {
        k.turn += e;
        if (side > fwd && fwd > 0x8000) r.skidDir = 1;
      }
      r.heading = WrapSub(r.heading, k.turn);
    } else if (Held(pad, PAD_RIGHT)) {
      if (t != 0) {
        k.turn -= e;
        if (side < -fwd && -fwd < -0x8000) r.skidDir = -1;
      }
      r.heading = WrapAdd(r.heading, k.turn);
    } else {
      r.heading = WrapSub(r.heading, t >> 5);
    }
  }

  if (r.skidDir == 1 && side <= fwd) r.skidDir = 0;
  if (r.skidDir == -1 && side >= -fwd) r.skidDir = 0;

  if (r.onGround != 0) r.heading = WrapAdd(r.heading, r.lean);
  r.heading &= 0xFFF;
  // Wrapping the difference into -2048..2047 takes the short way round: from 10 toward 4090 it is
  // 16, so the smoothed heading steps to 8.
  const s32 d = ((r.headingSmooth - r.heading + 2048) & 0xFFF) - 2048;
  r.headingSmooth = S16((r.headingSmooth - (d >> 3)) & 0xFFF);
}

// The velocity split into forward and sideways speed, grip, drag, brake and
// acceleration, and the new velocity and position.
void HorizontalStep(Racer& r, const Handling& k, s32 t, u16 pad) {
  const s32 back = (4096 - r.heading) & 0xFFF;
  const s64 cb = TableCos(back) >> 2;
  const s64 sb = TableSin(back) >> 2;
  // The old velocity is split along the new heading, so a turn moves forward speed into s, which
  // grip then wears away. MoveAlongHeading is the inverse.
  s32 f = S32((r.velZ * cb - r.velX * sb) / 4096);
  s32 s = S32((r.velX * cb + r.velZ * sb) / 4096);

  // Drift makes grip uneven: with grip 4608 and t = 0x200, a negative s loses 2304 a frame and a
  // positive one 6912. The zero clamps keep grip from reversing the slide.
  const s32 g = S32((static_cast<s64>(k.grip) * t) >> 10);
  if (s < 0) {
    s = S32(static_cast<s64>(s) + k.grip - g);
    if (s > 0) s = 0;
  }
  if (s > 0) {
    s = S32(static_cast<s64>(s) - k.grip - g);
    if (s < 0) s = 0;
  }

  f = TowardZero(f, k.drag * 2);

  if (BothDriftButtons(pad) && r.onGround != 0) {
    if (f > 0) {
      const s64 side = r.speedSide < 0 ? -static_cast<s64>(r.speedSide) : r.speedSide;
      const s64 fwd = r.speedFwd < 0 ? -static_cast<s64>(r.speedFwd) : r.speedFwd;
      if (side < fwd && r.speedFwd > 0x1000) {
        // Counts the frames of braking while moving mainly forward; -1 stands for accelerating and
        // 0 for neither.
        r.brakeState = S16(r.brakeState + 1);
      } else {
        r.brakeState = 0;
      }
      f -= k.accel;
      if (f < 0) f = 0;
    }
    if (f <= 0) r.brakeState = 0;
  } else if (Held(pad, PAD_B | PAD_UP) && RaceCountdown == 0) {
    r.brakeState = -1;
    // The top speed only stops further acceleration. Extra speed from a dash or slope is left to
    // drag, up to kForwardLimit, while sideways speed is clipped at once.
    if (f < k.top) f += k.accel;
  } else {
    r.brakeState = 0;
  }

  if (s > k.top) s = k.top;
  if (s < -k.top) s = -k.top;
  if (r.sinkDepth != 0 && f > k.top) f -= 0x1000;
  if (f < -k.top) f += 0x4000;
  if (f > kForwardLimit) f = kForwardLimit;
  if (f < -kForwardLimit) f = -kForwardLimit;

  MoveAlongHeading(r, S32(f), S32(s));
}

}  // namespace

void UpdateRacerControl(Racer* racer, u16 pad) {
  Racer& r = *racer;
  Handling k = LoadHandling(r);
  ApplyCatchUp(r, k);
  ApplyWeatherGrip(r, k);

  // These saves must come before prevX to prevZ are overwritten, and so must dropY.
  ControlPrevPos[0] = r.prevX;
  ControlPrevPos[1] = r.prevY;
  ControlPrevPos[2] = r.prevZ;
  r.dropY = WrapSub(r.y, r.prevY);
  r.prevX = r.x;
  r.prevY = r.y;
  r.prevZ = r.z;

  SpecialMove(r, k, pad);
  SlopePull(r, pad);
  bool dash = false;
  if (r.type >= 0 && r.type <= 2) dash = SpinCharge(r, k, pad);

  if (r.inChannel != 0) {
    SteerInChannel(&r, pad);
    return;
  }

  // Runs before VerticalStep so that a launch has already cleared onGround; otherwise its upward
  // speed would be zeroed.
  ApplyFloorSpring(&r);
  if (r.chargeLevel < 2 && !dash) VerticalStep(r, k, pad);
  TopSpeedLimits(r, k);
  s32 t = DriftInput(r, pad);
  Turn(r, k, t, pad);
  // A crouched racer can still turn to aim its dash, but does not move.
  if (r.chargeLevel >= 2) return;
  HorizontalStep(r, k, t, pad);
}

s32 JumpOffGround(Racer* racer, s32 strength) {
  Racer& r = *racer;
  const s32 result = WrapMul(-strength, 4096);
  if (((r.velX >> 12) == 0 && (r.velZ >> 12) == 0) || (r.normalX == 0 && r.normalZ == 0)) {
    return result;
  }
  const s64 nx = r.normalX;
  // Weighting the vertical part by five keeps the push close to upright: normal (2048, -3547, 0)
  // at strength 24 gives about 11280 sideways and 97660 upward. The test above ensures a nonzero
  // length.
  const s64 ny5 = 5 * static_cast<s64>(r.normalY);
  const s64 nz = r.normalZ;
  const s64 length = IntegerSquareRoot(static_cast<u64>(nx * nx + ny5 * ny5 + nz * nz));
  const s64 jx = nx * 4096 * strength / length;
  const s64 jy = ny5 * 4096 * strength / length;
  const s64 jz = nz * 4096 * strength / length;

  // Last frame's displacement.
  const s64 dx = static_cast<s64>(r.prevX) - ControlPrevPos[0];
  const s64 dy = static_cast<s64>(r.prevY) - ControlPrevPos[1];
  const s64 dz = static_cast<s64>(r.prevZ) - ControlPrevPos[2];
  const s64 mx = (-dx) >> 12;
  const s64 mz = (-dz) >> 12;
  // Without a whole unit of run-up dist would be zero, so the push alone becomes the velocity.
  if (mx == 0 && mz == 0) {
    r.velX = S32(jx);
    r.velY = S32(jy);
    r.velZ = S32(jz);
    return S32(jy);
  }
  const s64 dist = IntegerSquareRoot(static_cast<u64>(mx * mx + mz * mz));
  const s64 ux = mx * 4096 / dist;
  const s64 uz = mz * 4096 / dist;
  // u points back along the run-up, so a positive value means climbing. The run-up is then
  // mirrored about the normal: ten units a frame straight up a slope with normalX 2048 leave five.
  const s64 along = (nx * ux + nz * uz) / 4096;
  if (along <= 0) {
    r.velX = S32(dx + jx);
    r.velY = S32(dy + jy);
    r.velZ = S32(dz + jz);
  } else {
    // Taking off against the slope: the run-up is turned along the floor.
    r.velX = S32(dist * ((nx * along) / 2048 - ux));
    r.velZ = S32(dist * ((nz * along) / 2048 - uz));
    r.velY = result;
  }
  return S32(jy);
}

s32 ApplyFloorSpring(Racer* racer) {
  Racer& r = *racer;
  if (r.floorFound != 1 || r.onGround == 0) return 0;
  // The low 12 bits are the strength and the top two choose the kind, the bumper winning if both
  // are set. With neither, the racer keeps its horizontal speed.
  const s32 w = FloorLaunchWord(r.floorIndex) & 0xFFFF;
  if (w == 0) return 0;
  const s32 strength = w & 0xFFF;
  if ((w & 0x8000) != 0) {
    // Bumper: a push along the floor's normal.
    r.velX = WrapAdd(r.velX, r.normalX * strength);
    r.velZ = WrapAdd(r.velZ, r.normalZ * strength);
    if (Course == COURSE_CITY) r.pendingSound = S16(51 + (NextRandomWord() & 1));
  } else if ((w & 0x4000) != 0) {
    // Vertical spring.
    r.velX = 0;
    r.velZ = 0;
    if (Course >= COURSE_CITY && Course <= COURSE_RUIN) r.pendingSound = 50;
  } else if (Course == COURSE_FACTORY && BumpSoundTimer == 0) {
    r.pendingSound = 50;
    BumpSoundTimer = 5;
  }
  r.velY = -strength * 3333;
  // 1 rather than 2, so a spring launch does not open the second jump, flight or glide.
  r.airTime = 1;
  r.onGround = 0;
  if (r.type != 3 && r.type != 4) r.animId = 16;
  return 1;
}

void MoveAlongHeading(Racer& r, s32 speedFwd, s32 speedSide) {
  r.speedFwd = speedFwd;
  r.speedSide = speedSide;
  const s64 f = speedFwd, s = speedSide;
  const s64 c = static_cast<s64>(TableCos(r.heading)) >> 2;
  const s64 sn = static_cast<s64>(TableSin(r.heading)) >> 2;
  // At heading 0 forward is +z and sideways +x. The stored speeds are what Turn and the brake test
  // read next frame.
  r.velX = static_cast<s32>((s * c + f * sn) / 4096);
  r.velZ = static_cast<s32>((f * c - s * sn) / 4096);
  r.x = WrapAdd(r.x, r.velX);
  r.z = WrapAdd(r.z, r.velZ);
}

}  // namespace tarvex
