// Footprints: on a footstep frame of its animation a racer on the ground
// leaves a quad under one foot, tilted to the ground (or to its channel
// row), kept in a ring of 16 per racer that the decal drawers show.
#include <algorithm>

#include "race/courses/course_effects.h"
#include "race/race_math.h"
#include "race/racers/racer_animation.h"
#include "race/effects/racer_effects.h"
#include "race/ground/terrain.h"
#include "base/settings.h"
#include "base/tables.h"

namespace tarvex {

const FootOffset CharacterFootOffsets[FootOffsetRows] = {
    {10, 16, 11}, {8, 13, -9}, {12, 18, 11}, {8, 12, 32}, {8, 12, 0},
    {8, 12, 0},   {8, 12, 0},  {8, 12, 0},   {8, 20, -21}, {10, 16, 11},
};

namespace {

// The footstep code of the frame entry under the racer's list position
// (the entry after the one just taken): 1 or 2 for the foot, 0 for none. A
// jump code (negative) is no footstep.
s32 FootUnderList(const Racer& r) {
  s32 state = 0, index = 0;
  if (!RacerAnimPosition(r, state, index)) return 0;
  const s16 code = *r.animPtr;
  if (code >= 0x2000) return 1;
  if (code >= 0x1000) return 2;
  return 0;
}

struct Normal {
  s32 x, y, z;
};

// The ground normal under the racer: its channel row's inside a channel,
// else the floor's.
Normal GroundNormal(const Racer& r) {
  if (r.inChannel != 0 && r.channelSection >= 0 && r.channelSection < PathSectionCount) {
    const ChannelSection s = PathSectionAt(r.channelSection);
    if (s.rowCount >= 1) {
      const s32 row = s.firstRow + std::clamp<s32>(r.channelEntry, 0, s.rowCount - 1);
      if (row >= 0 && row < PathProfileCount) {
        const ChannelRow c = PathProfileAt(row);
        return {c.nx, c.ny, c.nz};
      }
    }
  }
  return {r.normalX, r.normalY, r.normalZ};
}

// The ring position of a racer, back to 0 when it lies outside the ring.
s32 RingPosition(const Racer& r) {
  return r.markRing >= 0 && r.markRing < GroundMarksPerRacer ? r.markRing : 0;
}

}  // namespace

void AddGroundMark(s32 index, s32 foot) {
  if (index < 0 || index >= 5) return;
  Racer& r = Players[index];
  if (r.type < 0 || r.type >= FootOffsetRows) return;

  // The ground's tilt: alpha about the side axis, beta about the forward
  // one, and the racer's facing psi.
  const Normal n = GroundNormal(r);
  const s32 alpha = Atan2Angle(n.z, -n.y);
  const s64 m = (-s64{n.y} * TableCosShifted(4095 - alpha, 2) - s64{n.z} * TableSinShifted(4095 - alpha, 2)) / 4096;
  const s32 beta = 4095 - (Atan2Angle(n.x, m) & 4095);
  const s32 psi = (r.heading + r.yawOffset) & 4095;
  const s64 cA = TableCosShifted(alpha, 2), sA = TableSinShifted(alpha, 2), cB = TableCosShifted(beta, 2), sB = TableSinShifted(beta, 2), cY = TableCosShifted(psi, 2),
            sY = TableSinShifted(psi, 2);
  // The foot's side and forward axes on the ground (4096 = 1).
  const s64 side[3] = {cY * cB >> 12, ((cY * sB >> 12) * cA + sY * sA) >> 12,
                       ((cY * sB >> 12) * sA - sY * cA) >> 12};
  const s64 ahead[3] = {sY * cB >> 12, ((sY * sB >> 12) * cA - cY * sA) >> 12,
                        (cA * cY + sA * (sY * sB >> 12)) >> 12};

  const FootOffset& f = CharacterFootOffsets[r.type];
  const s64 w = f.halfWidth, l = f.halfLength, s = foot == 1 ? -f.side : f.side;
  const s64 centre[3] = {r.x >> 12, -(r.floorY >> 12), r.z >> 12};
  // Corners: back left, back right, front right, front left of the foot.
  const s64 across[4] = {s - w, s + w, s + w, s - w};
  const s64 along[4] = {l, l, -l, -l};
  const s32 ring = RingPosition(r);
  TrackVertex* quad = GroundMarkQuads[index][ring];
  for (int k = 0; k < 4; ++k) {
    s32 corner[3];
    for (int axis = 0; axis < 3; ++axis) {
      corner[axis] = static_cast<s32>(centre[axis] + (across[k] * side[axis] + along[k] * ahead[axis]) / 4096);
    }
    quad[k].x = corner[0];
    quad[k].y = corner[1];
    quad[k].z = corner[2];
  }
  GroundMarkHeads[index][ring] = {r.x >> 12, WrapSub(0, r.y) >> 12, r.z >> 12, 100};
  r.markRing = ring + 1 >= GroundMarksPerRacer ? 0 : ring + 1;
}

void UpdateGroundMarks() {
  const s32 racers = std::clamp<s32>(RacerCount, 0, 5);
  for (s32 i = 0; i < racers; ++i) {
    // The ghost of a one-racer time attack leaves no footprints.
    if (i == 1 && GameSettings.Ghost == 1 && GameMode == MODE_TIME_ATTACK &&
        (SubMode == SUB_NORMAL || SubMode == SUB_REVERSE)) {
      return;
    }
    const Racer& r = Players[i];
    if (r.onGround != 1 || r.offTrack != 0 || r.trailActive != 0 || r.trailActive2 != 0) continue;
    if (r.type < 0 || r.type >= FootOffsetRows || r.animStepped == 0) continue;
    if (r.type == 1 && r.animId == 12) continue;
    const s32 foot = FootUnderList(r);
    if (foot != 0) AddGroundMark(i, foot);
  }
}

}  // namespace tarvex
