// Switch zones and the wall sweep: one-sided wall segments crossed by this
// frame's move bounce the racer back, break, or let it pass over their top.
#include <algorithm>

#include "race/racers/movement.h"
#include "race/racers/movement_internal.h"
#include "race/ground/terrain.h"

namespace tarvex {

using namespace movement_detail;

namespace {

// cross(u, v) = u.x * v.z - u.z * v.x, exact for any pair of 20.12
// differences (their products can pass 2^63 near the edges of the world).
__int128 Cross(s64 ux, s64 uz, s64 vx, s64 vz) {
  return static_cast<__int128>(ux) * vz - static_cast<__int128>(uz) * vx;
}

// Whether the move from (prevX, prevZ) to (x, z) crosses the segment a->b
// from its back side to its front side. The segment is stretched by 1/4096
// of its length at both ends, the new point moved by the same toward the
// front and the old point toward the back.
bool CrossesSegment(const Racer* r, const WallPoint& a, const WallPoint& b) {
  const s64 dx = s64{b.x} - a.x, dz = s64{b.z} - a.z;
  const s64 ax = s64{a.x} * 4096 - dx, az = s64{a.z} * 4096 - dz;
  const s64 bx = s64{b.x} * 4096 + dx, bz = s64{b.z} * 4096 + dz;
  const s64 nx = s64{r->x} + dz, nz = s64{r->z} - dx;
  const s64 ox = s64{r->prevX} - dz, oz = s64{r->prevZ} + dx;
  return Cross(nx - ax, nz - az, bx - ax, bz - az) >= 0 && Cross(ox - bx, oz - bz, ax - bx, az - bz) >= 0 &&
         Cross(nx - ax, nz - az, ox - ax, oz - az) >= 0 && Cross(nx - ox, nz - oz, bx - ox, bz - oz) >= 0;
}

WallPoint PointOf(s32 index) {
  const CollWallPoint p = CollWallPointAt(index);
  return {p.x, p.y, p.z};
}

// The wall exists on the racer's level and the point is inside its circle
// (the edge counts as inside).
bool WallApplies(const CollWall& wall, u16 levelBit, s32 x, s32 z) {
  if ((wall.levelMask & levelBit) == 0) return false;
  const s64 dx = (x >> 12) - s64{wall.centreX}, dz = (z >> 12) - s64{wall.centreZ};
  return dx * dx + dz * dz <= wall.radiusSquared;
}

void BreakWall(Racer* r, s32 wall) {
  SetCollWallLevelMask(wall, 0x0080);
  r->wallBroken = Course == COURSE_CITY && r->x > 0 ? 2 : 1;
}

void Bounce(Racer* r, const CollWall& wall, const WallPoint& a, const WallPoint& b) {
  BounceOffWallSegment(r, a, b, wall.push);
  FindWallAt(r);
}

// The racer's move crossed segment a->b of the wall.
void HitWall(Racer* r, s32 index, const CollWall& wall, const WallPoint& a, const WallPoint& b) {
  FaceReaction(r, 2);
  r->wallContact = 1;
  if (wall.breakable == 0) {
    Bounce(r, wall, a, b);
    return;
  }
  if (GameMode == MODE_TIME_ATTACK && (SubMode == SUB_NORMAL || SubMode == SUB_REVERSE)) {
    // One-racer time attack: the player always breaks through; the ghost
    // passes without effect.
    if (r == &Players[0]) BreakWall(r, index);
    return;
  }
  if (r->speedFwd > 0x18000 || r->airTime != 0) {
    r->velX = static_cast<s32>(s64{r->velX} * 3 / 4);
    r->velZ = static_cast<s32>(s64{r->velZ} * 3 / 4);
    BreakWall(r, index);
    return;
  }
  Bounce(r, wall, a, b);
}

}  // namespace

void CheckTriggerZones(Racer* r) {
  const u16 levelBit = LevelBit(r->level);
  const s64 px = r->x >> 12, pz = r->z >> 12;
  for (s32 i = 0; i < CollSwitchCount; ++i) {
    const CollSwitch sw = CollSwitchAt(i);
    if (sw.state != 1 || sw.ringCost > r->rings) continue;
    for (const s32 w : {s32{sw.wallA}, s32{sw.wallB}}) {
      if (w < 0) continue;
      const CollWall wall = CollWallAt(w);
      const s64 dx = px - wall.centreX, dz = pz - wall.centreZ;
      if ((wall.levelMask & levelBit) != 0 && dx * dx + dz * dz < wall.radiusSquared) {
        FireSwitch(i);
        r->rings = static_cast<s16>(r->rings - sw.ringCost);
        return;
      }
    }
  }
}

void FireSwitch(s32 index) {
  if (index < 0 || index >= CollSwitchCount) return;
  const CollSwitch sw = CollSwitchAt(index);
  SetCollSwitchState(index, 0);
  const u16 maskA = CollWallLevelMask(sw.wallA);
  SetCollWallLevelMask(sw.wallA, static_cast<u16>(sw.altMaskA));
  SetCollSwitchAltMask(index, 0, static_cast<s16>(maskA));
  if (sw.wallB != -1) {
    const u16 maskB = CollWallLevelMask(sw.wallB);
    SetCollWallLevelMask(sw.wallB, static_cast<u16>(CollSwitchAltMask(index, 1)));
    SetCollSwitchAltMask(index, 1, static_cast<s16>(maskB));
  }
}

void CollideWithWalls(Racer* r) {
  r->wallBroken = 0;
  const s32 start = CellListStart(r->x, r->z);
  if (CollListAt(start).word == CollListEntry::kEmpty) {
    r->wallContact = 0;
    return;
  }
  const u16 levelBit = LevelBit(r->level);
  for (s32 i = start;; ++i) {
    const CollListEntry entry = CollListAt(i);
    if (entry.wall()) {
      const s32 index = entry.index();
      const CollWall wall = CollWallAt(index);
      if (WallApplies(wall, levelBit, r->x, r->z)) {
        for (s32 k = 0; k + 1 < wall.pointCount; ++k) {
          const WallPoint a = PointOf(wall.firstPoint + k), b = PointOf(wall.firstPoint + k + 1);
          if (!CrossesSegment(r, a, b)) continue;
          // Above the top of a height-limited wall (average of this and the
          // last frame's height): the rest of this wall is passed.
          if (wall.heightLimited != 0 && ((s64{r->y} + r->prevY) >> 1) < GetWallTopHeight(r, a, b)) break;
          HitWall(r, index, wall, a, b);
          return;
        }
      }
    }
    if (entry.last()) break;
  }
  r->wallContact = 0;
}

void BounceOffWallSegment(Racer* r, const WallPoint& a, const WallPoint& b, s32 push) {
  // Into the wall's frame: across (positive toward the front side) and along.
  const s32 theta = Atan2Angle12(s64{b.x} - a.x, s64{b.z} - a.z);
  const s32 n = Neg12(theta);
  const s64 mx = s64{r->x} - r->prevX, mz = s64{r->z} - r->prevZ;
  s64 across = (mx * (TableCos(n) >> 2) + mz * (TableSin(n) >> 2)) / 4096;
  const s64 along = (-mx * (TableSin(n) >> 2) + mz * (TableCos(n) >> 2)) / 4096;

  // Back across with a third of the crossing speed, at least 3 units a frame.
  across = std::max<s64>(across, 1);
  across = -across / 3;
  across = std::min<s64>(across, -0x3000);

  const s64 vx = (across * (TableCos(theta) >> 2) + along * (TableSin(theta) >> 2)) / 4096;
  const s64 vz = (-across * (TableSin(theta) >> 2) + along * (TableCos(theta) >> 2)) / 4096;
  r->velX = static_cast<s32>(vx);
  r->velZ = static_cast<s32>(vz);

  if (push != 0) {
    // Toward the back side, a unit vector (4096) times the push.
    const s64 ex = s64{a.z} - b.z, ez = s64{b.x} - a.x;
    const s64 len = IntSqrt(ex * ex + ez * ez);
    if (len > 0) {  // the loaded block has no zero-length pushing segment
      r->velX = static_cast<s32>(r->velX + (ex * 4096 / len) * push);
      r->velZ = static_cast<s32>(r->velZ + (ez * 4096 / len) * push);
      if (Course == COURSE_CITY) r->pendingSound = static_cast<s16>(51 + (NextRandomWord() & 1));
    }
  }
  r->x = static_cast<s32>(r->prevX + vx);
  r->z = static_cast<s32>(r->prevZ + vz);
}

void FindWallAt(Racer* r) {
  const s32 start = CellListStart(r->x, r->z);
  if (CollListAt(start).word == CollListEntry::kEmpty) return;
  const u16 levelBit = LevelBit(r->level);
  for (s32 i = start;; ++i) {
    const CollListEntry entry = CollListAt(i);
    if (entry.wall()) {
      const CollWall wall = CollWallAt(entry.index());
      if (WallApplies(wall, levelBit, r->x, r->z)) {
        for (s32 k = 0; k + 1 < wall.pointCount; ++k) {
          if (CrossesSegment(r, PointOf(wall.firstPoint + k), PointOf(wall.firstPoint + k + 1))) {
            r->x = r->prevX;
            r->z = r->prevZ;
            return;
          }
        }
      }
    }
    if (entry.last()) break;
  }
}

s32 GetWallTopHeight(const Racer* r, const WallPoint& a, const WallPoint& b) {
  const s32 theta = Atan2Angle12(s64{b.x} - a.x, s64{b.z} - a.z);
  const s32 n = Neg12(theta);
  const s64 s = TableSin(n), c = TableCos(n);
  // The segment's length and the move's midpoint along it, both in the
  // scale of full table values.
  const s64 length = (-(s64{b.x} - a.x) * 4096 * s + (s64{b.z} - a.z) * 4096 * c) / 4096;
  const s64 mx = ((s64{r->prevX} + r->x) >> 1) - s64{a.x} * 4096;
  const s64 mz = ((s64{r->prevZ} + r->z) >> 1) - s64{a.z} * 4096;
  const s64 top = s64{a.y} * 4096;
  if (length <= 0) return static_cast<s32>(top);  // the loaded block has no zero-length limited segment
  const s64 q = std::clamp<s64>((-mx * s + mz * c) / 4096, 0, length);
  const s64 f = q * 4096 / length;
  return static_cast<s32>(top + ((s64{b.y} - a.y) * 4096) * f / 4096);
}

}  // namespace tarvex
