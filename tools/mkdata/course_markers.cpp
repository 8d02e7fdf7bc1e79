#include "course_markers.h"

#include <cmath>

#include "course_cameras.h"
#include "course_geometry.h"
#include "race/items/pickup_marker_table.h"

namespace tarvex::mkdata {

namespace {

// Room between a pillar's top and the track's edge.
constexpr double TrackRoom = 200;
// The lowest pillar worth standing (a lower marker is over the ground).
constexpr double LowestTop = 8;

}  // namespace

std::vector<MarkerPad> MarkerPads(const CoursePlan& plan) {
  std::vector<MarkerPad> pads;
  if (plan.course < COURSE_ISLAND || plan.course > CourseCount) return pads;
  const CameraClearance cameras(plan);
  const double reach = MarkerPadHalf * std::sqrt(2.0);
  for (int row = 0; row < 17; ++row) {
    const s32* p = PickupMarkerTable[plan.course][row];
    const double x = p[0], top = p[1] - MarkerClearance, z = p[2];
    if (top < LowestTop) continue;
    if (plan.DistanceFromLine(x, z) < plan.width / 2 + reach + TrackRoom) continue;
    if (!cameras.Clear(x, z, reach)) continue;
    pads.push_back({row, {x, top, z}});
  }
  return pads;
}

FloorStrip MarkerPadStrip(const MarkerPad& pad) {
  // Along +z, whose right-hand side is +x.
  const Vec3 c = pad.top;
  const double h = MarkerPadHalf;
  return {{{c.x + h, c.y, c.z - h}, {c.x - h, c.y, c.z - h}}, {{c.x + h, c.y, c.z + h}, {c.x - h, c.y, c.z + h}}};
}

Mesh MarkerPadMesh(const CoursePlan& plan, const MarkerPad& pad) {
  Mesh m;
  const double h = MarkerPadHalf, depth = pad.top.y;
  const Vec3 up{0, 1, 0};
  const Rgb top = Rgb{110, 110, 110}, foot = Rgb{70, 70, 70};
  // The top, corners in the collision quad's order: right then left of
  // each edge.
  const FloorStrip strip = MarkerPadStrip(pad);
  int v[4];
  v[0] = m.AddVertex(strip[0].right - pad.top, top);
  v[1] = m.AddVertex(strip[0].left - pad.top, top);
  v[2] = m.AddVertex(strip[1].left - pad.top, top);
  v[3] = m.AddVertex(strip[1].right - pad.top, top);
  m.AddQuad(v[0], v[1], v[2], v[3], up, {0, 0, 1}, ObjectCell(PadTop), plan.objectPage);
  // The sides.
  const Vec3 corners[4] = {{h, 0, -h}, {-h, 0, -h}, {-h, 0, h}, {h, 0, h}};
  for (int s = 0; s < 4; ++s) {
    const Vec3 a = corners[s], b = corners[(s + 1) % 4];
    const int i0 = m.AddVertex(a, top), i1 = m.AddVertex(b, top);
    const int i2 = m.AddVertex(b - Vec3{0, depth, 0}, foot), i3 = m.AddVertex(a - Vec3{0, depth, 0}, foot);
    m.AddQuad(i0, i1, i2, i3, Normalised((a + b) * 0.5), up, PropCell(6), plan.decorPage);
  }
  return m;
}

}  // namespace tarvex::mkdata
