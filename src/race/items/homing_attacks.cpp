// The homing attacks of characters 4 and 8: the target lock and its marker,
// the fired sprite that steers toward its target, its trail and the hit.
//
// Sprite positions and velocities are in 1/256 world unit (a racer's 20.12
// position >> 4). The trail's random offsets come from the race random
// words, so an attack consumes the same words on every machine.
#include <algorithm>

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "race/racers/racer_control.h"
#include "race/race_math.h"
#include "base/tables.h"

namespace tarvex {

HomingAttack HomingAttacks[HomingAttackCount];

namespace {

constexpr s32 kAttackFrames = 450;
constexpr s32 kRefireDelay = 90;
constexpr s32 kRingCost = 10;
constexpr s64 kLockRangeSquared = 0x300000;  // whole units squared
constexpr s64 kHitRangeSquared = 0x3000;
constexpr s32 kUnit = 256;  // one world unit in sprite units
// Racer trails and the homing trails share the pool entries below this.
constexpr s32 kTrailEntries = 60;

u8 HomingEffectsPage() { return static_cast<u8>(TPageRole[TPSLOT_EFFECTS]); }

// One sprite of the effects page whose animation runs `cells` cells of
// `cellSize` texels, `step` apart, one every `frameTime` frames.
void SetSpriteCells(Particle& p, s32 step, s32 cells, s16 frameTime, s16 cellSize, u8 u, u8 v) {
  SetParticleCells(p, step, step * cells, frameTime, cellSize, u, v, HomingEffectsPage());
}

// The racers a homing character can lock: the first two in multiplayer,
// else all five, and never a record that is not in this race.
s32 LockableRacers() {
  const s32 n = GameMode == MODE_MULTIPLAYER ? 2 : 5;
  return std::clamp(std::min(n, RacerCount), 0, 5);
}

// The first racer in range and within about 53 degrees of the heading, as
// seen from a point 256 units behind the racer; null when none.
Racer* FindLockTarget(const Racer& r) {
  const s32 h = r.heading & 0xFFF;
  const s32 n = LockableRacers();
  for (s32 i = 0; i < n; ++i) {
    Racer& t = Players[i];
    if (&t == &r) continue;
    const s64 dx = (r.x >> 12) - (t.x >> 12);
    const s64 dy = (r.y >> 12) - (t.y >> 12);
    const s64 dz = (r.z >> 12) - (t.z >> 12);
    if (dx * dx + dy * dy + dz * dz >= kLockRangeSquared) continue;
    const s32 bx = static_cast<s32>(dx + (TableSin(4095 - h) >> 6));
    const s32 bz = static_cast<s32>(dz - (TableCos(4095 - h) >> 6));
    const s32 a = Atan2Angle(bx, bz);
    const s32 bearing = (a + 0x800 - h) & 0xFFF;
    if (bearing < 600 || bearing > 3495) return &t;
  }
  return nullptr;
}

void FireAttack(Racer& r, Racer* target) {
  r.attackTimer = kRefireDelay;
  r.rings = static_cast<s16>(r.rings - kRingCost);
  const s32 slot = FrameCounters[13] & (HomingAttackCount - 1);
  Particle& p = Particles[HomingSpriteFirst + slot];
  HomingAttacks[slot] = HomingAttack{kAttackFrames, target, &p};

  const s32 h = r.heading & 0xFFF;
  p.x = r.x >> 4;
  p.y = r.y >> 4;
  p.z = r.z >> 4;
  if (r.type == 8) {
    // Launched from the shoulder, 64 units to the side and 70 up.
    const s32 side = (h - 2500) & 0xFFF;
    p.x -= TableCos(side);
    p.z += TableSin(side);
    p.y -= 70 * kUnit;
    if (r.animId == 2) r.animPrev = -1;
  } else {
    p.y -= 30 * kUnit;
  }
  p.vx = TableSin(h);
  p.vy = 0;
  p.vz = TableCos(h);
  p.ay = 0;
  p.life = kAttackFrames;
  p.flags = 0;
  p.halfSize = 16;
  SetSpriteCells(p, 64, 4, 2, 32, 0, 112);

  FrameCounters[13] = (slot + 1) & (HomingAttackCount - 1);
  r.pendingSound = 14;
}

// The lock marker above the target takes the slot `parity` after the cursor
// and cancels whatever attack flew there.
void ShowLockMarker(const Racer& target, s32 parity) {
  const s32 slot = (FrameCounters[13] + parity) & (HomingAttackCount - 1);
  HomingAttacks[slot].timer = 0;
  Particle& p = Particles[HomingSpriteFirst + slot];
  p.x = target.x >> 4;
  p.y = (target.y >> 4) - 40 * kUnit;
  p.z = target.z >> 4;
  p.vx = p.vy = p.vz = 0;
  p.ay = 0;
  p.life = 2;
  p.flags = 0;
  p.halfSize = 32;
  SetSpriteCells(p, 16, 1, 2, 16, 64, 80);
}

// One axis of the steering: accelerate toward the target and halve the
// speed on the step that would overshoot it.
void SteerAxis(s32& position, s32& velocity, s32 target) {
  if (target > position) {
    velocity += 128;
    if (static_cast<s64>(position) + velocity >= target) {
      velocity /= 2;
      position += velocity;
    }
  }
  if (target < position) {
    velocity -= 128;
    if (static_cast<s64>(position) + velocity <= target) {
      velocity /= 2;
      position += velocity;
    }
  }
}

// Whole units back to sprite units (a left shift that wraps like the
// 32-bit arithmetic it stands for).
s32 ToSpriteUnits(s32 whole) { return static_cast<s32>(static_cast<u32>(whole) << 8); }

s32 TrailOffset(s32 position) {
  const s32 w = NextRandomWord();
  return ToSpriteUnits((position >> 8) + (w & 31) - 16);
}

void SpawnTrail(const Particle& sprite) {
  s32 cursor = FrameCounters[11];
  if (cursor < 0 || cursor >= ParticleCount) cursor = 0;
  Particle& p = Particles[cursor];
  p.x = TrailOffset(sprite.x);
  p.y = TrailOffset(sprite.y);
  p.z = TrailOffset(sprite.z);
  p.vx = p.vy = p.vz = 0;
  p.ay = -32;
  p.life = 10;
  p.flags = 16;
  p.halfSize = 32;
  SetSpriteCells(p, 16, 4, 3, 16, 0, 80);
  FrameCounters[11] = cursor + 1 >= kTrailEntries ? 0 : cursor + 1;
}

void KnockUp(Racer& t, const Particle& sprite) {
  t.velX = static_cast<s32>(static_cast<u32>(sprite.vx) << 4);
  t.velZ = static_cast<s32>(static_cast<u32>(sprite.vz) << 4);
  t.velY = -0x18000;
  t.airTime = 1;
  t.onGround = 0;
  t.pendingSound = 15;
  t.animId = 5;
  t.blinkTimer = 3;
  t.faceState = 3;
}

}  // namespace

void LaunchHomingAttack(Racer* racer, s32 action) {
  Racer& r = *racer;
  s32 parity = r.type == 8 ? 1 : 0;
  if (MultiplayerRace != 0 && &r == &Players[1] && Players[1].type == Players[0].type) parity ^= 1;

  Racer* target = nullptr;
  if (r.rings >= kRingCost && r.attackTimer == 0) {
    target = FindLockTarget(r);
    if (target != nullptr) r.attackTimer = -1;
  }

  // A lock lasts only for the frame in which the search found it.
  if (action != 0 && r.attackTimer == -1 && target != nullptr) FireAttack(r, target);

  if (r.attackTimer == -1) {
    if (FrameCounters[8] == 0 && FrameCounters[2] == 0) r.pendingSound = 47;
    r.attackTimer = 0;
    r.lockFrames = static_cast<s16>(r.lockFrames + 1);
    if (target != nullptr) ShowLockMarker(*target, parity);
  } else {
    r.lockFrames = 0;
  }

  if (r.attackTimer > 0) r.attackTimer = static_cast<s16>(r.attackTimer - 1);
}

void UpdateHomingAttacks() {
  for (HomingAttack& attack : HomingAttacks) {
    if (attack.timer == 0) continue;
    if (attack.target == nullptr || attack.sprite == nullptr) {
      attack.timer = 0;
      continue;
    }
    attack.timer -= 1;
    Particle& p = *attack.sprite;
    Racer& t = *attack.target;

    SteerAxis(p.x, p.vx, t.x >> 4);
    SteerAxis(p.y, p.vy, (t.y >> 4) - 64 * kUnit);
    SteerAxis(p.z, p.vz, t.z >> 4);

    SpawnTrail(p);

    const s64 dx = (p.x >> 8) - (t.x >> 12);
    const s64 dy = (p.y >> 8) - (t.y >> 12) + 30;
    const s64 dz = (p.z >> 8) - (t.z >> 12);
    if (dx * dx + dy * dy + dz * dz < kHitRangeSquared) {
      KnockUp(t, p);
      p.life = 0;
      attack.timer = 0;
    }
  }
}

}  // namespace tarvex
