#include "course_cameras.h"

#include <algorithm>
#include <cmath>

#include "course_layout.h"

namespace tarvex::mkdata {

namespace {

constexpr double Pi = 3.14159265358979323846;

// What a trackside point keeps clear of: the objects that stand beside the
// track at fixed numbers and the posts at every segment start.
constexpr double RoleRoom = 500;
constexpr double PostRoom = 300;
// Room between scenery and a trackside point, a sight line and the grid
// (the fly-in comes down from about 1500 units around each racer there).
constexpr double PointRoom = 200;
constexpr double SightRoom = 80;
constexpr double GridRoom = 1900;
// The sight lines run to the middle of the track and to either side of it.
constexpr double SightAcross = 0.6;

double SegmentDistance(double x, double z, double ax, double az, double bx, double bz) {
  const double dx = bx - ax, dz = bz - az, l2 = dx * dx + dz * dz;
  const double t = l2 > 0 ? std::clamp(((x - ax) * dx + (z - az) * dz) / l2, 0.0, 1.0) : 0.0;
  return std::hypot(x - (ax + t * dx), z - (az + t * dz));
}

// Whether a trackside point stands clear of the objects beside the track.
bool PointClear(const CoursePlan& plan, Vec3 p) {
  const double half = plan.width / 2;
  for (const RoleObject& role : plan.roles) {
    const Place place = RolePlace(plan, role);
    if (std::abs(place.across) <= half) continue;  // on the track
    const Vec3 q = place.Position();
    if (std::hypot(q.x - p.x, q.z - p.z) < RoleRoom) return false;
  }
  for (int seg = 0; seg < SegmentCount; ++seg) {
    const TrackPose& pose = plan.samples[seg * SamplesPerSegment];
    for (int side : {-1, 1}) {
      const Vec3 post = pose.Across(side * (half + 60));
      if (std::hypot(post.x - p.x, post.z - p.z) < PostRoom) return false;
    }
  }
  return true;
}

}  // namespace

std::vector<Vec3> TracksidePoints(const CoursePlan& plan) {
  constexpr int Spacing = SamplesPerSegment;
  static constexpr int Shifts[] = {0, -1, 1, -2, 2, -3, 3};
  std::vector<Vec3> points;
  for (int i = 0; i < TracksidePointCount; ++i) {
    // Halfway between two segment starts (between the posts), on alternate
    // sides of the track, or the first clear spot near there.
    const int preferred = (i & 1) ? 1 : -1;
    auto candidate = [&](int side, int shift) {
      const TrackPose& pose = plan.samples[(i * Spacing + Spacing / 2 + shift + SampleCount) % SampleCount];
      Vec3 c = pose.Across(side * (plan.width / 2 + TracksideOutside));
      c.y = pose.h + TracksideLift;
      return c;
    };
    Vec3 chosen = candidate(preferred, 0);
    bool found = false;
    for (int side : {preferred, -preferred}) {
      for (int shift : Shifts) {
        const Vec3 c = candidate(side, shift);
        if (PointClear(plan, c)) {
          chosen = c;
          found = true;
          break;
        }
      }
      if (found) break;
    }
    points.push_back(chosen);
  }
  return points;
}

std::vector<Vec3> FlyInOffsets() {
  std::vector<Vec3> offsets;
  for (int k = 0; k < 360; ++k) {
    const double t = (k % 180) / 179.0, f = (1 - t) * (1 - t);
    const double a = t * Pi;
    offsets.push_back({1500 * f * std::sin(a + 0.5), 900 * f, 1500 * f * std::cos(a + 0.5)});
  }
  return offsets;
}

CameraClearance::CameraClearance(const CoursePlan& plan)
    : points_(TracksidePoints(plan)), grid_(StartPoints(plan)) {
  // Each sample is watched from its nearest point, as the director chooses.
  for (const TrackPose& pose : plan.samples) {
    const Vec3 centre = pose.Centre();
    std::size_t nearest = 0;
    double best = 1e300;
    for (std::size_t k = 0; k < points_.size(); ++k) {
      const Vec3 d = points_[k] - centre;
      if (Dot(d, d) < best) {
        best = Dot(d, d);
        nearest = k;
      }
    }
    const Vec3& p = points_[nearest];
    for (double across : {-SightAcross, 0.0, SightAcross}) {
      const Vec3 q = pose.Across(across * plan.width / 2);
      sightLines_.push_back({p.x, p.z, q.x, q.z});
    }
  }
}

bool CameraClearance::Clear(double x, double z, double radius) const {
  for (const Vec3& p : points_) {
    if (std::hypot(p.x - x, p.z - z) < radius + PointRoom) return false;
  }
  for (const Vec3& g : grid_) {
    if (std::hypot(g.x - x, g.z - z) < radius + GridRoom) return false;
  }
  for (const Segment& s : sightLines_) {
    if (SegmentDistance(x, z, s.ax, s.az, s.bx, s.bz) < radius + SightRoom) return false;
  }
  return true;
}

}  // namespace tarvex::mkdata
