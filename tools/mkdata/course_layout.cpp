#include "course_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "course_machinery_data.h"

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
      if (Place p; MachineryPlace(plan, role, p)) return p;
      const double u = std::fmod(0.013 * role.id + 0.5, 1.0);
      return AtFraction(plan, u, -(edge + 320), 0);
    }
  }
  return {};
}

Place SwitchPlace(const CoursePlan& plan, int n) {
  if (n == course_features::GateSwitch) {
    Place p;
    p.pose = plan.samples[RampFirstSample(plan)];
    p.across = (course_features::RampInner + plan.width / 2) / 2;
    return p;
  }
  static constexpr double U[3] = {0.25, 0.58, 0.90};
  return AtFraction(plan, U[n % 3], 0, 0);
}

s16 SwitchRingCost(int n) {
  static constexpr s16 Cost[3] = {0, 10, 1000};
  return Cost[n % 3];
}

std::vector<Ring> CourseRings(const CoursePlan& plan) {
  // Five rings down the middle of every other segment, weaving across;
  // none near a start point, where a racer standing through the countdown
  // would take it (a live countdown is longer than a demo's, so the ring
  // would be taken a different number of times).
  const std::vector<Vec3> starts = StartPoints(plan);
  auto nearAStart = [&](const Vec3& p) {
    for (std::size_t i = 5; i < starts.size(); ++i) {
      if (std::hypot(p.x - starts[i].x, p.z - starts[i].z) < 200) return true;
    }
    return false;
  };
  std::vector<Ring> rings;
  for (int seg = 1; seg < SegmentCount; seg += 2) {
    for (int k = 0; k < 5; ++k) {
      const double s = (seg * SamplesPerSegment + 1.5 + k * 1.2) * plan.length / SampleCount;
      const TrackPose pose = plan.At(s);
      Vec3 p = pose.Across((k - 2) * 60.0 * ((seg & 2) ? 1 : -1));
      p.y += 40;
      if (nearAStart(p)) continue;
      rings.push_back({seg, p});
    }
  }
  return rings;
}

std::vector<Vec3> StartPoints(const CoursePlan& plan) {
  std::vector<Vec3> points;
  // 0..4: the podium, places 1-5, in a row across the track ahead of the line.
  for (int i = 0; i < 5; ++i) {
    static constexpr double Across[5] = {0, -150, 150, -300, 300};
    points.push_back(plan.At(700).Across(Across[i]));
  }
  // 5..9: the grid behind the line; racers 0-4 take points 7, 6, 8, 5, 9.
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
  Vec3 e = p.Across(side * course_features::DeckHalfWidth);
  e.y += DeckLift;
  return {std::round(e.x), std::round(e.y), std::round(e.z)};
}

// --- the driving features ---------------------------------------------------------

namespace cf = course_features;

namespace {

Vec3 Round(Vec3 p) { return {std::round(p.x), std::round(p.y), std::round(p.z)}; }

// A floor point at `across` from the centre line, `lift` above the track.
Vec3 FloorPoint(const TrackPose& p, double across, double lift = 0) {
  Vec3 e = p.Across(across);
  e.y += lift;
  return Round(e);
}

// A strip along one side of the track (side 1 right, -1 left) centred at
// distance s along the loop, `length` long in `steps` quads, from `inner` to
// `outer` from the centre line, its outer edge `rise` above the track.
FloorStrip SideStrip(const CoursePlan& plan, double s, double length, int steps, int side, double inner,
                     double outer, double rise) {
  FloorStrip strip;
  for (int k = 0; k <= steps; ++k) {
    const TrackPose p = plan.At(s - length / 2 + length * k / steps);
    const Vec3 in = FloorPoint(p, side * inner), out = FloorPoint(p, side * outer, rise);
    strip.push_back(side > 0 ? StripEdge{out, in} : StripEdge{in, out});
  }
  return strip;
}

double SAt(const CoursePlan& plan, double u) { return u * plan.length; }

// Where the features stand along the lap, as fractions of it: all on the
// flat stretch between the start and the rise, clear of the pick-ups.
constexpr double StubU[3] = {0.140, 0.155, 0.185};
constexpr int StubSide[3] = {1, -1, 1};
constexpr double StubTop[3] = {cf::BreakableWallTop, cf::HeightLimitedWallTop, cf::PushWallTop};
constexpr double SpringU = 0.225, BumperU = 0.275, LaunchU = 0.325;
// The first sample of the channel on each course: a stretch of the loop
// that runs straight for the channel's length, after the podium.
constexpr int ChannelFirstSample[5] = {20, 22, 14, 10, 14};

Vec3 Mean(const std::vector<Vec3>& points) {
  Vec3 m{};
  for (const Vec3& p : points) m = m + p * (1.0 / static_cast<double>(points.size()));
  return m;
}

std::vector<Vec3> StripPoints(const FloorStrip& strip) {
  std::vector<Vec3> points;
  for (const StripEdge& e : strip) {
    points.push_back(e.right);
    points.push_back(e.left);
  }
  return points;
}

cf::Spot SpotAt(Vec3 p, s32 heading) {
  return {static_cast<s32>(std::lround(p.x)), static_cast<s32>(std::lround(p.z)),
          static_cast<s32>(std::lround(p.y)), heading};
}

// The spot of a floor strip's middle, approached along the track there.
cf::Spot StripSpot(const CoursePlan& plan, const FloorStrip& strip, double s) {
  return SpotAt(Mean(StripPoints(strip)), plan.At(s).Heading());
}

}  // namespace

Vec3 StubWall::Inner() const { return FloorPoint(pose, side * cf::StubInner); }
Vec3 StubWall::Outer(const CoursePlan& plan) const { return FloorPoint(pose, side * plan.width / 2); }

StubWall FeatureStub(const CoursePlan& plan, StubKind kind) {
  const int k = static_cast<int>(kind);
  StubWall w;
  w.pose = plan.At(SAt(plan, StubU[k]));
  w.side = StubSide[k];
  w.top = StubTop[k];
  return w;
}

FloorStrip SpringPad(const CoursePlan& plan) {
  return SideStrip(plan, SAt(plan, SpringU), cf::PadLength, 1, 1, cf::PadInner, cf::PadOuter, 0);
}

FloorStrip LaunchPad(const CoursePlan& plan) {
  return SideStrip(plan, SAt(plan, LaunchU), cf::PadLength, 1, -1, cf::PadInner, cf::PadOuter, 0);
}

FloorStrip BumperKerb(const CoursePlan& plan) {
  return SideStrip(plan, SAt(plan, BumperU), cf::KerbLength, 3, -1, cf::KerbInner, plan.width / 2,
                   cf::BumperKerbRise);
}

int RampQuads(const CoursePlan& plan) {
  const double step = plan.length / SampleCount;
  return std::max(4, static_cast<int>(std::lround(cf::RampLength / step)));
}

int RampFirstSample(const CoursePlan& plan) { return DeckFirstSample - RampQuads(plan); }

double RampHeight(const CoursePlan& plan, int i) { return DeckLift * i / RampQuads(plan); }

FloorStrip RampStrip(const CoursePlan& plan) {
  FloorStrip strip;
  const int n = RampQuads(plan);
  for (int i = 0; i <= n; ++i) {
    const TrackPose& p = plan.samples[(RampFirstSample(plan) + i) % SampleCount];
    const double lift = RampHeight(plan, i);
    strip.push_back({FloorPoint(p, cf::RampOuter, lift), FloorPoint(p, cf::RampInner, lift)});
  }
  return strip;
}

Vec3 GateInner(const CoursePlan& plan) {
  return FloorPoint(plan.samples[RampFirstSample(plan)], cf::RampInner);
}

Vec3 GateOuter(const CoursePlan& plan) {
  return FloorPoint(plan.samples[RampFirstSample(plan)], plan.width / 2);
}

Vec3 ChannelPlan::Corner(int row, int side) const {
  const double across = cf::ChannelWidth * (side - 0.5);
  return Round(start + right * across + along * (static_cast<double>(cf::ChannelLength) * row / cf::ChannelRows));
}

Vec3 ChannelPlan::Middle() const { return start + along * (cf::ChannelLength / 2.0); }

ChannelPlan CourseChannel(const CoursePlan& plan) {
  const double step = plan.length / SampleCount;
  const double s = ChannelFirstSample[std::clamp(plan.course, 1, 5) - 1] * step;
  const TrackPose a = plan.At(s), b = plan.At(s + cf::ChannelLength);
  ChannelPlan c;
  c.start = a.Centre();
  c.heading = HeadingOf(b.x - a.x, b.z - a.z);
  const double angle = c.heading * 2 * 3.14159265358979323846 / 4096;
  c.along = {std::sin(angle), 0, std::cos(angle)};
  c.right = {std::cos(angle), 0, -std::sin(angle)};
  return c;
}

cf::CourseFeatureSpots FeatureSpots(const CoursePlan& plan) {
  cf::CourseFeatureSpots spots{};
  cf::Spot* walls[3] = {&spots.breakableWall, &spots.heightLimitedWall, &spots.pushWall};
  for (int k = 0; k < 3; ++k) {
    const StubWall w = FeatureStub(plan, static_cast<StubKind>(k));
    *walls[k] = SpotAt((w.Inner() + w.Outer(plan)) * 0.5, w.pose.Heading());
  }
  spots.springFloor = StripSpot(plan, SpringPad(plan), SAt(plan, SpringU));
  spots.bumperFloor = StripSpot(plan, BumperKerb(plan), SAt(plan, BumperU));
  spots.launchFloor = StripSpot(plan, LaunchPad(plan), SAt(plan, LaunchU));
  const int first = RampFirstSample(plan), n = RampQuads(plan);
  spots.gate = SpotAt((GateInner(plan) + GateOuter(plan)) * 0.5, plan.samples[first].Heading());
  const FloorStrip ramp = RampStrip(plan);
  const int mid = n / 2;
  spots.rampMiddle = SpotAt(Mean({ramp[mid].right, ramp[mid].left, ramp[mid + 1].right, ramp[mid + 1].left}),
                            plan.samples[(first + mid) % SampleCount].Heading());
  spots.rampTop = SpotAt((ramp[n].right + ramp[n].left) * 0.5, plan.samples[DeckFirstSample].Heading());
  spots.deck = SpotAt((DeckEdge(plan, DeckQuads / 2, 1) + DeckEdge(plan, DeckQuads / 2, -1)) * 0.5,
                      plan.samples[DeckFirstSample + DeckQuads / 2].Heading());
  const ChannelPlan channel = CourseChannel(plan);
  spots.channelStart = SpotAt(channel.start, channel.heading);
  spots.channelEnd = SpotAt(channel.start + channel.along * cf::ChannelLength, channel.heading);
  return spots;
}

std::string FeatureSpotsMismatch(const CoursePlan& plan) {
  const cf::CourseFeatureSpots want = FeatureSpots(plan);
  const cf::CourseFeatureSpots* have = cf::SpotsOf(plan.course);
  if (have == nullptr) return "no spots for this course";
  const cf::Spot* w = &want.breakableWall;
  const cf::Spot* h = &have->breakableWall;
  constexpr int Count = sizeof(cf::CourseFeatureSpots) / sizeof(cf::Spot);
  static const char* const Names[Count] = {"breakableWall", "heightLimitedWall", "pushWall", "springFloor",
                                           "bumperFloor", "launchFloor", "gate", "rampMiddle",
                                           "rampTop", "deck", "channelStart", "channelEnd"};
  auto near = [](s32 a, s32 b) { return std::abs(a - b) <= 1; };
  auto nearAngle = [](s32 a, s32 b) { return ((a - b + 1) & 4095) <= 2; };
  for (int i = 0; i < Count; ++i) {
    if (near(w[i].x, h[i].x) && near(w[i].z, h[i].z) && near(w[i].h, h[i].h) && nearAngle(w[i].heading, h[i].heading)) {
      continue;
    }
    std::string text = std::string(Names[i]) + " is not where course_features.h says; the plan gives:\n    // " +
                       plan.name + "\n    {";
    for (int k = 0; k < Count; ++k) {
      char spot[64];
      std::snprintf(spot, sizeof spot, "%s{%d, %d, %d, %d}", k == 0 ? "" : (k == 6 ? ",\n     " : ", "),
                    static_cast<int>(w[k].x), static_cast<int>(w[k].z), static_cast<int>(w[k].h),
                    static_cast<int>(w[k].heading));
      text += spot;
    }
    return text + "},";
  }
  return {};
}

}  // namespace tarvex::mkdata
