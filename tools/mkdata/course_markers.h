// What the sample courses put under the balloon markers of the balloon game,
// which stand at fixed world positions (race/items/pickup_marker_table.h) whatever
// the course's shape: where a marker is raised above the ground and clear of
// the track and of the cameras' way, a pillar stands under it whose flat top
// is a floor of the collision block MarkerClearance below the balloon, so that
// a racer standing there takes the balloon and its ground patch lies on the
// pillar. (The markers MarkerClearance up stand over the ground plane, which
// is floor enough.)
#pragma once

#include <vector>

#include "course_layout.h"
#include "course_plan.h"
#include "mesh.h"

namespace tarvex::mkdata {

inline constexpr double MarkerClearance = 75;  // from the pillar's top up to the balloon
inline constexpr double MarkerPadHalf = 160;   // half the side of the pillar's square top

struct MarkerPad {
  int row = 0;  // the marker's row of the course's block of the table
  Vec3 top;     // the middle of the pillar's top, whole units
};

// The pillars of a course, in row order.
std::vector<MarkerPad> MarkerPads(const CoursePlan& plan);
// The pillar's top as a floor strip of one quad.
FloorStrip MarkerPadStrip(const MarkerPad& pad);
// The pillar: its top and its four sides down to the ground plane, relative
// to pad.top.
Mesh MarkerPadMesh(const CoursePlan& plan, const MarkerPad& pad);

}  // namespace tarvex::mkdata
