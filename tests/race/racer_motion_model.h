// The racer-control and movement arithmetic of one pad-driven character-0
// racer on a level floor, written out from the rules of the two steps, for
// scripted races to be checked against frame by frame: acceleration, drag
// and grip, turning, the jump with its cut and second jump, gravity and
// landing, the step-length rule on the ground, the bounce off plain
// one-sided walls, and a run through a channel section: taken in on an
// entry floor, steered and moved in the section's across and along
// coordinates, placed on its rows, and handed back to free movement with
// its local speeds turned into world velocity at either end. It covers clear
// weather outside multiplayer catch-up, no rings, boost, water, springs,
// drifts, brakes or charges, and in a channel neither the pull of slow
// racers toward its ends nor its sides: a script that needs them is outside
// it (Step says so).
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "devices/input.h"
#include "race/race_state.h"
#include "race/ground/terrain.h"
#include "base/tables.h"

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

// Table values of an angle at scale 4096, and at the table's own 16384.
inline s64 Sin4(s32 a) { return SinTable[a & 4095] >> 2; }
inline s64 Cos4(s32 a) { return SinTable[(a & 4095) + 1024] >> 2; }
inline s64 Sin16(s32 a) { return SinTable[a & 4095]; }
inline s64 Cos16(s32 a) { return SinTable[(a & 4095) + 1024]; }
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
    inChannel = r.inChannel;
    channelSection = r.channelSection;
    channelEntry = r.channelEntry;
    channelAcross = r.channelAcross;
    channelAlong = r.channelAlong;
    channelSpeedA = r.channelSpeedA;
    channelSpeedB = r.channelSpeedB;
    yawOffset = r.yawOffset;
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

    // Inside a channel the channel steers and moves the racer instead.
    if (inChannel != 0) return ChannelStep(pad);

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

    // An entry floor of a channel at or above the racer's feet takes it in;
    // the floor search ends there.
    if (EnterChannelAt()) return true;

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
  s32 inChannel = 0, channelSection = 0, channelEntry = 0, yawOffset = 0;
  s32 channelAcross = 0, channelAlong = 0, channelSpeedA = 0, channelSpeedB = 0;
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

  // Signed distance of P from the line A->B, positive where
  // cross(P - A, B - A) > 0 (whole units).
  static s64 DistanceFromLine(s64 px, s64 pz, s64 ax, s64 az, s64 bx, s64 bz) {
    const s32 n = -Angle12(bx - ax, bz - az) & 4095;
    return ((pz - az) * Sin4(n) + (px - ax) * Cos4(n)) / 4096;
  }

  // The first section whose entry floor (the first or last rows' floors)
  // lies under the racer at or above its feet takes it in: the row, the
  // across and along position from where it stands in the row, and its
  // world velocity turned into the section's frame.
  bool EnterChannelAt() {
    for (s32 i = 0; i < PathSectionCount; ++i) {
      const ChannelSection sec = PathSectionAt(i);
      for (s32 k = 0; k < sec.entryFloors; ++k) {
        const s32 floors[2] = {sec.firstFloor + k, sec.lastFloor - k};
        const s32 rows[2] = {k, sec.rowCount - 1 - k};
        for (int end = 0; end < 2; ++end) {
          const CollFloor f = CollFloorAt(floors[end]);
          const s64 dx = (x >> 12) - s64{f.centreX}, dz = (z >> 12) - s64{f.centreZ};
          if (dx * dx + dz * dz >= f.radiusSquared || !IsPointInFloorPolygon(x, z, floors[end])) continue;
          const s32 e = GetFloorPolygonHeight(x, z, HitFloor, HitFloorQuad);
          if (e > y) continue;
          inChannel = 1;
          channelSection = i;
          channelEntry = rows[end];
          airTime = 0;
          onGround = 1;
          y = e;
          Attach(sec);
          return true;
        }
      }
    }
    return false;
  }

  void Attach(const ChannelSection& sec) {
    const ChannelRow row = PathProfileAt(sec.firstRow + channelEntry);
    const CollVertex* p = row.corner;
    auto mid = [&](int a, int b) { return std::pair<s64, s64>{(p[a].x + p[b].x) / 2, (p[a].z + p[b].z) / 2}; };
    const auto [m01x, m01z] = mid(0, 1);
    const auto [m23x, m23z] = mid(2, 3);
    const auto [m12x, m12z] = mid(1, 2);
    const auto [m03x, m03z] = mid(0, 3);
    const s64 w = Isqrt((m23x - m01x) * (m23x - m01x) + (m23z - m01z) * (m23z - m01z));
    const s64 l = Isqrt((m03x - m12x) * (m03x - m12x) + (m03z - m12z) * (m03z - m12z));
    const s64 across = DistanceFromLine(x >> 12, z >> 12, m03x, m03z, m12x, m12z);
    const s64 along = DistanceFromLine(x >> 12, z >> 12, m23x, m23z, m01x, m01z);
    const s64 s = std::clamp<s64>((across + w / 2) * 4096 / w, 0, 4096);
    const s64 t = std::clamp<s64>((along + l / 2) * 4096 / l, 0, 4096);
    const s64 spacing = s64{sec.length} * 4096 / sec.rowCount;
    channelAlong = static_cast<s32>(channelEntry * spacing + t * spacing / 4096);
    channelAcross = static_cast<s32>(s * sec.width);
    const s32 h = -sec.heading & 4095;
    channelSpeedA = static_cast<s32>(((s64{velZ} * Sin16(h) + s64{velX} * Cos16(h)) / 4096) >> 2);
    channelSpeedB = static_cast<s32>(((s64{velZ} * Cos16(h) - s64{velX} * Sin16(h)) / 4096) >> 2);
    yawOffset = 0;
  }

  // The world position from the across and along position: the row under
  // the along position (the last one past the far end), the fraction along
  // and across it, interpolated between its corners on whole units.
  bool Place(const ChannelSection& sec) {
    const s64 spacing = s64{sec.length} * 4096 / sec.rowCount;
    s64 row = channelAlong / spacing, rem = channelAlong % spacing;
    if (row >= sec.rowCount) {
      row = sec.rowCount - 1;
      rem = spacing - 1;
    }
    if (row < 0) return Outside("the racer left the channel more than a row before its start");
    channelEntry = static_cast<s32>(row);
    const s64 t = rem * 4096 / spacing;
    const s64 s = s64{channelAcross} * 4096 / (s64{sec.width} * 4096);
    const ChannelRow cells = PathProfileAt(sec.firstRow + channelEntry);
    const CollVertex* p = cells.corner;
    auto at = [&](s64 p0, s64 p1, s64 p2, s64 p3) {
      const s64 q1 = p0 + (p1 - p0) * t / 4096;
      const s64 q2 = p3 + (p2 - p3) * t / 4096;
      return static_cast<s32>((q1 + (q2 - q1) * s / 4096) * 4096);
    };
    x = at(p[0].x, p[1].x, p[2].x, p[3].x);
    y = at(p[0].y, p[1].y, p[2].y, p[3].y);
    z = at(p[0].z, p[1].z, p[2].z, p[3].z);
    return true;
  }

  // A frame inside the channel: the pads steer the channel speeds in the
  // racer's own frame (push 4608, drag 2048 along, 4096 across), the racer
  // moves by them, and leaves at either end with them as world velocity.
  bool ChannelStep(u16 pad) {
    const ChannelSection sec = PathSectionAt(channelSection);
    if ((pad & PAD_LEFT) != 0) heading -= 20;
    if ((pad & PAD_RIGHT) != 0) heading += 20;
    heading &= 4095;
    const s32 rel = (heading - sec.heading) & 4095;
    const s64 a = channelSpeedA, b = channelSpeedB;
    s64 u = ((a * Cos16(-rel) + b * Sin16(-rel)) / 4096) >> 2;
    s64 v = ((-a * Sin16(-rel) + b * Cos16(-rel)) / 4096) >> 2;
    if ((pad & (PAD_UP | PAD_B)) != 0) v += 4608;
    u = u > 0 ? std::max<s64>(u - 4096, 0) : std::min<s64>(u + 4096, 0);
    v = v > 0 ? std::max<s64>(v - 2048, 0) : std::min<s64>(v + 2048, 0);
    if (v > 0x46000) v -= 0x1000;
    if (v < -0x46000) v += 0x1000;
    channelSpeedA = static_cast<s32>(((u * Cos16(rel) + v * Sin16(rel)) / 4096) >> 2);
    channelSpeedB = static_cast<s32>(((-u * Sin16(rel) + v * Cos16(rel)) / 4096) >> 2);

    channelAcross += channelSpeedA;
    channelAlong += channelSpeedB;
    if (std::abs(channelSpeedB) < 0x10000) return Outside("the channel pulls a slow racer toward its ends");
    if (channelAcross < 0 || channelAcross > sec.width * 4096) return Outside("the racer meets a channel side");
    const s64 length = s64{sec.length} * 4096;
    if (channelAlong >= 0 && channelAlong <= length) {
      yawOffset = PathProfileAt(sec.firstRow + channelEntry).yaw;
      if (!Place(sec)) return false;
      // The surface follow then slews pitch and roll (not modelled); the
      // yaw offset is the row's already. The floor is the row.
      floorY = y;
      return true;
    }
    // Out at an end: the channel speeds become the world velocity, and the
    // racer lands on the floor under it.
    const s32 g = sec.heading;
    velX = static_cast<s32>((s64{channelSpeedB} * Sin4(g) + s64{channelSpeedA} * Cos4(g)) / 4096);
    velZ = static_cast<s32>((s64{channelSpeedB} * Cos4(g) - s64{channelSpeedA} * Sin4(g)) / 4096);
    inChannel = 0;
    yawOffset = 0;
    if (!Place(sec)) return false;
    floorY = floorHeight;
    if (onGround) {
      y = floorY;
      velY = 0;
    }
    if (y > 0) y = 0;
    return true;
  }
  std::vector<WallSegment> walls_;
};

}  // namespace tarvex::testing
