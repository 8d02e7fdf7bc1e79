// Where the things of a sample course stand along its loop: the start line
// and grid, the pick-ups and machinery at their fixed object numbers, the
// collision switches, the rings, the dash route and the deck over the track. Shared by the geometry,
// the collision block and the pictures.
#pragma once

#include <vector>

#include "course_plan.h"

namespace tarvex::mkdata {

// A place on or beside the track: the pose at a fraction of the lap, an
// offset to the driver's right and a height above the floor.
struct Place {
  TrackPose pose;
  double across = 0;
  double lift = 0;
  Vec3 Position() const {
    Vec3 p = pose.Across(across);
    p.y += lift;
    return p;
  }
};

// The fraction of the lap, offset and lift of a role object.
Place RolePlace(const CoursePlan& plan, const RoleObject& role);

// The trigger point of collision switch n (on the track, across its width).
Place SwitchPlace(const CoursePlan& plan, int n);
// Ring cost of switch n: 0 (fires on entry), 10 rings, or never (1000).
s16 SwitchRingCost(int n);

// The dash pad and the 50 steps of its route (one per frame).
inline constexpr int DashSteps = 50;
inline constexpr double DashStepLength = 40;

// Rings of the course: the section (segment) each belongs to and where.
struct Ring {
  int segment = 0;
  Vec3 position;
};
std::vector<Ring> CourseRings(const CoursePlan& plan);

// Start line, grid and podium: points of the start and podium list.
std::vector<Vec3> StartPoints(const CoursePlan& plan);  // 11 points, floor height
// The lap line: four points P0..P3 (whole units; the gate the lap counter
// tests).
std::vector<Vec3> LapLine(const CoursePlan& plan);

// The deck: a second floor over part of the track, on the level above the
// track's, with a rail along each edge. It spans samples DeckFirstSample to
// DeckFirstSample + DeckQuads, a flat stretch between two trackside cameras
// and clear of the balloons, and nothing leads up to it.
inline constexpr int DeckFirstSample = 195;
inline constexpr int DeckQuads = 12;
inline constexpr double DeckLift = 400;  // of its top above the track
inline constexpr double DeckThickness = 20;
inline constexpr double DeckRailHeight = 60;
int DeckLevel(const CoursePlan& plan);
// The edge of the deck's top at sample DeckFirstSample + i (i 0..DeckQuads),
// on the driver's right (side 1) or left (side -1), in whole units.
Vec3 DeckEdge(const CoursePlan& plan, int i, int side);

}  // namespace tarvex::mkdata
