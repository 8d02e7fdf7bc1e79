// The movement step: its order, the floor search over levels and layers,
// ground contact, the slope step length, the snap to the floor and the tilt
// toward the ground; and the angle helpers every step uses.
#include "race/racers/movement.h"

#include <cmath>

#include "race/racers/movement_internal.h"
#include "race/ground/terrain.h"

namespace tarvex {

using namespace movement_detail;

s32 SlewAngle(s32 current, s32 target, s32 step) {
  const s32 d = target - current;
  if (d > 0) {
    if (d < step) return target;
    if (d < 2048) return current + step;
    if (d > 4096 - step) return target;
    current -= step;
    return current < 0 ? current + 4096 : current;
  }
  if (d < 0) {
    if (d > -step) return target;
    if (d > -2048) return current - step;
    if (d < step - 4096) return target;
    current += step;
    return current > 4095 ? current - 4096 : current;
  }
  return current;
}

void MoveCharacter(Racer* racer) {
  CheckTriggerZones(racer);
  if (racer->inChannel != 0) {
    MoveInChannel(racer);
    if (racer->inChannel != 0) {
      FollowChannelSurface(racer);
      racer->floorY = racer->y;
    } else {
      // Out at an end: onto the floor of the highest level below.
      racer->floorY = GetFloorHeightAt(racer->x, racer->z, 7);
      SnapToFloor(racer);
    }
  } else {
    if (racer->wallsOff == 0) CollideWithWalls(racer);
    FindFloor(racer);
    if (racer->inChannel == 0) {
      CheckGroundContact(racer);
      if (racer->trailActive == 0) KeepStepLength(racer);
      SnapToFloor(racer);
      TiltToGround(racer);
    }
  }
  if (racer->noSlopeTimer != 0) --racer->noSlopeTimer;
}

// ---------------------------------------------------------------------------
// The floor search

namespace {

// Floors of the ruin course that the first two switches take away.
bool SwitchedAwayFloor(s32 floor) {
  if (Course != COURSE_RUIN) return false;
  if (floor >= 393 && floor <= 397) return CollSwitchState(0) == 0;
  if (floor == 63 || floor == 259 || (floor >= 303 && floor <= 305)) return CollSwitchState(1) == 0;
  return false;
}

// City floors that are never taken from a lower layer.
bool UpperOnlyFloor(s32 floor) { return Course == COURSE_CITY && floor >= 501 && floor <= 504; }

// Keeps one axis of the position inside the grid, stopping the motion on it.
void ClampAxis(s32& pos, s32& vel, s32 origin, s32 cell) {
  const s64 lo = s64{origin} * 4096;
  const s64 hi = (s64{origin} + s64{CollGridSide} * cell - 1) * 4096;
  if (pos < lo) {
    pos = static_cast<s32>(lo);
    vel = 0;
  }
  if (pos > hi) {
    pos = static_cast<s32>(hi);
    vel = 0;
  }
}

}  // namespace

void FindFloor(Racer* r) {
  r->floorFound = 0;
  ClampAxis(r->x, r->velX, GridOriginX, GridCellX);
  ClampAxis(r->z, r->velZ, GridOriginZ, GridCellZ);

  // Heights are negative upward and best starts at the ground (0): the
  // highest qualifying floor wins, a later one on a tie.
  s32 best = 0, bestLevel = 0;
  for (s32 i = CellListStart(r->x, r->z);; ++i) {
    const CollListEntry entry = CollListAt(i);
    if (!entry.wall()) {
      const s32 floor = entry.index();
      const CollFloor f = CollFloorAt(floor);
      if (!SwitchedAwayFloor(floor) && InFloorCircle(f, r->x, r->z) && IsPointInFloorPolygon(r->x, r->z, floor)) {
        const s32 e = GetFloorPolygonHeight(r->x, r->z, HitFloor, HitFloorQuad);
        if (EnterChannel(r, floor, e) != 0) return;
        const s64 below = s64{r->y} - e;  // how far the racer is under the floor
        bool qualifies = true;
        if (r->level < HitFloorLevel) {
          // A floor of a higher layer: a rising racer bumps its head on it;
          // otherwise it is taken unless it is far above the racer.
          if (r->airTime != 0 && below > 0 && below < 0x80000 && r->velY < 0) {
            r->velY = 0;
            qualifies = false;
          } else if (UpperOnlyFloor(floor) || below >= 0x40000) {
            qualifies = false;
          }
        }
        if (qualifies) {
          r->floorFound = 1;
          if (e <= best) {
            best = e;
            bestLevel = HitFloorLevel;
            r->floorIndex = HitFloor;
            r->floorQuad = HitFloorQuad;
          }
        }
      }
    }
    if (entry.last()) break;
  }

  r->floorY = best;
  r->inChannel = 0;
  if (bestLevel < r->level) {
    // Stepped off a layer: fall with last frame's vertical move.
    if (r->onGround != 0) r->velY = r->dropY;
    r->onGround = 0;
    if (r->airTime == 0) r->airTime = 1;
  }
  if (best <= r->y) r->onGround = 1;
  if (r->onGround != 0) r->airTime = 0;
  r->level = bestLevel;
}

// ---------------------------------------------------------------------------
// Ground contact, step length, snap and tilt

namespace {

struct SurfaceNormal {
  s32 x, y, z;
};

// The normal of the racer's floor quad; level when the pair does not name a
// quad of the loaded block.
SurfaceNormal FloorNormal(const Racer* r) {
  if (r->floorIndex >= 0 && r->floorIndex < CollFloorCount) {
    const CollFloor f = CollFloorAt(r->floorIndex);
    if (r->floorQuad >= 0 && r->floorQuad < f.quadCount) {
      const FloorQuad q = CollEdgeAt(f.firstQuad + r->floorQuad);
      return {q.nx, q.ny, q.nz};
    }
  }
  return {0, -4096, 0};
}

}  // namespace

void CheckGroundContact(Racer* r) {
  const SurfaceNormal n = r->floorFound == 1 ? FloorNormal(r) : SurfaceNormal{0, -4096, 0};
  if (r->airTime == 0) {
    if (r->y >= r->floorY) {
      r->onGround = 1;
    } else if (n.y < -0xFF0 && r->normalY < -0xFF0 && s64{r->floorY} - r->y > 0x19000) {
      // Off a ledge between two nearly level floors: it falls.
      r->airTime = 1;
      r->velY = 0;
      r->onGround = 0;
    } else {
      // How far the surface turned: the new normal rotated about y into the
      // plane of its own tilt, against the previous normal.
      s64 d = 4096;
      const bool same = n.x == r->normalX && n.y == r->normalY && n.z == r->normalZ;
      if (!same && !(n.x == 0 && n.z == 0)) {
        const s32 theta = Atan2Angle12(n.x, n.z);
        const s32 back = Neg12(theta);
        const s64 sn = TableSin(back) >> 2, cn = TableCos(back) >> 2;
        const s64 st = TableSin(theta) >> 2, ct = TableCos(theta) >> 2;
        const s64 t = (n.z * sn + n.x * cn) / 4096;
        const s64 u = (n.z * cn - n.x * sn) / 4096;
        const s64 a = (t * ct - n.y * st) / 4096;
        const s64 b = (-n.y * ct - t * st) / 4096;
        d = (a * r->normalX + u * r->normalY + b * r->normalZ) / 4096;
      }
      if (d < -1059) {
        r->onGround = 0;
        r->airTime = 1;
      } else {
        r->onGround = 1;
      }
    }
  }
  r->normalX = static_cast<s16>(n.x);
  r->normalY = static_cast<s16>(n.y);
  r->normalZ = static_cast<s16>(n.z);
}

void KeepStepLength(Racer* r) {
  if (r->onGround == 0 || r->wallContact != 0) return;
  s64 dx = (s64{r->x} - r->prevX) >> 6;
  s64 dy = (s64{r->floorY} - r->prevY) >> 6;
  s64 dz = (s64{r->z} - r->prevZ) >> 6;
  const s64 h = IntSqrt(dx * dx + dz * dz);
  const s64 l = IntSqrt(dx * dx + dy * dy + dz * dz);
  if (h > 0 && l > 0) {
    dx = dx * h / l;
    dy = dy * h / l;
    dz = dz * h / l;
    r->x = static_cast<s32>(r->prevX + dx * 64);
    r->floorY = static_cast<s32>(r->prevY + dy * 64);
    r->z = static_cast<s32>(r->prevZ + dz * 64);
  }
}

void SnapToFloor(Racer* r) {
  if (r->onGround != 0) {
    r->y = r->floorY;
    r->velY = 0;
  }
  if (r->y > 0) r->y = 0;
}

void TiltToGround(Racer* r) {
  s32 pitchTarget = 0, rollTarget = 0;
  if (r->onGround != 0) {
    const s64 sp = std::clamp<s64>(r->speedFwd >> 12, 0, 40);
    const s64 nx = r->normalX, nz = r->normalZ;
    const s64 ny = r->normalY * (48 - sp) / 8;  // slow racers stay more upright
    const s64 len = IntSqrt(nx * nx + ny * ny + nz * nz);
    // A zero normal has no tilt (the loaded floors never have one).
    if (len > 0) {
      const s64 ux = nx * 4096 / len, uy = ny * 4096 / len, uz = nz * 4096 / len;

      // The normal in the racer's heading frame.
      const s32 h = Neg12(r->heading);
      const s64 c = TableCos(h) >> 2, s = TableSin(h) >> 2;
      const s64 a = (ux * c + uz * s) / 4096;
      const s64 b = -uy;
      const s64 e = (-ux * s + uz * c) / 4096;

      const s64 phi = Atan2Angle(a, b);
      r->lean = static_cast<s16>(((phi + 16) * sp * sp) >> 15);

      // Steering roll, then back to the world about the heading.
      const s32 k = static_cast<s32>((r->turnInput * sp / 64) & 4095);
      const s64 c2 = TableCos(k) >> 2, s2 = TableSin(k) >> 2;
      const s64 f = (a * c2 + uy * s2) / 4096;
      const s64 g = (a * s2 - uy * c2) / 4096;
      const s64 c3 = TableCos(r->heading) >> 2, s3 = TableSin(r->heading) >> 2;
      const s64 p = (e * s3 + f * c3) / 4096;
      const s64 q = (-f * s3 + e * c3) / 4096;

      const s32 pa = Atan2Angle12(q, -g);
      pitchTarget = (2048 - pa) & 4095;
      const s32 t = (4096 - pa) & 4095;
      const s64 m = (-g * (TableCos(t) >> 2) - (TableSin(t) >> 2) * q) / 4096;
      const s32 ra = Atan2Angle12(p, m);
      rollTarget = (4096 - ra) & 4095;
    }
  }
  r->pitch = SlewAngle(r->pitch, pitchTarget, 32);
  r->roll = SlewAngle(r->roll, rollTarget, 32);
}

}  // namespace tarvex
