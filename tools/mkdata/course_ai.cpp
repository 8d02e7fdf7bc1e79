#include "course_ai.h"

#include <cmath>

#include "course_layout.h"

namespace tarvex::mkdata {

namespace {

s16 S16(double v) { return static_cast<s16>(std::lround(v)); }

}  // namespace

int AIStartNode(int course) {
  if (course == 2) return 166;
  if (course == 5) return 168;
  return 0;
}

AIFile BuildCourseAI(const CoursePlan& plan) {
  AIFile file;
  // The sample nearest to racer 0's grid point (point 7 of the start list).
  const Vec3 grid = StartPoints(plan)[7];
  int gridSample = 0;
  double best = 1e18;
  for (int i = 0; i < SampleCount; ++i) {
    const double d = std::hypot(plan.samples[i].x - grid.x, plan.samples[i].z - grid.z);
    if (d < best) {
      best = d;
      gridSample = i;
    }
  }
  const int start = AIStartNode(plan.course);
  const int shift = start == 0 ? 0 : gridSample - start;
  // Lanes run from the a end (0) to the b end (256); the drivers keep to
  // lanes 64-192, the middle half of the line.
  const double reach = plan.width / 2 - 80;
  for (int n = 0; n < SampleCount; ++n) {
    const TrackPose& p = plan.samples[((n + shift) % SampleCount + SampleCount) % SampleCount];
    const Vec3 a = p.Across(-reach), b = p.Across(reach);
    AILineRecord& r = file.line[n];
    r.ax = S16(a.x);
    r.az = S16(-a.z);
    r.bx = S16(b.x);
    r.bz = S16(-b.z);
    r.y = S16(p.h);
  }
  file.sections[0] = AISectionRecord{SampleCount, 0};
  file.tail.assign(AITailBytesForCourse(plan.course), 0);
  return file;
}

}  // namespace tarvex::mkdata
