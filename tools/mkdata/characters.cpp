#include "characters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assets/model_constants.h"
#include "course_plan.h"
#include "sample_tree.h"
#include "race/racers/animation_lists.h"
#include "race/racers/face_patch_lists.h"
#include "tree_writer.h"

namespace tarvex::mkdata {

// Every frame the race's animation lists name is a pose of every model.
static_assert(PoseCount >= HighestAnimFrame(), "the animation lists name more poses than the models hold");

namespace {

constexpr double Pi = 3.14159265358979323846;

// --- the figures ------------------------------------------------------------
//
// Model space (the model files' frame): 16 units a world unit, y up, the
// figure facing -x, z to its side. The drawers place a limb vertex v at
// pivot + rotation(v), with the pivot lifted by 16 x limbLift, so that the
// ground is at y = -16 x limbLift in the pose records.

enum LimbRole { Torso, Head, Accessory, UpperArmL, ForeArmL, UpperArmR, ForeArmR, ThighL, ShinL,
                ThighR, ShinR, Pelvis };

struct Style {
  const char* name;
  Rgb body, second;
  double scale;
  int accessory;  // 0 spikes, 1 tails, 2 crest, 3 skirt, 4 pack, 5 jet pack
};

const Style Styles[10] = {
    {"BRISKO", {40, 90, 220}, {240, 226, 200}, 1.0, 0},
    {"FENWY", {240, 150, 40}, {250, 244, 226}, 0.8, 1},
    {"GRUBBIN", {210, 50, 50}, {240, 220, 170}, 0.95, 2},
    {"LORRA", {238, 118, 178}, {250, 236, 236}, 1.05, 3},
    {"DRUMVALD", {110, 60, 160}, {206, 200, 120}, 1.45, 4},
    {"MBRISKO", {90, 110, 160}, {200, 210, 220}, 1.0, 5},
    {"DFENWY", {140, 80, 30}, {120, 120, 130}, 0.9, 1},
    {"MGRUBB", {150, 70, 70}, {200, 200, 210}, 0.95, 5},
    {"MDRUMV", {100, 80, 140}, {190, 190, 200}, 1.3, 5},
    {"SBRISKO", {230, 190, 50}, {255, 240, 190}, 1.1, 0},
};

// The 64 x 64 cell of each character on the character pages (4 x 4 cells),
// clear of the flame cells (u 128-159, v 64-127, cell 6) and of character
// 1's tube cells at (0, 128) and (192, 128) (cells 8 and 11).
const int CharacterCell[10] = {0, 1, 2, 3, 4, 5, 7, 9, 10, 13};
int CellU(int model) { return (CharacterCell[model] % 4) * 64; }
int CellV(int model) { return (CharacterCell[model] / 4) * 64; }

// Lengths at scale 1 (model units).
constexpr double ThighLen = 190, ShinLen = 170, TorsoLen = 320, HeadLen = 230;
constexpr double UpperArmLen = 160, ForeArmLen = 150, HipWidth = 70, ShoulderWidth = 125, PelvisLen = 90;

// A joint ring: six vertices around a limb's axis at a joint, placed at
// fixed model vertex numbers (model 1 joins its limbs with tubes between
// such rings).
struct JointRing {
  double along;     // position on the limb's axis from its pivot
  double radius;
  int slots[6];     // model vertex numbers of ring points 0-5
  Vec3 centre{};    // set when the ring is off the axis
  bool offAxis = false;
};

struct LimbShape {
  LimbRole role;
  int sides = 6, rings = 2;
  std::vector<double> radii;  // per ring
  Vec3 axis{0, -1, 0};        // from the pivot, at rest
  double length = 100;
  Vec3 offset{};              // where the lathe starts, from the pivot
  int copies = 1;             // model 1's two tails
  double copySpread = 0;      // their sideways distance
  int row = 2;                // texture row of the character's cell
  std::vector<JointRing> joints;
  int totalVertices = 0;      // with joint rings and padding (0: as built)
  // A jet pack: a box of `packPolygons` quads, then `flames` flame quads.
  int packPolygons = 0, flames = 0;
};

struct Figure {
  std::vector<LimbShape> limbs;
};

LimbShape Lathe(LimbRole role, int sides, int rings, std::vector<double> radii, Vec3 axis, double length,
               int row) {
  LimbShape s;
  s.role = role;
  s.sides = sides;
  s.rings = rings;
  s.radii = std::move(radii);
  s.axis = axis;
  s.length = length;
  s.row = row;
  return s;
}

std::vector<double> Scaled(std::vector<double> v, double f) {
  for (double& x : v) x *= f;
  return v;
}

Figure MakeFigure(int model) {
  const Style& st = Styles[model];
  const double k = st.scale, bulk = model == 4 || model == 8 ? 1.2 : 1.0;
  Figure f;
  const Vec3 down{0, -1, 0}, up{0, 1, 0};
  LimbShape torso = Lathe(Torso, 8, 4, Scaled({95, 120, 115, 80}, k * bulk), up, TorsoLen * k, 1);
  LimbShape head = Lathe(Head, 8, 5, Scaled({40, 105, 120, 105, 45}, k), up, HeadLen * k, 0);
  auto arm = [&](LimbRole r, bool upper) {
    return Lathe(r, 6, 2, Scaled(upper ? std::vector<double>{38, 32} : std::vector<double>{32, 42}, k * bulk),
                 down, (upper ? UpperArmLen : ForeArmLen) * k, 2);
  };
  auto leg = [&](LimbRole r, bool upper) {
    return Lathe(r, 6, 2, Scaled(upper ? std::vector<double>{50, 40} : std::vector<double>{40, 54}, k * bulk),
                 down, (upper ? ThighLen : ShinLen) * k, 2);
  };
  LimbShape acc;
  switch (st.accessory) {
    case 0:  // spikes down the back
      acc = Lathe(Accessory, 4, 3, Scaled({70, 40, 0}, k), Normalised({1, 0.5, 0}), 200 * k, 3);
      acc.offset = Vec3{60, 220, 0} * k;
      break;
    case 1:  // tails
      acc = Lathe(Accessory, 4, 3, Scaled({30, 45, 10}, k), Normalised({1, 0.3, 0}), 260 * k, 3);
      acc.offset = Vec3{70, 20, 0} * k;
      break;
    case 2:  // crest
      acc = Lathe(Accessory, 4, 3, Scaled({40, 60, 0}, k), Normalised({0.4, 1, 0}), 120 * k, 3);
      acc.offset = Vec3{20, TorsoLen + 150, 0} * k;
      break;
    case 3:  // skirt
      acc = Lathe(Accessory, 4, 3, Scaled({110, 140, 170}, k), down, 120 * k, 3);
      acc.offset = Vec3{0, 10, 0} * k;
      break;
    case 4:  // pack
      acc = Lathe(Accessory, 4, 3, Scaled({110, 120, 100}, k), up, 220 * k, 3);
      acc.offset = Vec3{100, 60, 0} * k;
      break;
    default:  // jet pack with its exhaust flames
      acc.role = Accessory;
      acc.offset = Vec3{110, 200, 0} * k;
      acc.length = 160 * k;
      acc.radii = {60 * k};
      break;
  }
  const LimbShape uaL = arm(UpperArmL, true), faL = arm(ForeArmL, false), uaR = arm(UpperArmR, true),
                 faR = arm(ForeArmR, false), thL = leg(ThighL, true), shL = leg(ShinL, false),
                 thR = leg(ThighR, true), shR = leg(ShinR, false);
  // The flame drawers scroll the texture of fixed polygons of models 5, 7
  // and 8 (4 from polygon 48, 4 from 28, 8 from 56): their limbs are ordered
  // so that the jet pack's flame quads are those polygons.
  if (model == 5) {
    acc.packPolygons = 10;
    acc.flames = 4;
    f.limbs = {head, acc, torso, uaL, faL, uaR, faR, thL, shL, thR, shR};  // 38 + 10
    return f;
  }
  if (model == 7) {
    acc.packPolygons = 8;
    acc.flames = 4;
    f.limbs = {uaL, faL, acc, torso, head, uaR, faR, thL, shL, thR, shR};  // 10 + 10 + 8
    return f;
  }
  if (model == 8) {
    acc.packPolygons = 8;
    acc.flames = 8;
    f.limbs = {head, uaL, acc, torso, faL, uaR, faR, thL, shL, thR, shR};  // 38 + 10 + 8
    return f;
  }
  if (model != 1) {
    f.limbs = {torso, head, acc, uaL, faL, uaR, faR, thL, shL, thR, shR};
    return f;
  }
  // Model 1: the drawers join its left arm and left leg to the body with
  // tubes between rings of vertices at fixed numbers (shoulder, elbow, hip,
  // knee); its limbs are laid out so that those rings fall at those numbers.
  LimbShape tails = Lathe(Accessory, 3, 17, {}, Normalised({1, 0.35, 0}), 300 * k, 3);
  for (int i = 0; i < 17; ++i) tails.radii.push_back((34 - i * 1.6) * k);
  tails.offset = Vec3{70, 20, 0} * k;
  tails.copies = 2;
  tails.copySpread = 40 * k;
  LimbShape pelvis = Lathe(Pelvis, 8, 4, Scaled({70, 95, 100, 90}, k), up, PelvisLen * k, 1);
  pelvis.offset = Vec3{0, -PelvisLen * k, 0};
  const double ua = 38 * k, fa = 32 * k, th = 50 * k, sh = 40 * k;
  JointRing shoulder{0, ua + 6, {175, 176, 178, 179, 177, 174}};
  shoulder.offAxis = true;
  shoulder.centre = Vec3{0, (TorsoLen - 20) * k, ShoulderWidth * k};
  JointRing hip{0, th + 6, {303, 304, 306, 308, 307, 305}};
  hip.offAxis = true;
  hip.centre = Vec3{0, 0, HipWidth * k};
  torso.joints = {shoulder};
  torso.totalVertices = 38;
  LimbShape upperArm = arm(UpperArmL, true);
  upperArm.joints = {JointRing{0, ua + 4, {187, 181, 180, 193, 195, 188}},
                     JointRing{UpperArmLen * k, ua, {184, 185, 197, 192, 191, 194}}};
  upperArm.totalVertices = 24;
  LimbShape foreArm = arm(ForeArmL, false);
  foreArm.joints = {JointRing{0, fa + 4, {208, 207, 210, 209, 206, 205}}};
  foreArm.totalVertices = 18;
  pelvis.joints = {hip};
  pelvis.totalVertices = 39;
  LimbShape thigh = leg(ThighL, true);
  thigh.joints = {JointRing{0, th + 4, {319, 318, 325, 322, 312, 311}},
                  JointRing{ThighLen * k, th - 4, {320, 321, 326, 314, 315, 323}}};
  thigh.totalVertices = 24;
  LimbShape shin = leg(ShinL, false);
  shin.joints = {JointRing{0, sh + 4, {334, 338, 339, 337, 336, 335}}};
  shin.totalVertices = 18;
  f.limbs = {head,     tails,           torso, upperArm,          foreArm,           arm(UpperArmR, true),
             arm(ForeArmR, false), leg(ThighR, true), leg(ShinR, false), pelvis, thigh, shin};
  return f;
}

// --- limb meshes ------------------------------------------------------------------

// The drawers' facing rule holds in the world frame; model space maps to it
// with a reflection, (x, y, z) -> (-z, y, -x).
Vec3 ToWorldFrame(Vec3 p) { return {-p.z, p.y, -p.x}; }

struct LimbMesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<GeoTriangle> triangles;
  std::vector<GeoQuad> quads;
};

struct Corner {
  int vertex;
  u8 u, v;
};

void AddPolygon(LimbMesh& m, std::vector<Corner> c, Vec3 outward) {
  Vec3 w[3];
  for (int i = 0; i < 3; ++i) w[i] = ToWorldFrame(m.positions[c[i].vertex]);
  // A degenerate first corner pair (a cone's tip) gives no turn; test the
  // other three corners then.
  Vec3 turn = Cross(w[1] - w[0], w[2] - w[1]);
  if (Length(turn) < 1e-9 && c.size() == 4) {
    const Vec3 w3 = ToWorldFrame(m.positions[c[3].vertex]);
    turn = Cross(w[2] - w[1], w3 - w[2]);
  }
  if (Dot(turn, ToWorldFrame(outward)) < 0) std::reverse(c.begin(), c.end());
  if (c.size() == 3) {
    // Triangle (a, b, c) gives corners (c, b, a, a).
    GeoTriangle t{};
    t.a = static_cast<u16>(c[2].vertex);
    t.b = static_cast<u16>(c[1].vertex);
    t.c = static_cast<u16>(c[0].vertex);
    const u8 uv[6] = {c[2].u, c[2].v, c[1].u, c[1].v, c[0].u, c[0].v};
    std::copy(uv, uv + 6, t.uv);
    m.triangles.push_back(t);
  } else {
    // Quad (a, b, c, d) gives corners (d, c, b, a).
    GeoQuad q{};
    q.a = static_cast<u16>(c[3].vertex);
    q.b = static_cast<u16>(c[2].vertex);
    q.c = static_cast<u16>(c[1].vertex);
    q.d = static_cast<u16>(c[0].vertex);
    const u8 uv[8] = {c[3].u, c[3].v, c[2].u, c[2].v, c[1].u, c[1].v, c[0].u, c[0].v};
    std::copy(uv, uv + 8, q.uv);
    q.flags = 0;
    m.quads.push_back(q);
  }
}

void Basis(Vec3 axis, Vec3& e1, Vec3& e2) {
  // e1 toward +x (the figure's back) where the axis allows, e2 completes it;
  // at rest a vertical limb's ring angle pi faces the front (-x).
  e1 = Vec3{1, 0, 0} - axis * Dot(Vec3{1, 0, 0}, axis);
  if (Length(e1) < 1e-6) e1 = Vec3{0, 0, 1} - axis * Dot(Vec3{0, 0, 1}, axis);
  e1 = Normalised(e1);
  e2 = Normalised(Cross(e1, axis)) * -1;
  if (std::abs(axis.y) > 0.9) e2 = Vec3{0, 0, 1};
}

// The lathe of a limb: rings of `sides` vertices along its axis, quads
// between the rings and caps at both ends; then its joint rings (at their
// fixed model vertex numbers) and padding to its vertex count.
// Texture bytes of the flame cells: the flame drawers keep u within its
// 8-texel cell and move it to the cells at u 128-159, and move v by the
// flame's length from its start at 96.
constexpr int FlameU = 128, FlameV = 96;

LimbMesh BuildJet(const LimbShape& s, int cellU, int cellV) {
  LimbMesh m;
  const double w = s.radii[0], h = s.length;
  const Vec3 c = s.offset;
  // The pack: a box split into enough quads.
  auto vertex = [&](Vec3 p, Vec3 n) {
    m.positions.push_back(p);
    m.normals.push_back(n);
    return static_cast<int>(m.positions.size()) - 1;
  };
  const u8 pu = static_cast<u8>(cellU + 4), pv = static_cast<u8>(cellV + 52);
  const Vec3 faces[6][3] = {{{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
                            {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
                            {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}};
  const Vec3 half{w * 0.6, h / 2, w};
  for (int q = 0; q < s.packPolygons; ++q) {
    // Faces in turn; faces past the sixth split the back face in strips.
    const int f = q < 6 ? q : 0;
    const int strips = s.packPolygons - 5, strip = q < 6 ? (q == 0 ? 0 : -1) : q - 5;
    const Vec3 n = faces[f][0], a = faces[f][1], b = faces[f][2];
    const double ea = std::abs(Dot(a, half)), eb = std::abs(Dot(b, half)), en = std::abs(Dot(n, half));
    double b0 = -eb, b1 = eb;
    if (strip >= 0) {
      b0 = -eb + 2 * eb * strip / strips;
      b1 = -eb + 2 * eb * (strip + 1) / strips;
    }
    const Vec3 centre = c + n * en;
    const int i0 = vertex(centre + a * -ea + b * b0, n), i1 = vertex(centre + a * ea + b * b0, n);
    const int i2 = vertex(centre + a * ea + b * b1, n), i3 = vertex(centre + a * -ea + b * b1, n);
    AddPolygon(m, {{i0, pu, pv}, {i1, static_cast<u8>(pu + 20), pv}, {i2, static_cast<u8>(pu + 20), static_cast<u8>(pv + 8)},
                   {i3, pu, static_cast<u8>(pv + 8)}},
               n);
  }
  // The flames: crossed quads hanging below the pack, drawn from both sides
  // with the colour key (file flags: 2 both sides, 4 colour key).
  for (int q = 0; q < s.flames; ++q) {
    const double a = Pi * (q % 2) / 2, z = (q / 2 - (s.flames / 2 - 1) / 2.0) * w * 0.8;
    const Vec3 across{std::cos(a) * w * 0.35, 0, std::sin(a) * w * 0.35};
    const Vec3 top = c + Vec3{0, -h / 2, z}, bottom = top + Vec3{w * 0.4, -h * 1.1, 0};
    const int i0 = vertex(top - across, {0, -1, 0}), i1 = vertex(top + across, {0, -1, 0});
    const int i2 = vertex(bottom + across, {0, -1, 0}), i3 = vertex(bottom - across, {0, -1, 0});
    GeoQuad quad{};
    quad.a = static_cast<u16>(i3);
    quad.b = static_cast<u16>(i2);
    quad.c = static_cast<u16>(i1);
    quad.d = static_cast<u16>(i0);
    const u8 uv[8] = {FlameU, FlameV + 31, FlameU + 7, FlameV + 31, FlameU + 7, FlameV, FlameU, FlameV};
    std::copy(uv, uv + 8, quad.uv);
    quad.flags = 6;
    m.quads.push_back(quad);
  }
  return m;
}

LimbMesh BuildLimb(const LimbShape& s, int cellU, int cellV, int firstVertex) {
  if (s.flames > 0) return BuildJet(s, cellU, cellV);
  LimbMesh lathe;
  const int rowTop = cellV + s.row * 16;
  for (int copy = 0; copy < s.copies; ++copy) {
    const int base = static_cast<int>(lathe.positions.size());
    Vec3 e1, e2;
    Basis(s.axis, e1, e2);
    const Vec3 start = s.offset + Vec3{0, 0, (copy - (s.copies - 1) / 2.0) * s.copySpread};
    for (int j = 0; j < s.rings; ++j) {
      const double t = s.rings > 1 ? static_cast<double>(j) / (s.rings - 1) : 0;
      const Vec3 c = start + s.axis * (s.length * t);
      for (int i = 0; i < s.sides; ++i) {
        const double a = 2 * Pi * i / s.sides;
        const Vec3 radial = e1 * std::cos(a) + e2 * std::sin(a);
        lathe.positions.push_back(c + radial * s.radii[j]);
        Vec3 n = radial;
        if (j == 0) n = n + s.axis * -0.6;
        if (j == s.rings - 1) n = n + s.axis * 0.6;
        lathe.normals.push_back(Normalised(n));
      }
    }
    auto id = [&](int j, int i) { return base + j * s.sides + (i % s.sides); };
    auto u = [&](int i) { return static_cast<u8>(cellU + std::min(63, i * 64 / s.sides)); };
    auto v = [&](int j) { return static_cast<u8>(rowTop + (s.rings > 1 ? j * 15 / (s.rings - 1) : 0)); };
    for (int j = 0; j + 1 < s.rings; ++j) {
      for (int i = 0; i < s.sides; ++i) {
        const double a = 2 * Pi * (i + 0.5) / s.sides;
        const Vec3 out = e1 * std::cos(a) + e2 * std::sin(a);
        AddPolygon(lathe, {{id(j, i), u(i), v(j)}, {id(j, i + 1), u(i + 1), v(j)},
                           {id(j + 1, i + 1), u(i + 1), v(j + 1)}, {id(j + 1, i), u(i), v(j + 1)}},
                   out);
      }
    }
    // Caps: a fan of quads (a triangle for three sides), skipping an end
    // that closes to a point.
    const u8 cu = static_cast<u8>(cellU + 24), cv = static_cast<u8>(rowTop + 4);
    for (int end = 0; end < 2; ++end) {
      const int j = end == 0 ? 0 : s.rings - 1;
      if (s.radii[j] < 1) continue;
      const Vec3 out = s.axis * (end == 0 ? -1.0 : 1.0);
      if (s.sides == 3) {
        AddPolygon(lathe, {{id(j, 0), cu, cv}, {id(j, 1), static_cast<u8>(cu + 15), cv},
                           {id(j, 2), cu, static_cast<u8>(cv + 7)}},
                   out);
        continue;
      }
      for (int i = 1; i + 2 <= s.sides - 1; i += 2) {
        AddPolygon(lathe, {{id(j, 0), cu, cv}, {id(j, i), static_cast<u8>(cu + 15), cv},
                           {id(j, i + 1), static_cast<u8>(cu + 15), static_cast<u8>(cv + 7)},
                           {id(j, i + 2), cu, static_cast<u8>(cv + 7)}},
                   out);
      }
    }
  }
  if (s.joints.empty() && s.totalVertices == 0) return lathe;

  // Lay the lathe's vertices into the slots left free by the joint rings.
  const int total = std::max<int>(s.totalVertices, static_cast<int>(lathe.positions.size()));
  std::vector<int> slotOf(lathe.positions.size(), -1);
  std::vector<bool> taken(total, false);
  LimbMesh out;
  out.positions.assign(total, s.offset);
  out.normals.assign(total, Vec3{0, 1, 0});
  for (const JointRing& ring : s.joints) {
    Vec3 e1, e2;
    Basis(s.axis, e1, e2);
    const Vec3 centre = ring.offAxis ? ring.centre : s.offset + s.axis * ring.along;
    for (int k = 0; k < 6; ++k) {
      const int slot = ring.slots[k] - firstVertex;
      if (slot < 0 || slot >= total) {
        std::fprintf(stderr, "mkdata: joint ring vertex %d outside its limb\n", ring.slots[k]);
        continue;
      }
      const double a = 2 * Pi * k / 6;
      const Vec3 radial = e1 * std::cos(a) + e2 * std::sin(a);
      out.positions[slot] = centre + radial * ring.radius;
      out.normals[slot] = radial;
      taken[slot] = true;
    }
  }
  int next = 0;
  for (std::size_t i = 0; i < lathe.positions.size(); ++i) {
    while (next < total && taken[next]) ++next;
    slotOf[i] = next;
    out.positions[next] = lathe.positions[i];
    out.normals[next] = lathe.normals[i];
    taken[next] = true;
  }
  for (GeoTriangle t : lathe.triangles) {
    t.a = static_cast<u16>(slotOf[t.a]);
    t.b = static_cast<u16>(slotOf[t.b]);
    t.c = static_cast<u16>(slotOf[t.c]);
    out.triangles.push_back(t);
  }
  for (GeoQuad q : lathe.quads) {
    q.a = static_cast<u16>(slotOf[q.a]);
    q.b = static_cast<u16>(slotOf[q.b]);
    q.c = static_cast<u16>(slotOf[q.c]);
    q.d = static_cast<u16>(slotOf[q.d]);
    out.quads.push_back(q);
  }
  return out;
}

// --- poses ---------------------------------------------------------------------

// One limb in one pose: its pivot (model space, ground at y = 0) and its
// turns about the side axis (swing, 12-bit word 3) and the forward axis
// (lean, word 5).
struct LimbPose {
  Vec3 pivot;
  double swing = 0, lean = 0;
};

struct PoseParams {
  double torso = 0, head = 0;
  double upperArm[2] = {0, 0}, foreArm[2] = {-0.5, -0.5};  // 0 left, 1 right
  double thigh[2] = {0, 0}, shin[2] = {0.1, 0.1};
  double roll = 0;    // whole body about the side axis
  double lean = 0;    // whole body about the forward axis
  double lift = 0;    // above the ground (after grounding)
  bool grounded = true;
  double accessory = 0;
};

// (x, y) turned by a about z: the turn the pose word 3 gives.
Vec3 Swing(Vec3 p, double a) {
  return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a), p.z};
}
// (y, z) turned by a about x: the turn of word 5.
Vec3 Lean(Vec3 p, double a) {
  return {p.x, p.y * std::cos(a) - p.z * std::sin(a), p.y * std::sin(a) + p.z * std::cos(a)};
}

std::vector<LimbPose> Pose(const Figure& figure, double k, const PoseParams& q) {
  const double thighLen = ThighLen * k, shinLen = ShinLen * k;
  const Vec3 hip{0, thighLen + shinLen, 0};
  std::vector<LimbPose> out(figure.limbs.size());
  for (std::size_t i = 0; i < figure.limbs.size(); ++i) {
    const LimbRole role = figure.limbs[i].role;
    LimbPose& p = out[i];
    const Vec3 neck = hip + Swing({0, TorsoLen * k, 0}, q.torso);
    const int side = (role == UpperArmR || role == ForeArmR || role == ThighR || role == ShinR) ? 1 : 0;
    const double z = side == 0 ? 1 : -1;
    switch (role) {
      case Torso:
      case Pelvis:
        p.pivot = hip;
        p.swing = q.torso;
        break;
      case Accessory:
        p.pivot = hip;
        p.swing = q.torso + q.accessory;
        break;
      case Head:
        p.pivot = neck;
        p.swing = q.torso + q.head;
        break;
      case UpperArmL:
      case UpperArmR:
        p.pivot = hip + Swing({0, (TorsoLen - 20) * k, 0}, q.torso) + Vec3{0, 0, z * ShoulderWidth * k};
        p.swing = q.torso + q.upperArm[side];
        break;
      case ForeArmL:
      case ForeArmR: {
        const Vec3 shoulder =
            hip + Swing({0, (TorsoLen - 20) * k, 0}, q.torso) + Vec3{0, 0, z * ShoulderWidth * k};
        const double a = q.torso + q.upperArm[side];
        p.pivot = shoulder + Swing({0, -UpperArmLen * k, 0}, a);
        p.swing = a + q.foreArm[side];
        break;
      }
      case ThighL:
      case ThighR:
        p.pivot = hip + Vec3{0, 0, z * HipWidth * k};
        p.swing = q.thigh[side];
        break;
      case ShinL:
      case ShinR:
        p.pivot = hip + Vec3{0, 0, z * HipWidth * k} + Swing({0, -thighLen, 0}, q.thigh[side]);
        p.swing = q.thigh[side] + q.shin[side];
        break;
    }
  }
  // The whole body: a roll about the body's middle, a lean about the
  // ground point under it, then down onto the ground.
  const Vec3 middle = hip + Vec3{0, 120 * k, 0};
  for (LimbPose& p : out) {
    if (q.roll != 0) {
      p.pivot = middle + Swing(p.pivot - middle, q.roll);
      p.swing += q.roll;
    }
    if (q.lean != 0) {
      p.pivot = Lean(p.pivot, q.lean);
      p.lean = q.lean;
    }
  }
  double lowest = 1e18;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const LimbRole role = figure.limbs[i].role;
    if (role != ShinL && role != ShinR) continue;
    const Vec3 foot = out[i].pivot + Lean(Swing({0, -shinLen, 0}, out[i].swing), out[i].lean);
    lowest = std::min(lowest, foot.y - 40 * k);
  }
  const double drop = q.grounded ? lowest - q.lift : -q.lift;
  for (LimbPose& p : out) p.pivot.y -= drop;
  return out;
}

PoseParams PoseFor(int pose) {
  PoseParams q;
  auto run = [&](double phase, double amount, double torso) {
    const double s = std::sin(phase);
    q.torso = torso;
    q.thigh[0] = -0.65 * amount * s;
    q.thigh[1] = 0.65 * amount * s;
    q.shin[0] = 0.25 + 0.7 * amount * std::max(0.0, std::sin(phase + 1.2));
    q.shin[1] = 0.25 + 0.7 * amount * std::max(0.0, -std::sin(phase + 1.2));
    q.upperArm[0] = 0.55 * amount * s;
    q.upperArm[1] = -0.55 * amount * s;
    q.foreArm[0] = q.foreArm[1] = -1.3;
    q.accessory = 0.15 * std::sin(2 * phase);
  };
  if (pose < 12) {
    run(2 * Pi * pose / 12, 1.0, 0.25);
  } else if (pose < 18) {  // a forward roll, tucked
    const int i = pose - 12;
    q.torso = 0.6;
    q.thigh[0] = q.thigh[1] = -1.4;
    q.shin[0] = q.shin[1] = 2.2;
    q.upperArm[0] = q.upperArm[1] = -0.8;
    q.foreArm[0] = q.foreArm[1] = -1.5;
    q.roll = 2 * Pi * i / 6;
    q.grounded = false;
    q.lift = 120;
  } else if (pose < 28) {  // leaning right, then left
    const int i = pose < 23 ? pose - 18 : pose - 23;
    q.lean = (pose < 23 ? -1 : 1) * 0.1 * (i + 1);
    q.upperArm[0] = q.upperArm[1] = -0.3;
    q.thigh[0] = q.thigh[1] = -0.2;
    q.shin[0] = q.shin[1] = 0.4;
    q.torso = 0.2;
  } else if (pose < 85) {  // standing: breathing and a slow arm sway
    const double a = 2 * Pi * (pose - 28) / 57;
    q.torso = 0.03 * std::sin(a);
    q.head = 0.08 * std::sin(2 * a);
    q.upperArm[0] = 0.12 * std::sin(a);
    q.upperArm[1] = -0.12 * std::sin(a);
    q.foreArm[0] = q.foreArm[1] = -0.35;
    q.accessory = 0.1 * std::sin(3 * a);
  } else if (pose < 90) {  // charging: a crouch
    const double c = (pose - 84) / 5.0;
    q.torso = 0.7 * c;
    q.thigh[0] = q.thigh[1] = -0.9 * c;
    q.shin[0] = q.shin[1] = 1.6 * c;
    q.upperArm[0] = q.upperArm[1] = 0.6 * c;
  } else if (pose < 98) {
    run(2 * Pi * (pose - 90) / 8, 1.4, 0.45);
  } else if (pose < 100) {  // braking: leaning back, a leg forward
    q.torso = -0.3;
    q.thigh[0] = -0.6;
    q.thigh[1] = 0.2;
    q.shin[1] = 0.5;
    q.upperArm[0] = q.upperArm[1] = -0.9 + 0.2 * (pose - 98);
  } else if (pose < 102) {  // falling: arms up
    q.upperArm[0] = q.upperArm[1] = 2.6 + 0.2 * (pose - 100);
    q.thigh[0] = -0.3;
    q.thigh[1] = 0.3;
    q.grounded = false;
    q.lift = 60;
  } else if (pose < 104) {  // launched: stretched up
    q.upperArm[0] = q.upperArm[1] = Pi - 0.1;
    q.foreArm[0] = q.foreArm[1] = 0;
    q.grounded = false;
    q.lift = 80 + 40 * (pose - 102);
  } else if (pose < 116) {  // waiting for the start: bouncing
    const double a = 2 * Pi * (pose - 104) / 12;
    const double c = 0.35 * (1 - std::cos(a)) / 2;
    q.torso = 0.4 * c;
    q.thigh[0] = q.thigh[1] = -0.9 * c;
    q.shin[0] = q.shin[1] = 1.6 * c;
    q.upperArm[0] = 0.3 * std::sin(a);
    q.upperArm[1] = -0.3 * std::sin(a);
  } else if (pose < 118) {  // win
    q.upperArm[0] = Pi - 0.35 - 0.3 * (pose - 116);
    q.upperArm[1] = Pi - 0.35 + 0.3 * (pose - 116);
    q.foreArm[0] = q.foreArm[1] = 0.2;
  } else if (pose < 120) {  // lose
    q.torso = 0.35;
    q.head = 0.6;
    q.upperArm[0] = q.upperArm[1] = 0.1;
  } else if (pose < 122) {  // going backward, knocked back: leaning back, arms thrown forward
    const double c = pose - 120;
    q.torso = -0.3 - 0.15 * c;
    q.head = -0.2;
    q.upperArm[0] = q.upperArm[1] = -1.3 - 0.3 * c;
    q.foreArm[0] = q.foreArm[1] = -0.3;
    q.thigh[0] = -0.5;
    q.thigh[1] = 0.3 + 0.1 * c;
    q.shin[0] = 0.2;
    q.shin[1] = 0.6;
  } else if (pose < 126) {  // air move: stretched forward, arms swept back, legs trailing
    const double a = 2 * Pi * (pose - 122) / 4;
    q.torso = 1.1;
    q.head = -0.6;
    q.upperArm[0] = 1.5 + 0.2 * std::sin(a);
    q.upperArm[1] = 1.5 - 0.2 * std::sin(a);
    q.foreArm[0] = q.foreArm[1] = 0;
    q.thigh[0] = 0.9 + 0.1 * std::sin(a);
    q.thigh[1] = 0.9 - 0.1 * std::sin(a);
    q.shin[0] = q.shin[1] = 0.3;
    q.accessory = 0.3 * std::sin(a);
    q.grounded = false;
    q.lift = 100;
  } else if (pose < 130) {  // floating on water: sitting with the legs forward, paddling
    const double a = 2 * Pi * (pose - 126) / 4;
    q.torso = -0.15;
    q.thigh[0] = q.thigh[1] = -1.3;
    q.shin[0] = q.shin[1] = 0.9;
    q.upperArm[0] = 0.5 * std::sin(a);
    q.upperArm[1] = -0.5 * std::sin(a);
    q.foreArm[0] = q.foreArm[1] = -0.8;
  } else {  // attack: a lunge, one arm thrust forward
    const double c = (pose - 129) / 4.0;
    q.torso = 0.5 * c;
    q.upperArm[0] = -1.7 * c;
    q.upperArm[1] = 0.8 * c;
    q.foreArm[0] = -0.1;
    q.foreArm[1] = -1.2;
    q.thigh[0] = -0.8 * c;
    q.thigh[1] = 0.5 * c;
    q.shin[0] = 0.3;
    q.shin[1] = 0.7 * c;
  }
  return q;
}

s32 Angle(double radians) {
  return static_cast<s32>(std::lround(radians * 4096 / (2 * Pi))) & 4095;
}

// --- gouraud -----------------------------------------------------------------------

// Block d: the light from direction d (32 steps around the figure, from
// above); a vertex facing it is lit, one turned away is in shade; 96 leaves
// the texture's colour as it is.
GouraudFile BuildGouraud(const std::vector<Vec3>& normals) {
  GouraudFile g;
  g.colours.reserve(normals.size() * GouraudDirections);
  for (int d = 0; d < GouraudDirections; ++d) {
    const double a = 2 * Pi * d / GouraudDirections;
    const Vec3 light = Normalised({std::cos(a) * 0.7, 0.8, std::sin(a) * 0.7});
    for (const Vec3& n : normals) {
      const double lit = 0.5 + 0.7 * std::max(0.0, Dot(n, light));
      const u8 c = static_cast<u8>(std::clamp(96 * lit, 0.0, 255.0));
      g.colours.push_back(RGBPixel{c, c, static_cast<u8>(std::min(255, c + 4))});
    }
  }
  return g;
}

}  // namespace

CharacterData BuildCharacter(int model) {
  model = std::clamp(model, 0, CharacterModelFileCount - 1);
  CharacterData data;
  const Figure figure = MakeFigure(model);
  const int cellU = CellU(model), cellV = CellV(model);
  std::vector<Vec3> normals;
  int firstVertex = 0;
  std::vector<Vec3> limbNormals;
  for (const LimbShape& shape : figure.limbs) {
    const LimbMesh mesh = BuildLimb(shape, cellU, cellV, firstVertex);
    ModelFileLimb limb;
    for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
      const Vec3& p = mesh.positions[i];
      ModelFileVertex v{};
      v.x = static_cast<s16>(std::lround(p.x));
      v.y = static_cast<s16>(std::lround(p.y));
      v.z = static_cast<s16>(std::lround(p.z));
      v.r = v.g = v.b = 96;
      limb.vertices.push_back(v);
      normals.push_back(mesh.normals[i]);
    }
    limb.triangles = mesh.triangles;
    limb.quads = mesh.quads;
    firstVertex += static_cast<int>(mesh.positions.size());
    data.model.limbs.push_back(std::move(limb));
  }
  data.gouraud = BuildGouraud(normals);

  // The poses, split over the model's animation files.
  const double k = Styles[model].scale;
  const double ground = -16.0 * CharacterModelConstants[model].limbLift;
  std::vector<AnimFrameRecord> frames;
  for (int pose = 0; pose < PoseCount; ++pose) {
    for (const LimbPose& p : Pose(figure, k, PoseFor(pose))) {
      AnimFrameRecord r{};
      r.tx = static_cast<s32>(std::lround(p.pivot.x));
      r.ty = static_cast<s32>(std::lround(p.pivot.y + ground));
      r.tz = static_cast<s32>(std::lround(p.pivot.z));
      r.angleZ = Angle(p.swing);
      r.angleY = 3072;  // with the drawers' +1024, no turn about y
      r.angleX = Angle(p.lean);
      frames.push_back(r);
    }
  }
  const int files = CharacterFiles[model].animationCount;
  const int limbs = static_cast<int>(figure.limbs.size());
  for (int f = 0; f < files; ++f) {
    const int first = f * PoseCount / files, last = (f + 1) * PoseCount / files;
    AnimationFile file;
    file.header = last - first;
    file.frames.assign(frames.begin() + first * limbs, frames.begin() + last * limbs);
    data.animations.push_back(std::move(file));
  }
  return data;
}

Canvas CharacterPage(int page) {
  Canvas c(256, 256, Rgb{90, 90, 96});
  for (int model = 0; model < CharacterModelFileCount; ++model) {
    const Style& s = Styles[model];
    const int x = CellU(model), y = CellV(model);
    c.Clip(x, y, 64, 64);
    // Head row with a face on its front (the middle of the row).
    c.FillRect(x, y, 64, 16, s.second);
    c.FillRect(x + 25, y + 4, 4, 5, Rgb{20, 20, 30});
    c.FillRect(x + 35, y + 4, 4, 5, Rgb{20, 20, 30});
    c.FillRect(x + 28, y + 11, 8, 2, Rgb{150, 40, 40});
    // Body row with the character's number.
    c.FillRect(x, y + 16, 64, 16, s.body);
    c.TextCentred(x + 32, y + 24, Number(model), 1, Rgb{250, 250, 250});
    c.TextCentred(x + 8, y + 24, Number(model), 1, Rgb{250, 250, 250});
    c.TextCentred(x + 56, y + 24, Number(model), 1, Rgb{250, 250, 250});
    // Limb row: bands.
    c.FillRect(x, y + 32, 64, 16, Shade(s.body, 210));
    for (int i = 0; i < 64; i += 8) c.FillRect(x + i, y + 32, 3, 16, Shade(s.body, 150));
    // Accessory row.
    c.FillRect(x, y + 48, 64, 16, s.second);
    for (int i = 0; i < 64; i += 16) c.Triangle(x + i, y + 63, x + i + 8, y + 48, x + i + 15, y + 63, s.body);
    c.ClearClip();
  }
  // Each face's shut-eyed, open-mouthed copy, where the face patches point:
  // the cell's columns 24-39 with the eyes as lids and the mouth open.
  for (int model = 0; model < CharacterModelFileCount; ++model) {
    const FaceLayout& f = CharacterFaces[model];
    if (f.headPolygon < 0) continue;
    const Style& s = Styles[model];
    const int x = f.blockU, y = f.blockV;
    c.FillRect(x, y, 16, 16, s.second);
    c.FillRect(x + 1, y + 6, 4, 2, Shade(s.second, 120));
    c.FillRect(x + 11, y + 6, 4, 2, Shade(s.second, 120));
    c.FillRect(x + 4, y + 11, 8, 4, Rgb{150, 40, 40});
    c.FillRect(x + 5, y + 12, 6, 2, Rgb{60, 10, 14});
  }
  // The joint tubes of character 1: 8 x 8 cells at (0, 128) and (192, 128).
  c.FillRect(0, 128, 8, 8, Styles[1].body);
  c.FillRect(192, 128, 8, 8, Shade(Styles[1].body, 180));
  // Exhaust flames, four flicker columns of 8 texels from u 128; the
  // drawers show 32 rows of them from v 96 (at rest) up to v 64 (at speed):
  // full flame above v 96, fading into the colour key below.
  c.FillRect(128, 64, 32, 64, KeyColour);
  for (int f = 0; f < 4; ++f) {
    for (int v = 64; v < 128; ++v) {
      const int width = v < 96 ? 8 : std::max(0, 8 - (v - 96) / 4 - (f + v) % 2);
      const Rgb colour = Mix(Rgb{255, 250, 200}, Rgb{250, 90, 20}, std::min(255, (v - 64) * 5 + f * 20));
      c.FillRect(128 + f * 8 + (8 - width) / 2, v, width, 1, colour);
    }
  }
  c.FillRect(128, 208, 128, 32, Rgb{40, 40, 48});  // cells 14 and 15 are free
  c.TextCentred(192, 224, page == 0 ? "PLAYER 0" : "PLAYER 1", 1, Rgb{250, 250, 250});
  return c;
}

CharacterLook LookOf(int model) {
  const Style& s = Styles[std::clamp(model, 0, CharacterModelFileCount - 1)];
  return {s.name, s.body, s.second, s.accessory};
}

bool FacePolygonsMatch(int model, const ModelFile& file) {
  const FaceLayout& f = CharacterFaces[model];
  if (f.headPolygon < 0) return true;
  if (f.cellU != CellU(model) || f.cellV != CellV(model)) {
    std::fprintf(stderr, "mkdata: the face patches of character %d name another texture cell\n", model);
    return false;
  }
  // The model's polygons in order, null for a triangle.
  std::vector<const GeoQuad*> polygons;
  for (const ModelFileLimb& limb : file.limbs) {
    polygons.insert(polygons.end(), limb.triangles.size(), nullptr);
    for (const GeoQuad& q : limb.quads) polygons.push_back(&q);
  }
  // The open eyes and closed mouth are the polygons' own coordinates (as the
  // loader orders the corners: d, c, b, a).
  const std::size_t c = static_cast<std::size_t>(model);
  for (const FacePatch* list : {facepatches::EyesOpen[c].data(), facepatches::MouthClosed[c].data()}) {
    for (const FacePatch* p = list; p->polygon != -1; ++p) {
      const GeoQuad* q = p->polygon >= 0 && std::size_t(p->polygon) < polygons.size()
                             ? polygons[std::size_t(p->polygon)] : nullptr;
      const int loaded[8] = {q ? q->uv[6] : -1, q ? q->uv[7] : -1, q ? q->uv[4] : -1, q ? q->uv[5] : -1,
                             q ? q->uv[2] : -1, q ? q->uv[3] : -1, q ? q->uv[0] : -1, q ? q->uv[1] : -1};
      if (q == nullptr || !std::equal(loaded, loaded + 8, p->uv)) {
        std::fprintf(stderr, "mkdata: polygon %d of character %d is not the face its patch names\n", p->polygon,
                     model);
        return false;
      }
    }
  }
  return true;
}

bool WriteCharacters(const std::string& root) {
  bool ok = true;
  for (int model = 0; model < CharacterModelFileCount && ok; ++model) {
    const CharacterData data = BuildCharacter(model);
    ok = FacePolygonsMatch(model, data.model);
    const CharacterFileNames& names = CharacterFiles[model];
    ok = ok && WriteTreeFile(root, names.model, WriteModelFile(data.model));
    for (int n = 1; ok && n <= names.animationCount; ++n) {
      ok = WriteTreeFile(root, AnimationFileName(model, n), WriteAnimationFile(data.animations[n - 1]));
    }
    ok = ok && WriteTreeFile(root, names.gouraud, WriteGouraudFile(data.gouraud));
  }
  return ok;
}

}  // namespace tarvex::mkdata
