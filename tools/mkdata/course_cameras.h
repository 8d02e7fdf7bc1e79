// Where the cameras of a sample course look from, and the room they need:
// the trackside points that replays and the attract demo watch from (path
// list 5), the countdown's fly-in toward the chase point (path list 1), and
// the test that keeps scenery out of their way: off the trackside points,
// off the sight lines from each point to the stretch of track it watches,
// and away from the start grid, where the fly-in comes down.
#pragma once

#include <vector>

#include "course_plan.h"

namespace tarvex::mkdata {

// The trackside points (world units, y up): one a segment, halfway along
// it, TracksideOutside beyond the wall on alternate sides (or near there
// where the objects beside the track leave room), TracksideLift above the
// track.
inline constexpr int TracksidePointCount = SegmentCount;
inline constexpr double TracksideOutside = 500;  // beyond the wall
inline constexpr double TracksideLift = 300;
std::vector<Vec3> TracksidePoints(const CoursePlan& plan);

// The fly-in: 360 offsets (x, up, z; whole units) from the chase point,
// twice 180 frames, each from high above and to the side down to the racer.
std::vector<Vec3> FlyInOffsets();

// The room the cameras of a course need, worked out once.
class CameraClearance {
 public:
  explicit CameraClearance(const CoursePlan& plan);
  // Whether scenery standing on the ground within `radius` of (x, z) keeps
  // out of the cameras' way.
  bool Clear(double x, double z, double radius) const;

 private:
  struct Segment {
    double ax, az, bx, bz;
  };
  std::vector<Vec3> points_;        // trackside points
  std::vector<Segment> sightLines_; // from each point to the samples it watches
  std::vector<Vec3> grid_;          // the start points
};

}  // namespace tarvex::mkdata
