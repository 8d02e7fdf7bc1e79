#include "path_follower.h"

#include "assets/track.h"
#include "devices/input.h"
#include "race/race_math.h"
#include "race/race_state.h"

namespace tarvex::racerun {

namespace {

// How far ahead (whole units) the point steered at lies, how far off the
// heading (of 4096 a turn) is straight enough to hold, and how far off a
// turn is sharp enough to coast through above kCoastSpeed.
constexpr s64 kLookAhead = 600;
constexpr s32 kDeadBand = 48;
constexpr s32 kSharpTurn = 700;
constexpr s32 kCoastSpeed = 0x30000;
// The nodes searched about last frame's: a few behind, more ahead, so a line
// that passes near itself (a crossing, a hairpin) does not pull the racer
// onto its other part.
constexpr s32 kSearchBehind = 8;
constexpr s32 kSearchAhead = 40;

s64 DistanceSquared(const TrackPathPoint& p, s64 x, s64 z) {
  const s64 dx = p.x - x, dz = p.z - z;
  return dx * dx + dz * dz;
}

}  // namespace

u16 PathFollower::Pad(const Racer& r) {
  // Before the start signal the racer cannot drive, and a turn would only
  // turn it on the spot: accelerate, ready for the signal.
  if (RaceCountdown != 0) return PAD_UP;
  const s32 count = PathList[3] != nullptr ? TrackPathLength : 0;
  if (count <= 0) return PAD_UP;
  const TrackPathPoint* line = PathList[3];
  const s64 x = r.x >> 12, z = r.z >> 12;
  if (node_ < 0) {
    node_ = 0;
    for (s32 i = 1; i < count; ++i) {
      if (DistanceSquared(line[i], x, z) < DistanceSquared(line[node_], x, z)) node_ = i;
    }
  } else {
    s32 best = node_;
    for (s32 k = -kSearchBehind; k <= kSearchAhead; ++k) {
      const s32 i = WrapNode(node_ + k, count);
      if (DistanceSquared(line[i], x, z) < DistanceSquared(line[best], x, z)) best = i;
    }
    node_ = best;
  }
  s32 target = node_;
  for (s32 k = 1; k < count; ++k) {
    target = WrapNode(node_ + k, count);
    if (DistanceSquared(line[target], x, z) >= kLookAhead * kLookAhead) break;
  }
  // The racer moves along (sin heading, cos heading); right turns the
  // heading up, left down.
  const s32 want = Atan2Angle12(line[target].x - x, line[target].z - z);
  const s32 off = ((want - r.heading + 2048) & 4095) - 2048;
  u16 pad = PAD_UP;
  if (off > kDeadBand) pad = PAD_RIGHT;
  if (off < -kDeadBand) pad = PAD_LEFT;
  const bool sharp = off > kSharpTurn || off < -kSharpTurn;
  if (!(sharp && r.speedFwd > kCoastSpeed)) pad |= PAD_UP;
  return pad;
}

}  // namespace tarvex::racerun
