// The plan of one sample course: a closed loop driven in one direction,
// sampled at equal steps along its centre line, with its height profile (a
// flat start, one rise and one fall), its width, colours and the places of
// the things the race reads at fixed object numbers. The geometry, the
// collision block, the computer-racer file and the pictures are all built
// from this one plan, so they agree.
//
// Coordinates are the race's world frame in whole world units: x and z on
// the ground, h the height above the ground plane (the race's y is -h; the
// geometry file stores z negated).
#pragma once

#include <string>
#include <vector>

#include "base/play_state.h"
#include "canvas.h"
#include "platform/types.h"

namespace tarvex::mkdata {

struct Vec3 {
  double x = 0, y = 0, z = 0;  // y is up
};
Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 a, double s);
double Dot(Vec3 a, Vec3 b);
Vec3 Cross(Vec3 a, Vec3 b);
double Length(Vec3 a);
Vec3 Normalised(Vec3 a);

// One point of the centre line.
struct TrackPose {
  double x = 0, z = 0, h = 0;  // centre of the track
  double tx = 0, tz = 1;       // unit direction of travel
  double s = 0;                // distance from the start line along the loop
  // The unit vector to the driver's right: (tz, -tx).
  double rx() const { return tz; }
  double rz() const { return -tx; }
  Vec3 Centre() const { return {x, h, z}; }
  // The floor point at lateral offset `across` (positive to the right).
  Vec3 Across(double across) const { return {x + rx() * across, h, z + rz() * across}; }
  // The 12-bit heading of the direction of travel (0 = +z, 1024 = +x).
  s32 Heading() const;
};

// A pick-up or scenery role at a fixed object number.
enum class Role {
  Pad,
  ItemBox,
  Token,
  Emerald,
  Balloon,
  SwitchSurface,
  Machinery,  // course machinery touched by number (at least `polygons`)
};

// The kind of machinery that the scenery code turns about its pivot every
// frame: a turnstile whose vanes show from both sides.
inline constexpr int TurningMachinery = 1;

struct RoleObject {
  int id = 0;
  Role role = Role::Machinery;
  int index = 0;        // token 1-5, box 1-3, emerald 1-2, switch number, ...
  int polygons = 0;     // at least this many polygons
  int kind = 0;         // switch surfaces: 20 or 50 (the water band); machinery: 0 or TurningMachinery
};

struct CourseTheme {
  Rgb floor, floorLine, wall, wallStripe, ground, groundAlt, shoulder, accent, sky, skyHorizon, text;
};

struct CoursePlan {
  int course = 0;          // 1 island, 2 city, 3 factory, 4 ruin, 5 emerald
  std::string name;        // "island"
  std::string title;       // "ISLAND"
  std::vector<TrackPose> samples;  // SampleCount points, sample 0 on the start line
  double length = 0;       // of the loop
  double width = 800;      // floor width, wall to wall
  double wallHeight = 120;
  int level = 0;           // collision level of every floor
  s32 startHeading = 0;    // the race's start heading of this course
  double baseHeight = 0;   // height of the flat stretches
  double hillHeight = 0;   // height of the rise above the flat stretches
  int objectCount = 0;     // sections plus objects in the geometry file
  int switchCount = 0;     // collision switches the scenery code reads
  std::vector<RoleObject> roles;
  CourseTheme theme;
  // Pages of the course's own texture roles (page numbers of the course).
  int floorPage = 0, wallPage = 1, decorPage = 2, objectPage = 3, sceneryPage = 5;
  // The playfield rectangle in world units (courses 1-4).
  double fieldX0 = 0, fieldX1 = 0, fieldZ0 = 0, fieldZ1 = 0;
  bool hasPlayfield = false;

  // The pose at distance s along the loop (any s; the loop repeats).
  TrackPose At(double s) const;
  // Height of the centre line at distance s.
  double HeightAt(double s) const;
  // Whether (x, z) lies inside the loop, and its distance from the centre
  // line.
  bool Encloses(double x, double z) const;
  double DistanceFromLine(double x, double z) const;
};

inline constexpr int SampleCount = 256;   // centre-line samples, also racing-line and AI nodes
inline constexpr int SamplesPerSegment = 8;  // one geometry section and floor polygon per segment
inline constexpr int SegmentCount = SampleCount / SamplesPerSegment;

// The plan of course 1-5.
CoursePlan MakeCoursePlan(int course);

// The 12-bit angle of direction (dx, dz), 0 = +z, 1024 = +x.
s32 HeadingOf(double dx, double dz);

// The first object number of a role (-1 when the course has none).
int RoleId(const CoursePlan& plan, Role role, int index);

}  // namespace tarvex::mkdata
