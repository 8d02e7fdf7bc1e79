/*
 * Turns a row of design figures into the plan the picture code draws from: a closed centre line, a
 * height profile, colours and a list of numbered objects. MakeCoursePlan traces the outline
 * finely, turns and fits it, then resamples it at equal distances along the lap. At, Encloses and
 * DistanceFromLine read those samples, and At finds its sample by plain division, which works only
 * because the steps are equal. HeightAt needs the lap length, so that is stored before any height
 * is worked out. Distances wrap round the lap.
 */
#include "course_plan.h"

#include <algorithm>
#include <cmath>

#include "assets/course_playfields.h"
#include "course_slot_machine.h"

namespace tarvex::mkdata {

namespace {

constexpr double Pi = 3.14159265358979323846;

// One ripple of the outline: k whole waves per turn, so the curve still closes at theta 2 Pi. An
// entry of zeros adds nothing and fills an unused slot.
struct Harmonic {
  int k;
  double amplitude;
  double phase;
};

struct Shape {
  double rx, rz;  // radii of the loop before it is turned and fitted
  Harmonic harmonics[3];
};

// The loop's outline in its own frame: a closed curve around the origin,
// r(theta) = 1 + sum a cos(k theta + p), driven with theta increasing.
void OutlinePoint(const Shape& shape, double theta, double& x, double& z) {
  double r = 1;
  // The amplitudes of a shape must add up to less than 1, or r could reach zero and the loop would
  // run through its own centre. The factory's 0.14 and 0.07 keep r between 0.79 and 1.21.
  for (const Harmonic& h : shape.harmonics) r += h.amplitude * std::cos(h.k * theta + h.phase);
  // The radii differ and r varies, so equal steps of theta are not equal distances on the ground.
  // MakeCoursePlan measures the curve for that reason.
  x = shape.rx * r * std::cos(theta);
  z = shape.rz * r * std::sin(theta);
}

struct CourseDesign {
  const char* name;
  const char* title;
  Shape shape;
  // halfSize bounds the centre line only; the floor reaches half the width further out.
  double centreX, centreZ, halfSize;  // where the loop must fit
  double baseHeight, hillHeight;
  double width;
  int level;
  // In 4096ths of a turn, counted from +z toward +x as in HeadingOf.
  s32 heading;
  // The ids given in Roles stay below this count: the island's highest is 607 of 640.
  int objectCount;
  // Roles numbers the switches from 0, so a count of 3 goes with switches 0, 1 and 2.
  int switchCount;
  CourseTheme theme;
};

// Picked by course number minus one, so the order of the rows matters. The values are positional
// and must follow the order of the fields in CourseDesign.
const CourseDesign Designs[5] = {
    {"island", "ISLAND",
     {10500, 8800, {{3, 0.10, 0.6}, {2, 0.05, 1.9}, {0, 0, 0}}},
     1932, -263, 13852 - 1600, 8, 520, 800, 0, 3072, 640, 2,
     {{196, 170, 126}, {250, 250, 240}, {54, 140, 118}, {242, 222, 120}, {64, 156, 70},
      {84, 172, 82}, {222, 202, 146}, {244, 112, 40}, {96, 160, 236}, {200, 228, 250},
      {30, 30, 40}}},
    {"city", "CITY",
     {10200, 9400, {{4, 0.07, 0.0}, {2, 0.04, 0.7}, {0, 0, 0}}},
     1932, -265, 13852 - 1600, 1500, 420, 800, 2, 3648, 1020, 3,
     {{92, 92, 104}, {250, 212, 40}, {172, 172, 184}, {204, 52, 62}, {122, 122, 132},
      {138, 138, 148}, {152, 152, 156}, {206, 62, 206}, {120, 150, 210}, {220, 200, 210},
      {250, 250, 250}}},
    {"factory", "FACTORY",
     {8600, 7400, {{2, 0.14, 0.8}, {3, 0.07, 2.2}, {0, 0, 0}}},
     -63, -605, 11207 - 1500, 8, 600, 800, 0, 3072, 1000, 3,
     {{112, 102, 96}, {255, 152, 22}, {152, 92, 42}, {34, 34, 34}, {102, 82, 62},
      {118, 94, 72}, {142, 122, 102}, {255, 82, 0}, {170, 150, 130}, {240, 190, 130},
      {250, 250, 250}}},
    {"ruin", "RUIN",
     {6200, 5600, {{3, 0.13, 2.4}, {1, 0.05, 0.3}, {0, 0, 0}}},
     -2615, 8, 8387 - 1300, 8, 450, 800, 0, 0, 1012, 2,
     {{152, 142, 122}, {232, 232, 202}, {122, 112, 92}, {82, 122, 62}, {112, 132, 82},
      {126, 142, 92}, {162, 152, 122}, {182, 62, 42}, {150, 180, 200}, {230, 210, 170},
      {30, 30, 30}}},
    {"emerald", "EMERALD",
     {7200, 6600, {{5, 0.05, 0.4}, {2, 0.06, 1.2}, {0, 0, 0}}},
     0, 0, 12000, 1900, 500, 800, 2, 2560, 900, 2,
     {{40, 122, 102}, {242, 222, 82}, {30, 82, 92}, {122, 242, 202}, {20, 62, 52},
      {26, 72, 62}, {50, 100, 90}, {250, 240, 122}, {20, 30, 60}, {90, 60, 140},
      {250, 250, 250}}},
};

RoleObject MakeRole(int id, Role role, int index, int polygons = 0, int kind = 0) {
  RoleObject r;
  r.id = id;
  r.role = role;
  r.index = index;
  r.polygons = polygons;
  r.kind = kind;
  return r;
}

// The place in the list becomes the balloon's index, from 0, so reordering the ids changes which
// balloon RoleId finds.
void AddBalloons(std::vector<RoleObject>& roles, std::initializer_list<int> ids) {
  int n = 0;
  for (int id : ids) roles.push_back(MakeRole(id, Role::Balloon, n++));
}

// Machinery all shares index 0, so RoleId can reach only the first piece listed for a course; code
// that wants the others must walk plan.roles.
void AddMachinery(std::vector<RoleObject>& roles, std::initializer_list<int> ids, int polygons = 1, int kind = 0) {
  for (int id : ids) roles.push_back(MakeRole(id, Role::Machinery, 0, polygons, kind));
}

// Here the index is the switch, shared by all its surfaces, and each surface gets 6 polygons.
void AddSwitchSurfaces(std::vector<RoleObject>& roles, int sw, int kind, std::initializer_list<int> ids) {
  for (int id : ids) roles.push_back(MakeRole(id, Role::SwitchSurface, sw, 6, kind));
}

// The objects the scenery code reads at fixed numbers: the pad (72 polygons:
// its glow is polygon 71), item boxes, tokens, emeralds, balloons, the
// surfaces that change when a switch fires, and machinery with the polygon
// counts its code touches.
std::vector<RoleObject> Roles(int course) {
  std::vector<RoleObject> r;
  // Tokens and item boxes count from 1, unlike balloons. On the island token 3 is object 502, the
  // third in its list.
  auto tokens = [&](std::initializer_list<int> ids) {
    int n = 1;
    for (int id : ids) r.push_back(MakeRole(id, Role::Token, n++));
  };
  auto boxes = [&](std::initializer_list<int> ids) {
    int n = 1;
    for (int id : ids) r.push_back(MakeRole(id, Role::ItemBox, n++));
  };
  switch (course) {
    case COURSE_ISLAND:
      r.push_back(MakeRole(503, Role::Pad, 0, 72));
      boxes({601, 500});
      tokens({606, 607, 502, 604, 605});
      r.push_back(MakeRole(498, Role::Emerald, 1));
      AddBalloons(r, {547, 543, 541, 542, 545, 549, 548, 544, 546});
      AddMachinery(r, {600, 499}, 1, TurningMachinery);
      AddMachinery(r, {426}, 56);
      AddSwitchSurfaces(r, 0, 20, {453, 603});
      AddSwitchSurfaces(r, 1, 50, {501, 602});
      break;
    case COURSE_CITY: {
      r.push_back(MakeRole(899, Role::Pad, 0, 72));
      boxes({992, 991, 707});
      tokens({1015, 1014, 1013, 1012, 898});
      r.push_back(MakeRole(896, Role::Emerald, 1));
      r.push_back(MakeRole(897, Role::Emerald, 2));
      AddBalloons(r, {981, 982, 983, 984, 985, 986, 987, 988, 989});
      AddMachinery(r, {1005, 892});
      AddMachinery(r, {696}, SlotMachinePolygons, SlotMachinery);
      AddSwitchSurfaces(r, 0, 50, {894, 1008});
      AddSwitchSurfaces(r, 1, 20, {893, 1007});
      AddSwitchSurfaces(r, 2, 20, {895, 1009, 1010, 1011});
      break;
    }
    case COURSE_FACTORY: {
      r.push_back(MakeRole(780, Role::Pad, 0, 72));
      boxes({778, 979, 980});
      tokens({779, 981, 982, 983, 984});
      r.push_back(MakeRole(781, Role::Emerald, 1));
      r.push_back(MakeRole(777, Role::Emerald, 2));
      AddBalloons(r, {838, 839, 840, 841, 842, 843, 844, 845, 846});
      // An unbroken run of 46 single-polygon objects, both ends included.
      for (int id = 880; id <= 925; ++id) r.push_back(MakeRole(id, Role::Machinery, 0, 1));
      AddMachinery(r, {783}, 105);
      AddMachinery(r, {788}, 29);
      AddMachinery(r, {789}, 37);
      AddSwitchSurfaces(r, 0, 50, {774, 978});
      AddSwitchSurfaces(r, 1, 50, {775, 977});
      AddSwitchSurfaces(r, 2, 20, {773});
      break;
    }
    case COURSE_RUIN:
      r.push_back(MakeRole(784, Role::Pad, 0, 72));
      boxes({780, 981, 982});
      tokens({783, 987, 988, 989, 990});
      r.push_back(MakeRole(807, Role::Emerald, 1));
      r.push_back(MakeRole(808, Role::Emerald, 2));
      AddBalloons(r, {972, 973, 974, 975, 976, 977, 978, 979, 980});
      AddMachinery(r, {786, 991, 993, 994, 789, 995, 996, 997}, 6);
      AddMachinery(r, {797, 1006}, 6);
      AddSwitchSurfaces(r, 0, 50, {781, 983, 984, 985});
      AddSwitchSurfaces(r, 1, 20, {782, 986});
      break;
    case COURSE_EMERALD:
      // This course has no item boxes, tokens, emeralds or machinery, so RoleId answers -1 for
      // those roles.
      r.push_back(MakeRole(830, Role::Pad, 0, 72));
      AddBalloons(r, {879, 880, 881, 882, 883, 884, 885, 886, 888});
      AddSwitchSurfaces(r, 0, 50, {828, 829, 890, 891});
      AddSwitchSurfaces(r, 1, 50, {827, 889});
      break;
  }
  return r;
}

}  // namespace

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Length(Vec3 a) { return std::sqrt(Dot(a, a)); }
Vec3 Normalised(Vec3 a) {
  const double l = Length(a);
  // A vector without length has no direction; straight up is returned instead of dividing by zero.
  return l > 0 ? a * (1 / l) : Vec3{0, 1, 0};
}

s32 HeadingOf(double dx, double dz) {
  // With dx first, the angle is 0 along +z and 1024 along +x.
  const double a = std::atan2(dx, dz) * 4096 / (2 * Pi);
  // The mask brings negative angles into 0-4095: a direction along -x gives -1024, which becomes
  // 3072.
  return static_cast<s32>(std::lround(a)) & 4095;
}

s32 TrackPose::Heading() const { return HeadingOf(tx, tz); }

double CoursePlan::HeightAt(double s) const {
  double u = std::fmod(s / length, 1.0);
  // fmod keeps the sign of s, so a point behind the start line is moved to the end of the lap.
  if (u < 0) u += 1;
  // One rise and one fall between 36 and 64 percent of the lap; flat
  // elsewhere (the start, the grid and the pad lie on flat floor).
  constexpr double Begin = 0.36, End = 0.64;
  if (u <= Begin || u >= End) return baseHeight;
  const double t = (u - Begin) / (End - Begin);
  // A raised cosine, level at both ends, so the hill joins the flat floor without a kink. On the
  // island (base 8, hill 520) u = 0.43 gives t = 0.25 and height 268, and the crest at u = 0.5 is
  // 528.
  return baseHeight + hillHeight * (1 - std::cos(2 * Pi * t)) / 2;
}

TrackPose CoursePlan::At(double s) const {
  double w = std::fmod(s, length);
  if (w < 0) w += length;
  const double step = length / SampleCount;
  // The limit catches rounding that would put w at the very end of the lap, one past the last
  // sample.
  const int i = std::min(static_cast<int>(w / step), SampleCount - 1);
  const double f = (w - i * step) / step;
  const TrackPose& a = samples[i];
  const TrackPose& b = samples[(i + 1) % SampleCount];
  TrackPose p;
  p.x = a.x + (b.x - a.x) * f;
  p.z = a.z + (b.z - a.z) * f;
  const double tx = a.tx + (b.tx - a.tx) * f, tz = a.tz + (b.tz - a.tz) * f;
  // A blend of two unit vectors is shorter than 1 where the track bends, so the direction is
  // scaled back to unit length.
  const double l = std::sqrt(tx * tx + tz * tz);
  p.tx = tx / l;
  p.tz = tz / l;
  p.s = w;
  // Taken from the profile itself, not blended from the heights of the samples.
  p.h = HeightAt(w);
  return p;
}

bool CoursePlan::Encloses(double x, double z) const {
  bool inside = false;
  for (int i = 0; i < SampleCount; ++i) {
    const TrackPose& a = samples[i];
    const TrackPose& b = samples[(i + 1) % SampleCount];
    // Counts the edges crossed by a ray toward +x; an odd count means inside. Testing one end with
    // > and the other with its opposite counts a shared corner once and skips level edges, so b.z
    // - a.z is never zero here.
    if ((a.z > z) != (b.z > z) && x < a.x + (z - a.z) * (b.x - a.x) / (b.z - a.z)) inside = !inside;
  }
  return inside;
}

// Measures to the nearest sample, not to the segments between them, so the result can be slightly
// too large but never too small. Every call walks all samples.
double CoursePlan::DistanceFromLine(double x, double z) const {
  double nearest2 = 1e18;
  for (const TrackPose& a : samples) nearest2 = std::min(nearest2, (a.x - x) * (a.x - x) + (a.z - z) * (a.z - z));
  return std::sqrt(nearest2);
}

int RoleId(const CoursePlan& plan, Role role, int index) {
  for (const RoleObject& r : plan.roles) {
    // The first match wins, so for a switch with several surfaces this is the first one listed.
    if (r.role == role && r.index == index) return r.id;
  }
  return -1;
}

CoursePlan MakeCoursePlan(int course) {
  const CourseDesign& design = Designs[std::clamp(course, 1, 5) - 1];
  CoursePlan plan;
  plan.course = course;
  plan.name = design.name;
  plan.title = design.title;
  plan.width = design.width;
  plan.level = design.level;
  plan.startHeading = design.heading;
  plan.baseHeight = design.baseHeight;
  plan.hillHeight = design.hillHeight;
  plan.objectCount = design.objectCount;
  plan.switchCount = design.switchCount;
  plan.theme = design.theme;
  plan.roles = Roles(course);
  static constexpr int SceneryPages[CourseCount] = {5, 4, 7, 9, 6};
  plan.sceneryPage = SceneryPages[plan.course - 1];
  // The city's page 0 is the picture of its page 8, which its animated
  // textures use: its floor is on page 7. The factory's page 2 holds
  // animation frames: its decor is on page 5 (the island's decor picture).
  if (plan.course == COURSE_CITY) plan.floorPage = 7;
  if (plan.course == COURSE_FACTORY) plan.decorPage = 5;

  // The outline, finely: turned so that its direction at theta 0 (the start
  // line) is the course's start heading, then scaled and moved to fit.
  constexpr int Fine = 8192;
  // The extra last point repeats the first and closes the loop.
  std::vector<double> fx(Fine + 1), fz(Fine + 1);
  for (int i = 0; i <= Fine; ++i) OutlinePoint(design.shape, 2 * Pi * i / Fine, fx[i], fz[i]);
  // The direction at point 0 is taken across it. Point Fine lies on the same spot, so the
  // neighbour before is Fine - 1.
  const double dx0 = fx[1] - fx[Fine - 1], dz0 = fz[1] - fz[Fine - 1];
  const double headingAngle = design.heading * 2 * Pi / 4096;
  // Turns a heading from +z into an angle from +x: heading 0 becomes Pi / 2, and 3072 becomes Pi.
  const double want = std::atan2(std::cos(headingAngle), std::sin(headingAngle));  // (x, z) math angle
  const double turn = want - std::atan2(dz0, dx0);
  const double c = std::cos(turn), s = std::sin(turn);
  double minX = 1e18, maxX = -1e18, minZ = 1e18, maxZ = -1e18;
  for (int i = 0; i <= Fine; ++i) {
    const double x = fx[i] * c - fz[i] * s, z = fx[i] * s + fz[i] * c;
    fx[i] = x;
    fz[i] = z;
    // The extents are measured after the turn, since turning changes them.
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minZ = std::min(minZ, z);
    maxZ = std::max(maxZ, z);
  }
  const double half = std::max(maxX - minX, maxZ - minZ) / 2;
  // The loop is only ever shrunk. The emerald course reaches at most 7200 * 1.11 = 7992 from its
  // origin, within 12000, and keeps its size.
  const double scale = std::min(1.0, design.halfSize / half);
  const double midX = (minX + maxX) / 2, midZ = (minZ + maxZ) / 2;
  std::vector<double> cum(Fine + 1, 0);
  for (int i = 0; i <= Fine; ++i) {
    fx[i] = design.centreX + (fx[i] - midX) * scale;
    fz[i] = design.centreZ + (fz[i] - midZ) * scale;
    // Point i - 1 has already been scaled and moved, so the running length is in world units.
    if (i > 0) cum[i] = cum[i - 1] + std::hypot(fx[i] - fx[i - 1], fz[i] - fz[i - 1]);
  }
  plan.length = cum[Fine];

  // Equal steps along the loop.
  plan.samples.resize(SampleCount);
  // Kept from one sample to the next: the targets only grow, so one sweep of the fine points
  // serves them all.
  int j = 0;
  for (int i = 0; i < SampleCount; ++i) {
    const double target = plan.length * i / SampleCount;
    while (j < Fine - 1 && cum[j + 1] < target) ++j;
    const double f = (target - cum[j]) / (cum[j + 1] - cum[j]);
    TrackPose& p = plan.samples[i];
    p.x = fx[j] + (fx[j + 1] - fx[j]) * f;
    p.z = fz[j] + (fz[j + 1] - fz[j]) * f;
    // The direction spans one fine point beyond each end of the segment. At the seam the repeated
    // point is stepped over: j = 0 looks back to Fine - 1, and j = Fine - 1 looks ahead to 1.
    const int a = j == 0 ? Fine - 1 : j - 1, b = j + 2 > Fine ? 1 : j + 2;
    const double tx = fx[b] - fx[a], tz = fz[b] - fz[a];
    const double l = std::hypot(tx, tz);
    p.tx = tx / l;
    p.tz = tz / l;
    p.s = target;
    p.h = 0;
  }
  for (TrackPose& p : plan.samples) p.h = plan.HeightAt(p.s);

  // The playfield rectangle of the course set-up (world units).
  if (const CoursePlayfield* field = CoursePlayfieldOf(course)) {
    const double scale = field->scale;
    plan.hasPlayfield = true;
    // The bounds come as x, z, x, z. TileMap puts row 0 at the fieldZ0 edge and row 127 at
    // fieldZ1, so swapping them would flip the map.
    plan.fieldX0 = field->bounds[0] * scale;
    plan.fieldZ0 = field->bounds[1] * scale;
    plan.fieldX1 = field->bounds[2] * scale;
    plan.fieldZ1 = field->bounds[3] * scale;
  }
  return plan;
}

}  // namespace tarvex::mkdata
