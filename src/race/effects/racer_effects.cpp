// The particle pool and the racer effects that fill it: dust, splashes,
// bubbles and sparks from each racer's state, the sparkle bursts of
// collected and respawned things, and the guide sparkles of time attack.
//
// Particle positions and velocities are in 1/256 world unit, y down; a
// racer's position is 20.12, so its whole units are x >> 12. Every random
// term takes the next race random word, in the order the particle's fields
// are listed (x, y, z, vx, vy, vz), so each rule draws a fixed number of
// words.
#include "race/effects/racer_effects.h"

#include "assets/texture_pages.h"
#include "race/effects/effect_cells.h"
#include "race/items/collectables.h"
#include "race/courses/course_effects.h"
#include "race/racers/racer_control.h"
#include "base/settings.h"
#include "race/race_math.h"
#include "base/tables.h"

namespace tarvex {

Particle Particles[ParticleCount];
GroundMarkHead GroundMarkHeads[5][GroundMarksPerRacer];
TrackVertex GroundMarkQuads[5][GroundMarksPerRacer][4];

namespace {

// Whole world units to particle units (a shift that wraps like the 32-bit
// arithmetic it stands for).
s32 ToParticle(s32 whole) { return static_cast<s32>(static_cast<u32>(whole) << 8); }

s32 Word() { return NextRandomWord(); }

// A random offset in whole units: (word & mask) - half.
s32 Jitter(s32 mask) { return (Word() & mask) - (mask + 1) / 2; }

// The entry at the cursor, the cursor moved on and back to 0 at `wrap`. A
// cursor outside the pool starts again at 0.
Particle& TakeParticle(s32 wrap) {
  s32 cursor = FrameCounters[11];
  if (cursor < 0 || cursor >= ParticleCount) cursor = 0;
  FrameCounters[11] = cursor + 1 >= wrap ? 0 : cursor + 1;
  return Particles[cursor];
}

// What a spawn writes besides position and velocity.
struct Look {
  s16 life;
  s32 ay;
  s32 frameEnd;
  s16 frameTime;
  s16 halfSize;
  u16 flags;
  u8 u, v;
  int role;  // TPSLOT_ role of the page
};

struct Motion {
  s32 x, y, z;
  s32 vx, vy, vz;
};

void Spawn(const Look& look, const Motion& m, s32 wrap = ParticleWrap) {
  Particle& p = TakeParticle(wrap);
  p.x = m.x;
  p.y = m.y;
  p.z = m.z;
  p.vx = m.vx;
  p.vy = m.vy;
  p.vz = m.vz;
  p.ay = look.ay;
  p.flags = look.flags;
  p.life = look.life;
  p.halfSize = look.halfSize;
  SetParticleCells(p, 16, look.frameEnd, look.frameTime, 16, look.u, look.v, static_cast<u8>(TPageRole[look.role]));
}

// The dust's cells and blend follow the weather: dry (and the emerald
// course), rain, snow.
Look Dust() {
  Look look{10, -32, 64, 3, 10, 0x10, 192, 128, TPSLOT_MISC};
  if (Course != COURSE_EMERALD && Weather == 1) {
    look.flags = 0;
    look.v = 144;
  } else if (Course != COURSE_EMERALD && Weather == 2) {
    look.v = 160;
  }
  return look;
}
constexpr Look kSplash{17, 128, 96, 3, 8, 0, 0, 224, TPSLOT_EFFECTS};
constexpr Look kBubble{31, 0, 64, 28, 12, 0x10, 0, 208, TPSLOT_EFFECTS};
constexpr Look kSpark{10, -32, 64, 3, 9, 0x20, 0, 96, TPSLOT_EFFECTS};

s64 Magnitude(s32 v) { return v < 0 ? -s64{v} : s64{v}; }

// The racer's whole-unit position.
struct Whole {
  s32 x, y, z;
};
Whole WholeOf(const Racer& r) { return {r.x >> 12, r.y >> 12, r.z >> 12}; }

// Attack dust: a racer in its attack phase on the ground throws four puffs
// beside it, two to each side of its heading.
void AttackDust(const Racer& r, const Whole& at) {
  const Look look = Dust();
  for (int k = 0; k < 4; ++k) {
    const s32 a = (r.heading - (k % 2 == 0 ? 600 : 1448)) & 4095;
    Motion m{};
    m.x = WrapSub(ToParticle(Jitter(15) + at.x), TableCos(a));
    m.y = WrapSub(ToParticle(at.y), 0xC00);
    m.z = WrapAdd(ToParticle(Jitter(15) + at.z), TableSin(a));
    m.vx = r.velX >> 6;
    m.vz = r.velZ >> 6;
    Spawn(look, m);
  }
}

// Skid dust: a racer that skids, brakes or backs on the ground raises three
// puffs at its feet, and at speed every eighth frame asks for the skid
// sound.
void SkidDust(Racer& r, const Whole& at) {
  if (r.animId == 2 || r.onGround != 1 || r.offTrack != 0 || r.type == 4) return;
  if (!(Magnitude(r.speedFwd) < Magnitude(r.speedSide) || r.speedFwd < 0 || r.brakeState > 4 ||
        r.abilityFlag != 0)) {
    return;
  }
  const Look look = Dust();
  for (int k = 0; k < 3; ++k) {
    Motion m{};
    m.x = ToParticle(Jitter(15) + at.x);
    m.y = WrapSub(ToParticle(at.y), 0x300);
    m.z = ToParticle(Jitter(15) + at.z);
    m.vx = r.velX >> 5;
    m.vz = r.velZ >> 5;
    Spawn(look, m);
  }
  if ((Magnitude(r.speedFwd) > 0x3FFF || Magnitude(r.speedSide) > 0x3FFF) && FrameCounters[6] == 0 &&
      r.pendingSound == -1) {
    r.pendingSound = r.type >= 0 && r.type <= 2 ? 32 : 16;
  }
}

// Charge dust: while a spin charges, three puffs are thrown up behind the
// racer, harder as the charge grows, and fall back.
void ChargeDust(const Racer& r, const Whole& at) {
  const s32 a = (r.heading - 1024) & 4095;
  // The charge levels are 3-6 (+0x80), so d is 4-7; a level the race never
  // sets that would make it 0 throws nothing backward.
  const s32 d = 10 - (r.chargeLevel & 127);
  const s32 backX = d != 0 ? TableCos(a) / d : 0, backZ = d != 0 ? TableSin(a) / d : 0;
  Look look = Dust();
  look.ay = 128;
  for (int k = 0; k < 3; ++k) {
    Motion m{};
    m.x = ToParticle(Jitter(31) + at.x);
    m.y = ToParticle(at.y);
    m.z = ToParticle(Jitter(31) + at.z);
    m.vx = (Word() & 511) - 256 - backX;
    m.vy = -0x580 - (Word() & 511);
    m.vz = (Word() & 511) - 256 + backZ;
    Spawn(look, m);
  }
}

// Splashes: a racer in water throws up three splashes, carried along with
// it while it runs on the water.
void Splash(const Racer& r, const Whole& at) {
  s32 ex = 0, ez = 0;
  if (r.abilityState == 2 && r.type < 5) {
    const s32 a = (r.heading - 1024) & 4095;
    ex = (r.velX >> 4) - (TableCos(a) >> 3);
    ez = (r.velZ >> 4) + (TableSin(a) >> 3);
  }
  for (int k = 0; k < 3; ++k) {
    Motion m{};
    m.x = ToParticle(Jitter(31) + at.x);
    m.y = ToParticle(at.y);
    m.z = ToParticle(Jitter(31) + at.z);
    m.vx = WrapAdd((Word() & 1023) - 512, ex);
    m.vy = -0x580 - (Word() & 1023);
    m.vz = WrapAdd((Word() & 1023) - 512, ez);
    Spawn(kSplash, m);
  }
}

// Bubbles: a sunk racer lets a bubble rise every sixth frame, with its sound
// half the time.
void Bubble(Racer& r, const Whole& at) {
  if ((Word() & 1) == 0) r.pendingSound = 20;
  Motion m{};
  m.x = ToParticle(Jitter(31) + at.x);
  m.y = ToParticle(at.y);
  m.z = ToParticle(Jitter(31) + at.z);
  Spawn(kBubble, m);
}

// Boost sparks: three sparks about a boosting racer.
void BoostSparks(const Racer& r, const Whole& at) {
  for (int k = 0; k < 3; ++k) {
    Motion m{};
    m.x = ToParticle(Jitter(31) + at.x);
    m.y = WrapSub(ToParticle(at.y), 0xC00);
    m.z = ToParticle(Jitter(31) + at.z);
    m.vx = r.velX >> 6;
    m.vz = r.velZ >> 6;
    Spawn(kSpark, m);
  }
}

// Glitter: character 9 sheds two sparks over its height every frame
// (higher while it celebrates a single-race finish).
void GlitterSparks(const Racer& r, const Whole& at) {
  const s32 h = EndSequenceFrames >= 48 && GameMode == MODE_SINGLE && r.place <= 4 ? 70 : 10;
  for (int k = 0; k < 2; ++k) {
    Motion m{};
    m.x = ToParticle(Jitter(63) + at.x);
    m.y = ToParticle(at.y - h - 3 * (Word() & 31));
    m.z = ToParticle(Jitter(63) + at.z);
    m.vx = r.velX >> 6;
    m.vz = r.velZ >> 6;
    Spawn(kSpark, m);
  }
}

// Sparkle bursts answer the collectables' burst requests: a pick-up taken,
// a ring taken, a ring a magnet drew in, a ring respawned. Each sparkle of
// a burst lives and animates by its counter k: frame time k / 3, life three
// times that, so later sparkles last longer.
Look BurstLook(s32 k) {
  const s16 time = static_cast<s16>(k / 3);
  return Look{static_cast<s16>(3 * time), 0, 64, time, 9, 0x20, 0, 96, TPSLOT_EFFECTS};
}

// count bursts, k = first, first + step, ..., at the request's whole-unit
// position plus (word & mask) - half on each axis.
void Burst(s32 (&request)[3], s32 count, s32 first, s32 step, s32 mask) {
  if (request[0] == 0) return;
  const Whole at{request[0] >> 8, request[1] >> 8, request[2] >> 8};
  for (s32 n = 0; n < count; ++n) {
    Motion m{};
    m.x = ToParticle(Jitter(mask) + at.x);
    m.y = ToParticle(Jitter(mask) + at.y);
    m.z = ToParticle(Jitter(mask) + at.z);
    Spawn(BurstLook(first + n * step), m);
  }
  request[0] = 0;
}

// A respawned ring rises from the ground: no random height, pulled up.
void RespawnBurst() {
  if (RespawnBurstPos[0] == 0) return;
  const Whole at{RespawnBurstPos[0] >> 8, RespawnBurstPos[1] >> 8, RespawnBurstPos[2] >> 8};
  for (s32 n = 0; n < 4; ++n) {
    Look look = BurstLook(8 + 3 * n);
    look.ay = -64;
    Motion m{};
    m.x = ToParticle(Jitter(31) + at.x);
    m.y = WrapAdd(ToParticle(at.y), 0xC00);
    m.z = ToParticle(Jitter(31) + at.z);
    Spawn(look, m);
  }
  RespawnBurstPos[0] = 0;
}

void Bursts() {
  Burst(PickupBurstPos, 16, 8, 2, 63);
  Burst(RingBurstPos, 6, 8, 2, 15);
  Burst(MagnetBurstPos, 4, 8, 2, 15);
  RespawnBurst();
}

}  // namespace

void UpdateParticles() {
  for (Particle& p : Particles) {
    if (p.life <= 0) continue;
    p.life = static_cast<s16>(p.life - 1);
    p.x = WrapAdd(p.x, p.vx);
    p.vy = WrapAdd(p.vy, p.ay);
    p.y = WrapAdd(p.y, p.vy);
    p.z = WrapAdd(p.z, p.vz);
    p.frameClock = static_cast<s16>(p.frameClock - 1);
    if (p.frameClock == 0) {
      p.frameClock = p.frameTime;
      p.frame = WrapAdd(p.frame, p.frameStep);
      if (p.frame == p.frameEnd) p.frame = 0;
    }
  }
}

void UpdateRacerEffects(Racer* racer, s32 bursts) {
  if (racer == nullptr) return;
  Racer& r = *racer;
  const Whole at = WholeOf(r);
  if (r.abilityState == 3 && r.onGround == 1) {
    AttackDust(r, at);
  } else {
    SkidDust(r, at);
  }
  if (r.chargeLevel > 2) ChargeDust(r, at);
  if ((r.sinkDepth != 0 && r.sinkDepth != 0x60000) || (r.offTrack != 0 && r.magnetTimer < 0) ||
      r.abilityState == 2) {
    Splash(r, at);
  }
  if (FrameCounters[5] == 0 && r.sinkDepth == 0x60000) Bubble(r, at);
  if (r.boostTimer != 0 && r.sinkDepth == 0) BoostSparks(r, at);
  if (r.type == 9 && r.sinkDepth == 0) GlitterSparks(r, at);
  if (bursts != 0) Bursts();
}

void SpawnTrackSparkles() {
  const s32 length = TrackPathLength;
  const TrackPathPoint* line = PathList[3];
  if (length <= 0 || line == nullptr) return;  // no racing line to follow
  const Racer& r = Players[0];
  const s32 n = FindNearest3D(line, r.x >> 12, WrapSub(0, r.y) >> 12, r.z >> 12, length);
  const Look look{10, 0, 64, 3, 24, 0x20, EffectCells.sparkleU, 96, TPSLOT_EFFECTS};
  for (int k = 0; k < 3; ++k) {
    const s32 ahead = rand() / 1024;
    const TrackPathPoint& p = line[WrapNode(SubMode == SUB_NORMAL ? n + ahead : n - ahead, length)];
    Motion m{};
    m.x = WrapAdd(ToParticle(p.x), rand() / 2 - 0x2000);
    m.y = WrapAdd(ToParticle(WrapSub(0, p.y)), rand() / 2 - 0x2000);
    m.z = WrapAdd(ToParticle(p.z), rand() / 2 - 0x2000);
    Spawn(look, m, ParticleCount);
  }
}

}  // namespace tarvex
