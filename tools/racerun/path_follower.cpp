#include "path_follower.h"

#include <iterator>

#include "assets/track.h"
#include "devices/input.h"
#include "race/courses/course_scenery.h"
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

// How far ahead along the racing line (in nodes) a pick-up is steered at.
constexpr s32 kPickupAhead = 12;

s64 DistanceSquared(s64 px, s64 pz, s64 x, s64 z) {
  const s64 dx = px - x, dz = pz - z;
  return dx * dx + dz * dz;
}

s64 DistanceSquared(const TrackPathPoint& p, s64 x, s64 z) { return DistanceSquared(p.x, p.z, x, z); }

// The racing-line node nearest the point.
s32 NearestNode(const TrackPathPoint* line, s32 count, s64 x, s64 z) {
  s32 best = 0;
  for (s32 i = 1; i < count; ++i) {
    if (DistanceSquared(line[i], x, z) < DistanceSquared(line[best], x, z)) best = i;
  }
  return best;
}

}  // namespace

void PathFollower::FindPickups(s32 count) {
  pickupsFound_ = true;
  const CourseRoles& roles = CourseRolesOf(Course);
  std::vector<s32> objects(std::begin(roles.tokens), std::end(roles.tokens));
  objects.insert(objects.end(), std::begin(roles.emeralds), std::end(roles.emeralds));
  for (s32 id : objects) {
    if (id < 0) continue;  // a role the course does not have
    const TrackObject* o = CourseObject(id);
    if (o == nullptr) continue;
    pickupList_.push_back({id, NearestNode(PathList[3], count, o->pivotX, o->pivotZ)});
  }
}

u16 PathFollower::Pad(const Racer& r) {
  // Before the start signal the racer cannot drive, and a turn would only
  // turn it on the spot: accelerate, ready for the signal.
  if (RaceCountdown != 0) return PAD_UP;
  const s32 count = PathList[3] != nullptr ? TrackPathLength : 0;
  if (count <= 0) return PAD_UP;
  const TrackPathPoint* line = PathList[3];
  const s64 x = r.x >> 12, z = r.z >> 12;
  if (node_ < 0) {
    node_ = NearestNode(line, count, x, z);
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
  s64 aimX = line[target].x, aimZ = line[target].z;
  // The nearest pick-up ahead that is still there (a taken one is hidden),
  // in place of the line's point; one passed by is left for the next lap.
  if (pickups_) {
    if (!pickupsFound_) FindPickups(count);
    s32 nearest = kPickupAhead + 1;
    for (const Pickup& p : pickupList_) {
      const TrackObject* o = CourseObject(p.object);
      if (o == nullptr || o->radius < 0) continue;
      const s32 ahead = WrapNode(p.node - node_, count);
      if (ahead < nearest) {
        nearest = ahead;
        aimX = o->pivotX;
        aimZ = o->pivotZ;
      }
    }
  }
  // The racer moves along (sin heading, cos heading); right turns the
  // heading up, left down.
  const s32 want = Atan2Angle12(aimX - x, aimZ - z);
  const s32 off = ((want - r.heading + 2048) & 4095) - 2048;
  u16 pad = PAD_UP;
  if (off > kDeadBand) pad = PAD_RIGHT;
  if (off < -kDeadBand) pad = PAD_LEFT;
  const bool sharp = off > kSharpTurn || off < -kSharpTurn;
  if (!(sharp && r.speedFwd > kCoastSpeed)) pad |= PAD_UP;
  return pad;
}

}  // namespace tarvex::racerun
