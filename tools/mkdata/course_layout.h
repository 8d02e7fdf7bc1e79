// Where the things of a sample course stand along its loop: the start line
// and grid, the pick-ups and machinery at their fixed object numbers, the
// collision switches, the rings, the dash route, the deck over the track and
// the driving features (course_features.h). Shared by the geometry, the
// collision block and the pictures.
#pragma once

#include <string>
#include <vector>

#include "course_features.h"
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

// The trigger point of collision switch n (on the track, across its width;
// the gate switch's is the middle of the gate).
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
// and clear of the balloons; the ramp leads up to its start.
inline constexpr int DeckFirstSample = 195;
inline constexpr int DeckQuads = 12;
inline constexpr double DeckLift = course_features::DeckLift;  // of its top above the track
inline constexpr double DeckThickness = 20;
inline constexpr double DeckRailHeight = 60;
int DeckLevel(const CoursePlan& plan);
// The edge of the deck's top at sample DeckFirstSample + i (i 0..DeckQuads),
// on the driver's right (side 1) or left (side -1), in whole units.
Vec3 DeckEdge(const CoursePlan& plan, int i, int side);

// --- the driving features ---------------------------------------------------------

// A floor strip: its cross edges in order along it, each from the end on
// the driver's right to the one on his left (whole units). Quad k lies
// between edges k and k + 1.
struct StripEdge {
  Vec3 right, left;
};
using FloorStrip = std::vector<StripEdge>;

// A short wall across one side of the track (side 1 right, -1 left), from
// the track's edge to StubInner from the centre line, its top `top` above the
// floor.
enum class StubKind { Breakable, HeightLimited, Push };
struct StubWall {
  TrackPose pose;
  int side = 1;
  double top = 0;
  // The floor points of its ends, whole units.
  Vec3 Inner() const;
  Vec3 Outer(const CoursePlan& plan) const;
};
StubWall FeatureStub(const CoursePlan& plan, StubKind kind);

// The launch floors: the spring and launch pads, flush with the track, and
// the bumper kerb, rising toward the edge.
FloorStrip SpringPad(const CoursePlan& plan);
FloorStrip LaunchPad(const CoursePlan& plan);
FloorStrip BumperKerb(const CoursePlan& plan);

// The ramp up to the deck's start on the right-hand side of the track, one
// quad per sample from RampFirstSample to DeckFirstSample, on the deck's
// level. Its height at sample RampFirstSample + i.
int RampFirstSample(const CoursePlan& plan);
int RampQuads(const CoursePlan& plan);
double RampHeight(const CoursePlan& plan, int i);
FloorStrip RampStrip(const CoursePlan& plan);
// The gate across the ramp's foot: from its inner end to the track's edge.
Vec3 GateInner(const CoursePlan& plan);
Vec3 GateOuter(const CoursePlan& plan);

// The channel: a straight section from `start` (the middle of its start
// edge, at the track's height) along `heading`. Corner (row, side) is the
// start of row `row` (row = ChannelRows: the far end) at across 0 (side 0,
// the driver's left) or across ChannelWidth (side 1), whole units.
struct ChannelPlan {
  Vec3 start;
  s32 heading = 0;
  Vec3 along, right;  // unit vectors on the ground
  Vec3 Corner(int row, int side) const;
  Vec3 Middle() const;
};
ChannelPlan CourseChannel(const CoursePlan& plan);

// Where each feature stands, as course_features.h lists them.
course_features::CourseFeatureSpots FeatureSpots(const CoursePlan& plan);
// Empty when the table in course_features.h holds the plan's spots (to a
// unit), else a message naming the first that differs and the table entry
// the plan gives.
std::string FeatureSpotsMismatch(const CoursePlan& plan);

}  // namespace tarvex::mkdata
