// The racer-control and movement arithmetic of one pad-driven character-0
// racer on a level floor, written out from the rules of the two steps, for
// scripted races to be checked against frame by frame: acceleration, drag
// and grip, turning, the jump with its cut and second jump, gravity and
// landing, the step-length rule on the ground, and the bounce off plain
// one-sided walls. It covers clear weather outside multiplayer catch-up, no
// rings, boost, water, springs, drifts, brakes or charges: a script that
// needs them is outside it (Step says so).
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "devices/input.h"
#include "race/race_state.h"
#include "race/terrain.h"
#include "shell/tables.h"

namespace tarvex::testing {

// Character 0's row of the physics table, as racer control uses it.
struct MotionPhysics {
  s32 top = 208896;
  s32 accel = 3584 * 3 / 2;  // 5376
  s32 turn = 35;
  s32 grip = 4608;
  s32 drag = 1024;
  s32 jump = 49 >> 1;  // 24
};

// Table values of an angle at scale 4096.
inline s64 Sin4(s32 a) { return SinTable[a & 4095] >> 2; }
inline s64 Cos4(s32 a) { return SinTable[(a & 4095) + 1024] >> 2; }
// atan2 in double, times 4096 / 2 pi, truncated toward zero, low 12 bits.
inline s32 Angle12(s64 first, s64 second) {
  return static_cast<s32>(std::atan2(static_cast<double>(first), static_cast<double>(second)) * 4096 *
                          0.15915494327375637) &
         4095;
}
inline s64 Isqrt(s64 v) {
  if (v <= 0) return 0;
  s64 r = static_cast<s64>(std::sqrt(static_cast<double>(v)));
  while (r * r > v) --r;
  while ((r + 1) * (r + 1) <= v) ++r;
  return r;
}

// A segment of a wall that collides (it is in some cell list), in whole
// world units.
struct WallSegment {
  s32 wall;
  s64 ax, az, bx, bz;
  u16 levelMask;
  bool plain;  // not breakable, not height-limited, no push
};

inline std::vector<WallSegment> CollidingWallSegments() {
  std::vector<bool> listed(static_cast<std::size_t>(CollWallCount), false);
  for (s32 cz = 0; cz < CollGridSide; ++cz) {
    for (s32 cx = 0; cx < CollGridSide; ++cx) {
      for (s32 i = CollGridAt(cx, cz); i >= 0 && i < CollListLength; ++i) {
        const CollListEntry e = CollListAt(i);
        if (e.word == CollListEntry::kEmpty) break;
        if (e.wall() && e.index() < CollWallCount) listed[static_cast<std::size_t>(e.index())] = true;
        if (e.last()) break;
      }
    }
  }
  std::vector<WallSegment> segments;
  for (s32 w = 0; w < CollWallCount; ++w) {
    if (!listed[static_cast<std::size_t>(w)]) continue;
    const CollWall wall = CollWallAt(w);
    for (s32 k = 0; k + 1 < wall.pointCount; ++k) {
      const CollWallPoint a = CollWallPointAt(wall.firstPoint + k);
      const CollWallPoint b = CollWallPointAt(wall.firstPoint + k + 1);
      segments.push_back({w, a.x, a.z, b.x, b.z, CollWallLevelMask(w),
                          wall.breakable == 0 && wall.heightLimited == 0 && wall.push == 0});
    }
  }
  return segments;
}

// Which side of segment A->B the point (20.12) is on: negative at the back.
inline double SideOf(const WallSegment& s, double x, double z) {
  return (x - s.ax) * static_cast<double>(s.bz - s.az) - (z - s.az) * static_cast<double>(s.bx - s.ax);
}

// Whether the move from (ox, oz) to (nx, nz) (20.12) goes from the segment's
// back to its front through the segment itself.
inline bool CrossesFromBack(const WallSegment& s, s32 ox, s32 oz, s32 nx, s32 nz) {
  const double x0 = ox / 4096.0, z0 = oz / 4096.0, x1 = nx / 4096.0, z1 = nz / 4096.0;
  if (!(SideOf(s, x0, z0) < 0 && SideOf(s, x1, z1) >= 0)) return false;
  auto cross = [&](double px, double pz) { return (px - x0) * (z1 - z0) - (pz - z0) * (x1 - x0); };
  const double ca = cross(static_cast<double>(s.ax), static_cast<double>(s.az));
  const double cb = cross(static_cast<double>(s.bx), static_cast<double>(s.bz));
  return (ca <= 0 && cb >= 0) || (ca >= 0 && cb <= 0);
}

class MotionModel {
 public:
  // Starts from the racer as a frame left it, standing on a level floor.
  explicit MotionModel(const Racer& r) : walls_(CollidingWallSegments()) {
    x = r.x;
    y = r.y;
    z = r.z;
    velX = r.velX;
    velY = r.velY;
    velZ = r.velZ;
    heading = r.heading;
    speedFwd = r.speedFwd;
    speedSide = r.speedSide;
    airTime = r.airTime;
    jumpButton = r.jumpButton;
    jumpRising = r.jumpRising;
    onGround = r.onGround;
    level = r.level;
    floorHeight = r.floorY;
    floorY = r.floorY;
  }

  // One frame with this pad word, the start countdown at 0. False, with
  // the reason in `outside`, when the frame leaves what the model covers.
  bool Step(u16 pad) {
    const MotionPhysics p;
    s32 top = p.top, turn = p.turn;
    pendingSound = -1;
    if ((pad & (PAD_DOWN | PAD_L | PAD_R)) != 0) return Outside("the pad charges, drifts or brakes");

    // The previous position.
    prevX = x;
    prevY = y;
    prevZ = z;

    // Character 0's second jump.
    if (airTime == 10) {
      if (jumpButton == 2) {
        pendingSound = 13;
        velY = -0x20000;
        airTime = 1;
      }
    } else if (airTime > 1) {
      ++airTime;
    }

    // The vertical step.
    s32 v = velY;
    if ((pad & 0x0620) != 0) {
      jumpButton = (jumpButton == 0 || jumpButton == 2) ? (onGround ? 1 : 2) : -1;
    } else {
      jumpButton = 0;
    }
    enum class Next { Cut, Gravity, Done } next;
    if (jumpButton == 0) {
      next = Next::Cut;
    } else if (!onGround) {
      next = Next::Gravity;
    } else if (jumpButton == -1) {
      next = Next::Cut;
    } else {
      jumpRising = 1;
      onGround = 0;
      airTime = 2;
      pendingSound = 7;
      // A level floor has no lateral impulse: straight up at the strength.
      v = -p.jump * 4096;
      next = Next::Gravity;
    }
    if (next == Next::Cut) {
      if (jumpRising != 0 && v < 0) {
        if (v < -0xC800) v += 0x6000;
        v = v / 2;
        jumpRising = 0;
        next = Next::Done;
      } else {
        next = Next::Gravity;
      }
    }
    if (next == Next::Gravity) {
      v += 0x2000;
      if (v > 0x25800) v = 0x25800;
      if (onGround) v = 0;
    }
    velY = v;
    y += v;

    // Turning: no drift input, so t = 0 and the turn rate is whole (halved
    // in the air and while standing still); a level floor gives no lean.
    if (!onGround) turn >>= 1;
    if (speedFwd == 0 && speedSide == 0) turn /= 2;
    if (pad & PAD_LEFT) {
      heading -= turn;
    } else if (pad & PAD_RIGHT) {
      heading += turn;
    }
    heading &= 0xFFF;

    // The forward and sideways split, grip, drag, acceleration, limits.
    const s32 back = (4096 - heading) & 0xFFF;
    s64 f = (velZ * Cos4(back) - velX * Sin4(back)) / 4096;
    s64 s = (velX * Cos4(back) + velZ * Sin4(back)) / 4096;
    if (s < 0) {
      s += p.grip;
      if (s > 0) s = 0;
    } else if (s > 0) {
      s -= p.grip;
      if (s < 0) s = 0;
    }
    if (f > 0) {
      f -= 2 * p.drag;
      if (f < 0) f = 0;
    } else if (f < 0) {
      f += 2 * p.drag;
      if (f > 0) f = 0;
    }
    if ((pad & (PAD_B | PAD_UP)) != 0 && f < top) f += p.accel;
    if (s > top) s = top;
    if (s < -top) s = -top;
    if (f < -top) f += 0x4000;
    if (f > 0x44000) f = 0x44000;
    if (f < -0x44000) f = -0x44000;
    speedSide = static_cast<s32>(s);
    speedFwd = static_cast<s32>(f);
    velX = static_cast<s32>((s * Cos4(heading) + f * Sin4(heading)) / 4096);
    velZ = static_cast<s32>((f * Cos4(heading) - s * Sin4(heading)) / 4096);
    x += velX;
    z += velZ;

    // Walls: a move from a wall's back to its front bounces off it.
    wallContact = 0;
    if (const WallSegment* hit = Crossed(prevX, prevZ, x, z)) {
      if (!hit->plain) {
        return Outside("the racer meets wall " + std::to_string(hit->wall) +
                       ", which is not a plain wall");
      }
      wallContact = 1;
      bounceWall = hit->wall;
      const s32 theta = Angle12(hit->bx - hit->ax, hit->bz - hit->az);
      const s32 n = -theta & 4095;
      const s64 mx = static_cast<s64>(x) - prevX, mz = static_cast<s64>(z) - prevZ;
      s64 a = (mx * Cos4(n) + mz * Sin4(n)) / 4096;
      const s64 b = (-mx * Sin4(n) + mz * Cos4(n)) / 4096;
      moveIntoWall = a;
      if (a < 1) a = 1;
      a = -a / 3;
      if (a > -0x3000) a = -0x3000;
      moveAwayFromWall = a;
      velX = static_cast<s32>((a * Cos4(theta) + b * Sin4(theta)) / 4096);
      velZ = static_cast<s32>((-a * Sin4(theta) + b * Cos4(theta)) / 4096);
      x = prevX + velX;
      z = prevZ + velZ;
      if (Crossed(prevX, prevZ, x, z) != nullptr) {
        x = prevX;
        z = prevZ;
      }
    }

    // The floor: the level floor under the stretch.
    floorY = floorHeight;
    if (floorY <= y) onGround = 1;
    if (onGround) airTime = 0;
    if (airTime == 0) {
      if (y >= floorY) {
        onGround = 1;
      } else if (floorY - y > 0x19000) {
        airTime = 1;
        velY = 0;
        onGround = 0;
      } else {
        onGround = 1;
      }
    }
    // On the ground the move keeps its planned horizontal length.
    if (onGround && wallContact == 0) {
      s64 dx = (static_cast<s64>(x) - prevX) >> 6;
      s64 dy = (static_cast<s64>(floorY) - prevY) >> 6;
      s64 dz = (static_cast<s64>(z) - prevZ) >> 6;
      const s64 h = Isqrt(dx * dx + dz * dz);
      const s64 l = Isqrt(dx * dx + dy * dy + dz * dz);
      if (h > 0 && l > 0) {
        dx = dx * h / l;
        dy = dy * h / l;
        dz = dz * h / l;
        x = static_cast<s32>(prevX + dx * 64);
        floorY = static_cast<s32>(prevY + dy * 64);
        z = static_cast<s32>(prevZ + dz * 64);
      }
    }
    if (onGround) {
      y = floorY;
      velY = 0;
    }
    if (y > 0) y = 0;
    return true;
  }

  // The first segment the move crosses from its back, on the racer's level.
  const WallSegment* Crossed(s32 ox, s32 oz, s32 nx, s32 nz) const {
    const u32 mask = (1u << (level & 31)) & 0xFFFF;
    for (const WallSegment& s : walls_) {
      if ((s.levelMask & mask) != 0 && CrossesFromBack(s, ox, oz, nx, nz)) return &s;
    }
    return nullptr;
  }

  s32 x = 0, y = 0, z = 0, prevX = 0, prevY = 0, prevZ = 0;
  s32 velX = 0, velY = 0, velZ = 0, heading = 0, speedFwd = 0, speedSide = 0;
  s32 airTime = 0, jumpButton = 0, jumpRising = 0, onGround = 1, wallContact = 0, level = 0;
  s32 floorHeight = 0, floorY = 0;
  s32 pendingSound = -1;
  // Of the last bounce: the wall, the move across it before and after.
  s32 bounceWall = -1;
  s64 moveIntoWall = 0, moveAwayFromWall = 0;
  std::string outside;

 private:
  bool Outside(const std::string& why) {
    outside = why;
    return false;
  }
  std::vector<WallSegment> walls_;
};

}  // namespace tarvex::testing
