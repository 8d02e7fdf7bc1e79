#include "course_machinery_data.h"

#include "course_geometry.h"

namespace tarvex::mkdata {

namespace {

// A level square from (x0, z0) to (x1, z1), `h` up: one quad, its edges
// across x, along z.
FloorStrip Square(double x0, double z0, double x1, double z1, double h) {
  return {{{x1, h, z0}, {x0, h, z0}}, {{x1, h, z1}, {x0, h, z1}}};
}

// The factory's vent (x 556..683, z 5692..5819) and its dispenser above
// (7309, -3829).
constexpr double VentX0 = 556, VentX1 = 684, VentZ0 = 5692, VentZ1 = 5820;
constexpr double DispenserX = 7309, DispenserZ = -3829;

// The ruin's gates: pieces 786, 991, 993, 994 at switch 0 and 789, 995,
// 996, 997 at switch 1, in that order from the driver's left to his right.
constexpr int GatePieces[2][4] = {{786, 991, 993, 994}, {789, 995, 996, 997}};
constexpr double GateSpacing = 100;

}  // namespace

std::vector<MachineryFloor> MachineryFloors(const CoursePlan& plan) {
  std::vector<MachineryFloor> floors;
  if (plan.course == COURSE_FACTORY) {
    floors.push_back({Square(VentX0, VentZ0, VentX1, VentZ1, plan.baseHeight), plan.level});
    const double h = DispenserPlatformHalf;
    floors.push_back({Square(DispenserX - h, DispenserZ - h, DispenserX + h, DispenserZ + h, DispenserPlatformHeight),
                      plan.level});
  }
  return floors;
}

Mesh MachineryFloorMesh(const CoursePlan& plan, const MachineryFloor& floor, Vec3& pivot) {
  Mesh m;
  const StripEdge& a = floor.strip[0];
  const StripEdge& b = floor.strip[1];
  pivot = (a.right + a.left + b.right + b.left) * 0.25;
  const Vec3 up{0, 1, 0};
  const Rgb top = Rgb{110, 110, 110}, foot = Rgb{70, 70, 70};
  const Vec3 corners[4] = {a.right - pivot, a.left - pivot, b.left - pivot, b.right - pivot};
  // The top's corners are stored last first, one a statement, so that the
  // floor file's vertex order does not rest on the compiler.
  const int c3 = m.AddVertex(corners[3], top), c2 = m.AddVertex(corners[2], top);
  const int c1 = m.AddVertex(corners[1], top), c0 = m.AddVertex(corners[0], top);
  m.AddQuad(c0, c1, c2, c3, up, {0, 0, 1}, ObjectCell(PadTop), plan.objectPage);
  const double depth = pivot.y;
  if (depth > 1) {
    for (int s = 0; s < 4; ++s) {
      const Vec3 p = corners[s], q = corners[(s + 1) % 4];
      const Vec3 down{0, depth, 0};
      const int i0 = m.AddVertex(p, top), i1 = m.AddVertex(q, top);
      const int i2 = m.AddVertex(q - down, foot), i3 = m.AddVertex(p - down, foot);
      m.AddQuad(i0, i1, i2, i3, Normalised((p + q) * 0.5), up, PropCell(6), plan.decorPage);
    }
  }
  return m;
}

bool MachineryPlace(const CoursePlan& plan, const RoleObject& role, Place& place) {
  if (plan.course != COURSE_RUIN || role.role != Role::Machinery) return false;
  for (int gate = 0; gate < 2; ++gate) {
    for (int k = 0; k < 4; ++k) {
      if (GatePieces[gate][k] != role.id) continue;
      place = SwitchPlace(plan, gate);
      place.across += GateSpacing * (k - 1.5);
      place.lift = 0;
      return true;
    }
  }
  return false;
}

}  // namespace tarvex::mkdata
