#include "course_layout.h"

#include <cmath>

namespace tarvex::mkdata {

namespace {

Place AtFraction(const CoursePlan& plan, double u, double across, double lift) {
  Place p;
  p.pose = plan.At(u * plan.length);
  p.across = across;
  p.lift = lift;
  return p;
}

}  // namespace

Place RolePlace(const CoursePlan& plan, const RoleObject& role) {
  const double edge = plan.width / 2;
  switch (role.role) {
    case Role::Pad: return AtFraction(plan, 0.12, 0, 4);
    case Role::ItemBox: {
      static constexpr double U[3] = {0.20, 0.30, 0.80}, A[3] = {-200, 200, 0};
      const int i = (role.index - 1) % 3;
      return AtFraction(plan, U[i], A[i], 70);
    }
    case Role::Token: {
      static constexpr double U[5] = {0.07, 0.17, 0.46, 0.70, 0.93};
      static constexpr double A[5] = {150, -150, 0, 150, -150};
      const int i = (role.index - 1) % 5;
      return AtFraction(plan, U[i], A[i], 60);
    }
    case Role::Emerald: {
      static constexpr double U[2] = {0.54, 0.86}, A[2] = {250, -250};
      const int i = (role.index - 1) % 2;
      return AtFraction(plan, U[i], A[i], 70);
    }
    case Role::Balloon: return AtFraction(plan, 0.05 + 0.1 * role.index, 0, 260);
    case Role::SwitchSurface: {
      // Beside the switch's trigger, outside the right-hand wall, facing in.
      Place p = SwitchPlace(plan, role.index);
      const double u = p.pose.s / plan.length + 0.004 * (role.id % 7);
      return AtFraction(plan, u, edge + 60, 0);
    }
    case Role::Machinery: {
      const double u = std::fmod(0.013 * role.id + 0.5, 1.0);
      return AtFraction(plan, u, -(edge + 320), 0);
    }
  }
  return {};
}

Place SwitchPlace(const CoursePlan& plan, int n) {
  static constexpr double U[3] = {0.25, 0.58, 0.90};
  return AtFraction(plan, U[n % 3], 0, 0);
}

s16 SwitchRingCost(int n) {
  static constexpr s16 Cost[3] = {0, 10, 1000};
  return Cost[n % 3];
}

std::vector<Ring> CourseRings(const CoursePlan& plan) {
  // Five rings down the middle of every other segment, weaving across.
  std::vector<Ring> rings;
  for (int seg = 1; seg < SegmentCount; seg += 2) {
    for (int k = 0; k < 5; ++k) {
      const double s = (seg * SamplesPerSegment + 1.5 + k * 1.2) * plan.length / SampleCount;
      const TrackPose pose = plan.At(s);
      Vec3 p = pose.Across((k - 2) * 60.0 * ((seg & 2) ? 1 : -1));
      p.y += 40;
      rings.push_back({seg, p});
    }
  }
  return rings;
}

std::vector<Vec3> StartPoints(const CoursePlan& plan) {
  std::vector<Vec3> points;
  // 0-4: the podium, places 1-5, in a row across the track ahead of the line.
  for (int i = 0; i < 5; ++i) {
    static constexpr double Across[5] = {0, -150, 150, -300, 300};
    points.push_back(plan.At(700).Across(Across[i]));
  }
  // 5-9: the grid behind the line; racers 0-4 take points 7, 6, 8, 5, 9.
  static constexpr double Back[5] = {560, 380, 200, 380, 560};
  static constexpr double Across[5] = {-240, -120, 0, 120, 240};
  for (int i = 0; i < 5; ++i) points.push_back(plan.At(plan.length - Back[i]).Across(Across[i]));
  // 10: the start of reverse time attack, ahead of the line.
  points.push_back(plan.At(300).Centre());
  for (Vec3& p : points) p.y = plan.baseHeight;
  return points;
}

std::vector<Vec3> LapLine(const CoursePlan& plan) {
  // P0 -> P1 crosses the track on the start line, from the left-hand side
  // to the right: a racer before the line is on its non-negative side. P1 ->
  // P2 and P3 -> P0 run back along the track's edges, so that only a
  // crossing between P0 and P1 changes the code from 7 to 6.
  const TrackPose& s = plan.samples[0];
  const double half = plan.width / 2 + 200, back = 600;
  const Vec3 p0 = s.Across(-half), p1 = s.Across(half);
  const Vec3 t{s.tx, 0, s.tz};
  return {p0, p1, p1 - t * back, p0 - t * back};
}

int DeckLevel(const CoursePlan& plan) { return plan.level + 1; }

Vec3 DeckEdge(const CoursePlan& plan, int i, int side) {
  const TrackPose& p = plan.samples[(DeckFirstSample + i) % SampleCount];
  Vec3 e = p.Across(side * (plan.width / 2 - 100));
  e.y += DeckLift;
  return {std::round(e.x), std::round(e.y), std::round(e.z)};
}

}  // namespace tarvex::mkdata
