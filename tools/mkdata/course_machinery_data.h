// What the factory's and the ruin's machinery needs of a sample course
// beyond its objects: floor under the points the machinery watches (the
// factory's vent, and a platform high up in reach of its ring dispenser,
// far enough from the track to be no roof over it), and the places
// of the ruin's gate pieces, four across the track at each of its two
// switches.
#pragma once

#include <vector>

#include "course_layout.h"
#include "course_plan.h"
#include "mesh.h"

namespace tarvex::mkdata {

struct MachineryFloor {
  FloorStrip strip;
  int level = 0;
};

// The machinery's floors of a course (none for most courses).
std::vector<MachineryFloor> MachineryFloors(const CoursePlan& plan);
// A floor's drawing: its top, corners as the collision quad's, with sides
// down to the ground plane, about `pivot` (the middle of its top).
Mesh MachineryFloorMesh(const CoursePlan& plan, const MachineryFloor& floor, Vec3& pivot);

// The place of a machinery object that stands somewhere particular; false
// for one that goes wherever machinery goes.
bool MachineryPlace(const CoursePlan& plan, const RoleObject& role, Place& place);

// The dispenser platform's height and half size: every point of it lies
// within the dispenser's reach, 665 units, of the point 944 up above
// (7309, -3829).
inline constexpr double DispenserPlatformHeight = 944;
inline constexpr double DispenserPlatformHalf = 400;

}  // namespace tarvex::mkdata
