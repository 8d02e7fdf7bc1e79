// Racer against racer: a swept contact test over the frame's motion, the
// bounce that answers it, and the nearest-point searches over the path
// records and point lists.
#include "race/racers/racer_control.h"

#include "race/sound_dispatch.h"

namespace tarvex {

namespace {

constexpr int kSweepSteps = 16;

// Whole world units of a 20.12 value.
s64 Whole(s32 value) { return value >> 12; }

}  // namespace

void CollideRacers(s32 ia, s32 ib) {
  if (ia < 0 || ia >= 6 || ib < 0 || ib >= 6) return;
  Racer& a = Players[ia];
  Racer& b = Players[ib];
  if (a.trailActive != 0 || b.trailActive != 0) return;

  const s64 reach = static_cast<s64>(a.collisionRadius) + b.collisionRadius;

  // Broad test in units of 16 world units: b where it is now against a
  // where it was.
  const s64 bx = (b.x >> 16) - (a.prevX >> 16);
  const s64 by = (b.y >> 16) - (a.prevY >> 16);
  const s64 bz = (b.z >> 16) - (a.prevZ >> 16);
  const s64 quarter = reach / 4;
  if (!(bx * bx + by * by + bz * bz < quarter * quarter)) return;

  // Both racers move from their previous to their current position in equal
  // steps; the first step at which they overlap is the contact.
  s32 pa[3] = {a.prevX, a.prevY, a.prevZ};
  s32 pb[3] = {b.prevX, b.prevY, b.prevZ};
  const s32 ca[3] = {a.x, a.y, a.z};
  const s32 cb[3] = {b.x, b.y, b.z};
  s32 stepA[3];
  s32 stepB[3];
  for (int k = 0; k < 3; ++k) {
    stepA[k] = static_cast<s32>((static_cast<s64>(ca[k]) - pa[k]) / kSweepSteps);
    stepB[k] = static_cast<s32>((static_cast<s64>(cb[k]) - pb[k]) / kSweepSteps);
  }
  const s64 reachSquared = reach * reach;
  for (int step = 0; step < kSweepSteps; ++step) {
    s64 distSquared = 0;
    for (int k = 0; k < 3; ++k) {
      pa[k] = WrapAdd(pa[k], stepA[k]);
      pb[k] = WrapAdd(pb[k], stepB[k]);
      const s64 d = Whole(pb[k]) - Whole(pa[k]);
      distSquared += d * d;
    }
    if (distSquared >= reachSquared) continue;

    if (SubMode == SUB_TAG && &a == &Players[0] && b.hitFlag != 2) {
      // Tag mode: the player caught this racer.
      b.hitFlag = 2;
      PlaySoundEffect(39, 0, 0, 0);
      TokenCount += 1;
    }
    if (BumpSoundTimer == 0) {
      BumpSoundTimer = 5;
      a.pendingSound = 24;
    }
    BounceRacers(&a, &b, pa, pb);
    a.blinkTimer = 1;
    a.faceState = 3;
    b.blinkTimer = 1;
    b.faceState = 3;
    return;
  }
}

void BounceRacers(Racer* racerA, Racer* racerB, const s32 contactA[3], const s32 contactB[3]) {
  Racer& a = *racerA;
  Racer& b = *racerB;
  // The frame's speed of each racer up to the contact, in 1/16 world unit.
  const s64 ax = (static_cast<s64>(contactA[0]) - a.prevX) / 256;
  const s64 az = (static_cast<s64>(contactA[2]) - a.prevZ) / 256;
  const s64 bx = (static_cast<s64>(contactB[0]) - b.prevX) / 256;
  const s64 bz = (static_cast<s64>(contactB[2]) - b.prevZ) / 256;
  const s64 speedA = IntegerSquareRoot(static_cast<u64>(ax * ax + az * az));
  const s64 speedB = IntegerSquareRoot(static_cast<u64>(bx * bx + bz * bz));
  s64 k = (speedA + speedB) / 8;
  if (k < 7) k = 7;
  if (k > 20) k = 20;

  a.velX = static_cast<s32>(static_cast<s64>(a.velX) * 14 / 16);
  a.velZ = static_cast<s32>(static_cast<s64>(a.velZ) * 14 / 16);
  b.velX = static_cast<s32>(static_cast<s64>(b.velX) * 14 / 16);
  b.velZ = static_cast<s32>(static_cast<s64>(b.velZ) * 14 / 16);

  const s64 pushX = ((static_cast<s64>(contactB[0]) - contactA[0]) / 8 * k) >> 3;
  const s64 pushZ = ((static_cast<s64>(contactB[2]) - contactA[2]) / 8 * k) >> 3;
  b.velX = static_cast<s32>(b.velX + pushX);
  b.velZ = static_cast<s32>(b.velZ + pushZ);
  a.velX = static_cast<s32>(a.velX - pushX);
  a.velZ = static_cast<s32>(a.velZ - pushZ);
}

s32 FindNearest2DShort(const AILineRecord* list, s32 x, s32 z, s32 count) {
  s32 best = -1;
  u32 bestDistance = 0;
  for (s32 i = 0; i < count; ++i) {
    // Squared distances in 32 bits, compared unsigned.
    const u32 dx = static_cast<u32>(list[i].ax) - static_cast<u32>(x);
    const u32 dz = static_cast<u32>(list[i].az) + static_cast<u32>(z);
    const u32 distance = dx * dx + dz * dz;
    if (best < 0 || distance <= bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

s32 FindNearest3D(const TrackPathPoint* list, s32 x, s32 y, s32 z, s32 count) {
  s32 best = 0;
  s64 bestDistance = 0;
  for (s32 i = 0; i < count; ++i) {
    const s64 dx = static_cast<s64>(list[i].x) - x;
    const s64 dy = static_cast<s64>(list[i].y) - y;
    const s64 dz = static_cast<s64>(list[i].z) - z;
    const s64 distance = dx * dx + dy * dy + dz * dz;
    if (i == 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace tarvex
