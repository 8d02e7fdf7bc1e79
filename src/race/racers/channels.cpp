// Channel sections: a racer inside one moves in the section's own across
// and along coordinates over its rows, is pulled away from the middle toward
// the nearer end, bounces off the sides and is handed back to free movement
// at either end with its local speeds turned into world velocity.
#include <algorithm>

#include "assets/level_state.h"
#include "devices/input.h"
#include "race/racers/movement.h"
#include "race/racers/movement_internal.h"
#include "race/ground/terrain.h"

namespace tarvex {

using namespace movement_detail;

namespace {

// The racer's section, when its index names one of the loaded block. Rows
// are placed by dividing by the row count, the row spacing and the width;
// the loaded block has none of them zero, and a section that had would be
// no section.
bool SectionOf(s32 index, ChannelSection& out) {
  if (index < 0 || index >= PathSectionCount) return false;
  out = PathSectionAt(index);
  return out.rowCount >= 1 && out.length >= out.rowCount && out.width >= 1;
}

// Row entry of the section, the entry kept inside the section.
ChannelRow RowOf(const ChannelSection& s, s32 entry) {
  return PathProfileAt(s.firstRow + std::clamp<s32>(entry, 0, s.rowCount - 1));
}

// Rows are spaced evenly along the section (20.12).
s64 RowSpacing(const ChannelSection& s) { return s64{s.length} * 4096 / s.rowCount; }

struct Point2 {
  s32 x, z;
};
Point2 Mid(const CollVertex& a, const CollVertex& b) { return {(a.x + b.x) / 2, (a.z + b.z) / 2}; }
s64 Distance(const Point2& a, const Point2& b) {
  const s64 dx = s64{b.x} - a.x, dz = s64{b.z} - a.z;
  return IntSqrt(dx * dx + dz * dz);
}

// How far across a row's width (or along its length) a signed distance
// from its middle lies, 0..4096.
s64 RowFraction(s64 offset, s64 extent) {
  if (extent <= 0) return 2048;  // the loaded block has no row without extent
  return std::clamp<s64>((offset + extent / 2) * 4096 / extent, 0, 4096);
}

// The channel speeds turned into the racer's frame (u across, v forward)
// and back.
struct LocalSpeed {
  s64 u, v;
};
s32 RelativeHeading(const Racer* r, const ChannelSection& s) { return (r->heading - s.heading) & 4095; }

LocalSpeed ToRacerFrame(const Racer* r, const ChannelSection& s) {
  const s32 back = Neg12(RelativeHeading(r, s));
  const s64 a = r->channelSpeedA, b = r->channelSpeedB;
  return {((a * TableCos(back) + b * TableSin(back)) / 4096) >> 2, ((-a * TableSin(back) + b * TableCos(back)) / 4096) >> 2};
}

void FromRacerFrame(Racer* r, const ChannelSection& s, const LocalSpeed& l) {
  const s32 rel = RelativeHeading(r, s);
  r->channelSpeedA = static_cast<s32>(((l.u * TableCos(rel) + l.v * TableSin(rel)) / 4096) >> 2);
  r->channelSpeedB = static_cast<s32>(((-l.u * TableSin(rel) + l.v * TableCos(rel)) / 4096) >> 2);
}

// Racers whose along speed is pulled toward the nearer end: the first
// player, and the second in multiplayer and in one-racer time attack.
bool PulledRacer(const Racer* r) {
  if (r == &Players[0]) return true;
  return r == &Players[1] &&
         (MultiplayerRace != 0 || (GameMode == MODE_TIME_ATTACK && (SubMode == SUB_NORMAL || SubMode == SUB_REVERSE)));
}

}  // namespace

s32 EnterChannel(Racer* r, s32 floor, s32 e) {
  if (e > r->y) return 0;  // the racer is above that floor
  for (s32 i = 0; i < PathSectionCount; ++i) {
    ChannelSection s;
    if (!SectionOf(i, s)) continue;
    s32 row;
    if (s.firstFloor <= floor && floor < s.firstFloor + s.entryFloors) {
      row = floor - s.firstFloor;
    } else if (s.lastFloor - s.entryFloors < floor && floor <= s.lastFloor) {
      row = (s.rowCount - 1) - (s.lastFloor - floor);
    } else {
      continue;
    }
    r->channelEntry = row;
    r->inChannel = 1;
    r->airTime = 0;
    r->onGround = 1;
    r->floorFound = 1;
    r->y = e;
    r->channelSection = static_cast<s16>(i);
    AttachToChannelRow(r);
    return 1;
  }
  return 0;
}

void AttachToChannelRow(Racer* r) {
  ChannelSection s;
  if (!SectionOf(r->channelSection, s)) return;
  const ChannelRow row = RowOf(s, r->channelEntry);
  const CollVertex* p = row.corner;
  const Point2 m01 = Mid(p[0], p[1]), m23 = Mid(p[2], p[3]);
  const Point2 m12 = Mid(p[1], p[2]), m03 = Mid(p[0], p[3]);
  const s64 width = Distance(m01, m23), length = Distance(m12, m03);

  const s32 px = r->x >> 12, pz = r->z >> 12;
  const s64 across = DistanceFromLine(px, pz, m03.x, m03.z, m12.x, m12.z);
  const s64 along = DistanceFromLine(px, pz, m23.x, m23.z, m01.x, m01.z);
  SetChannelCoords(r, r->channelSection, static_cast<s32>(RowFraction(across, width)),
                   static_cast<s32>(RowFraction(along, length)));

  const s32 h = Neg12(s.heading);
  const s64 vx = r->velX, vz = r->velZ;
  r->channelSpeedA = static_cast<s32>(((vz * TableSin(h) + vx * TableCos(h)) / 4096) >> 2);
  r->channelSpeedB = static_cast<s32>(((vz * TableCos(h) - vx * TableSin(h)) / 4096) >> 2);
  r->yawOffset = 0;
}

void SetChannelCoords(Racer* r, s32 section, s32 acrossFraction, s32 alongFraction) {
  ChannelSection s;
  if (!SectionOf(section, s)) return;
  const s64 spacing = RowSpacing(s);
  r->channelAlong = static_cast<s32>(r->channelEntry * spacing + alongFraction * spacing / 4096);
  r->channelAcross = static_cast<s32>(s64{acrossFraction} * s.width);
}

s32 DistanceFromLine(s32 px, s32 pz, s32 ax, s32 az, s32 bx, s32 bz) {
  const s32 n = Neg12(Atan2Angle12(s64{bx} - ax, s64{bz} - az));
  return static_cast<s32>(((s64{pz} - az) * (TableSin(n) >> 2) + (s64{px} - ax) * (TableCos(n) >> 2)) / 4096);
}

void MoveInChannel(Racer* r) {
  ChannelSection s;
  if (!SectionOf(r->channelSection, s)) {
    // No such section in the loaded block: back to free movement.
    r->inChannel = 0;
    r->yawOffset = 0;
    return;
  }
  r->channelAcross = static_cast<s32>(s64{r->channelAcross} + r->channelSpeedA);
  r->channelAlong = static_cast<s32>(s64{r->channelAlong} + r->channelSpeedB);

  const s64 length = s.length;
  const s64 along = r->channelAlong;
  if (PulledRacer(r) && Abs(r->channelSpeedB) < 0x10000) {
    // A hump at the middle (two on the ruin course) drives slow human
    // racers toward the nearer end.
    s64 lo = 0, target = length * 2048, base = 6000;
    if (Course == COURSE_RUIN) {
      if (along < length * 2048) {
        target = length * 1024;
      } else {
        lo = length * 2048;
        target = length * 3072;
      }
      if (length * 1536 < along && along < length * 2560) base = 1024;
    }
    const s64 k = 4096 - Abs(target - along) * 4096 / (target - lo);
    const s64 pull = base + k * k / 1024;
    r->channelSpeedB = static_cast<s32>(along < target ? r->channelSpeedB - pull : r->channelSpeedB + pull);
  }

  const s64 fullWidth = s64{s.width} * 4096;
  if (r->channelAcross < 0) {
    r->channelAcross = 0;
    r->channelSpeedA = static_cast<s32>(((-s64{r->channelSpeedA}) >> 1) + 0x3000);
  }
  if (r->channelAcross > fullWidth) {
    r->channelAcross = static_cast<s32>(fullWidth);
    r->channelSpeedA = static_cast<s32>(((-s64{r->channelSpeedA}) >> 1) - 0x3000);
  }

  if (along >= 0 && along <= length * 4096) {
    r->yawOffset = RowOf(s, r->channelEntry).yaw;
    PlaceOnChannelRow(r, r->channelSection);
    return;
  }
  // Out at an end: the local speeds become world velocity.
  const s64 a = r->channelSpeedA, b = r->channelSpeedB;
  const s32 g = s.heading;
  r->velX = static_cast<s32>((b * (TableSin(g) >> 2) + a * (TableCos(g) >> 2)) / 4096);
  r->velZ = static_cast<s32>((b * (TableCos(g) >> 2) - a * (TableSin(g) >> 2)) / 4096);
  r->inChannel = 0;
  r->yawOffset = 0;
  PlaceOnChannelRow(r, r->channelSection);
}

void PlaceOnChannelRow(Racer* r, s32 section) {
  ChannelSection s;
  if (!SectionOf(section, s)) return;
  const s64 spacing = RowSpacing(s);
  const s64 along = r->channelAlong;
  s64 row = along / spacing, rem = along % spacing;
  if (row >= s.rowCount) {
    row = s.rowCount - 1;
    rem = spacing - 1;
  }
  if (along < 0) {
    // Before the start: on from the first row, however far.
    row = 0;
    rem = along;
  }
  r->channelEntry = static_cast<s32>(row);
  const s64 t = rem * 4096 / spacing;
  const s64 across = s64{r->channelAcross} * 4096 / (s64{s.width} * 4096);
  const ChannelRow cells = RowOf(s, r->channelEntry);
  const CollVertex* p = cells.corner;
  auto place = [&](s64 p0, s64 p1, s64 p2, s64 p3) {
    const s64 q1 = p0 + (p1 - p0) * t / 4096;
    const s64 q2 = p3 + (p2 - p3) * t / 4096;
    return static_cast<s32>((q1 + (q2 - q1) * across / 4096) * 4096);
  };
  r->x = place(p[0].x, p[1].x, p[2].x, p[3].x);
  r->y = place(p[0].y, p[1].y, p[2].y, p[3].y);
  r->z = place(p[0].z, p[1].z, p[2].z, p[3].z);
}

void FollowChannelSurface(Racer* r) {
  ChannelSection s;
  if (!SectionOf(r->channelSection, s)) return;
  const ChannelRow row = RowOf(s, r->channelEntry);
  const s64 nx = row.nx, ny = row.ny, nz = row.nz;
  const s32 pitchTarget = Atan2Angle12(nz, -ny);
  const s32 n = Neg12(pitchTarget);
  const s64 m = (TableCos(n) * -ny - TableSin(n) * nz) / 4096;
  const s32 rollTarget = Neg12(Atan2Angle12(nx, m));
  // Each follows half the remaining difference a frame.
  r->pitch = SlewAngle(r->pitch, pitchTarget, static_cast<s32>(Abs(s64{pitchTarget} - r->pitch) / 2));
  r->roll = SlewAngle(r->roll, rollTarget, static_cast<s32>(Abs(s64{rollTarget} - r->roll) / 2));
  r->yawOffset = SlewAngle(r->yawOffset, row.yaw, static_cast<s32>(Abs(s64{row.yaw} - r->yawOffset) / 2));
}

void SteerInChannel(Racer* r, u16 pad) {
  r->prevX = r->x;
  r->prevY = r->y;
  r->prevZ = r->z;
  if ((pad & PAD_LEFT) != 0) r->heading -= 20;
  if ((pad & PAD_RIGHT) != 0) r->heading += 20;
  r->heading &= 4095;
  ChannelSection s;
  if (!SectionOf(r->channelSection, s)) return;
  LocalSpeed l = ToRacerFrame(r, s);
  if ((pad & (PAD_UP | PAD_B)) != 0) l.v += 4608;
  l.u = TowardZero(l.u, 4096);
  l.v = TowardZero(l.v, 2048);
  if (l.v > 0x46000) l.v -= 0x1000;
  if (l.v < -0x46000) l.v += 0x1000;
  FromRacerFrame(r, s, l);
}

void FollowPathHeading(Racer* r) {
  r->prevX = r->x;
  r->prevY = r->y;
  r->prevZ = r->z;
  ChannelSection s;
  if (!SectionOf(r->channelSection, s)) return;
  s32 target = s.heading;
  if (SubMode == SUB_TAG && r->aiReverse == 1) target += 2048;
  // Away from the sides: the first and last quarter of the width.
  if (s64{r->channelAcross} < s64{s.width} * 1024) target += 64;
  if (s64{r->channelAcross} > s64{s.width} * 3072) target -= 64;
  target &= 4095;
  r->heading = SlewAngle(r->heading, target, 48) & 4095;
  LocalSpeed l = ToRacerFrame(r, s);
  l.v += 10000;
  l.u = TowardZero(l.u, 3584);
  l.v = TowardZero(l.v, 3584 / 3);
  if (l.v > 0x60000) l.v -= 0x6000;
  if (l.v < -0x18000) l.v += 0x6000;
  FromRacerFrame(r, s, l);
}

void PushApartCharacters(Racer* r1, Racer* r2) {
  if (r1->inChannel == 0 || r2->inChannel == 0 || r1->channelSection != r2->channelSection) return;
  const s64 da = (s64{r2->channelAcross} - r1->channelAcross) >> 12;
  const s64 db = (s64{r2->channelAlong} - r1->channelAlong) >> 12;
  const s64 d = IntSqrt(da * da + db * db) + 1;
  if (d >= 96) return;
  const s64 na = Abs(da) * 256 / d, nb = Abs(db) * 256 / d;
  // How much of a racer's speed points along the line between the two.
  auto share = [&](s64 speedA, s64 speedB) {
    const s64 a = speedA >> 8, b = speedB >> 8;
    const s64 sp = IntSqrt(a * a + b * b) + 1;
    return ((na * (Abs(a) * 256 / sp) + (Abs(b) * 256 / sp) * nb) >> 8) + 1;
  };
  const s64 k2 = share(r2->channelSpeedA, r2->channelSpeedB);
  const s64 k1 = share(r1->channelSpeedA, -s64{r1->channelSpeedB});
  auto push = [&](s64 p1, s64 p2) { return (((p2 - p1) * k2 >> 8) - ((p1 - p2) * k1 >> 8)) >> 3; };
  const s64 pa = push(r1->channelAcross, r2->channelAcross);
  const s64 pb = push(r1->channelAlong, r2->channelAlong);
  auto damp = [](s64 v) { return static_cast<s32>(v * 14 / 16); };
  r2->channelSpeedA = damp(s64{r2->channelSpeedA} + pa);
  r2->channelSpeedB = damp(s64{r2->channelSpeedB} + pb);
  r1->channelSpeedA = damp(s64{r1->channelSpeedA} - pa);
  r1->channelSpeedB = damp(s64{r1->channelSpeedB} - pb);
  FaceReaction(r1, 1);
  FaceReaction(r2, 1);
}

}  // namespace tarvex
