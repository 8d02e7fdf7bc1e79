#include "course_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "course_animations.h"
#include "course_cameras.h"
#include "course_layout.h"
#include "course_machinery_data.h"
#include "course_markers.h"
#include "course_slot_machine.h"
#include "assets/course_landmarks.h"
#include "race/courses/texture_animation_tables.h"
#include "random.h"

namespace tarvex::mkdata {

namespace {

constexpr double Pi = 3.14159265358979323846;

s16 S16(double v) { return static_cast<s16>(std::clamp<long>(std::lround(v), -32768, 32767)); }
s32 S32(double v) { return static_cast<s32>(std::lround(v)); }

// Vertex light: 96 leaves a texel's colour unchanged.
constexpr int Neutral = 96;

Rgb Light(int level) { return Rgb{static_cast<u8>(level), static_cast<u8>(level), static_cast<u8>(level)}; }

// A strip section: pairs of vertices (first, second) along the segment, one
// quad between consecutive pairs.
struct StripPair {
  Vec3 first, second;
  int lightFirst = Neutral, lightSecond = Neutral;
};

GeoSection StripSection(const std::vector<StripPair>& pairsIn, Vec3 outward, Vec3 texUp,
                        const std::vector<Cell>& cells, int page, Vec3 origin) {
  std::vector<StripPair> pairs = pairsIn;
  // Quad j has corners pair j first, pair j second, pair j+1 second, pair
  // j+1 first; turn the pairs so that quad 0 faces outward.
  {
    const Vec3 c[3] = {pairs[0].first, pairs[0].second, pairs[1].second};
    if (!FacesOutward(c, outward)) {
      for (StripPair& p : pairs) {
        std::swap(p.first, p.second);
        std::swap(p.lightFirst, p.lightSecond);
      }
    }
  }
  GeoSection section;
  section.head.x = S32(origin.x);
  section.head.y = S32(origin.y);
  section.head.z = S32(-origin.z);
  double radius = 0;
  for (const StripPair& p : pairs) {
    for (int k = 0; k < 2; ++k) {
      const Vec3 v = k == 0 ? p.first : p.second;
      const int light = k == 0 ? p.lightFirst : p.lightSecond;
      GeoSectionVertex out{};
      // Stored at (x + dx, y + dy, -(file z + dz)); each vertex rounds to
      // the same whole units in every section that shares it.
      out.dx = S16(std::lround(v.x) - section.head.x);
      out.dy = S16(std::lround(v.y) - section.head.y);
      out.dz = S16(-std::lround(v.z) - section.head.z);
      out.r = out.g = out.b = static_cast<s16>(light);
      section.vertices.push_back(out);
      radius = std::max(radius, Length(v - origin));
    }
  }
  section.head.radius = S32(radius + 50);
  for (std::size_t j = 0; j + 1 < pairs.size(); ++j) {
    const Vec3 c[4] = {pairs[j].first, pairs[j].second, pairs[j + 1].second, pairs[j + 1].first};
    u8 u[4], v[4];
    LayCell(c, 4, outward, texUp, cells[j], u, v);
    GeoSectionQuad q{};
    q.page = static_cast<u16>(page);
    // The file gives (u, v) of corners 0, 3, 2, 1.
    const u8 uv[8] = {u[0], v[0], u[3], v[3], u[2], v[2], u[1], v[1]};
    std::copy(uv, uv + 8, q.uv);
    q.flags = 0;
    section.quads.push_back(q);
  }
  return section;
}

void AddSections(const CoursePlan& plan, GeometryFile& file) {
  const std::vector<Ring> rings = CourseRings(plan);
  const double half = plan.width / 2;
  for (int seg = 0; seg < SegmentCount; ++seg) {
    std::vector<StripPair> floor, right, left;
    for (int i = 0; i <= SamplesPerSegment; ++i) {
      const TrackPose& p = plan.samples[(seg * SamplesPerSegment + i) % SampleCount];
      const Vec3 r = p.Across(half), l = p.Across(-half);
      floor.push_back({r, l, Neutral + 6, Neutral + 6});
      const Vec3 up{0, plan.wallHeight, 0};
      right.push_back({r, r + up, Neutral - 20, Neutral + 8});
      left.push_back({l, l + up, Neutral - 8, Neutral + 20});
    }
    const TrackPose& mid = plan.samples[(seg * SamplesPerSegment + SamplesPerSegment / 2) % SampleCount];
    const Vec3 origin = mid.Centre();
    const Vec3 t{mid.tx, 0, mid.tz}, rightDir{mid.rx(), 0, mid.rz()};
    std::vector<Cell> floorCells(SamplesPerSegment, FloorCell(plan, seg));
    if (seg == 0) floorCells[0] = StartLineCell(plan);
    GeoSection f = StripSection(floor, {0, 1, 0}, t, floorCells, plan.floorPage, origin);
    for (const Ring& ring : rings) {
      if (ring.segment != seg) continue;
      f.points.push_back(GeoPoint{1, S32(ring.position.x), S32(ring.position.y), S32(-ring.position.z)});
    }
    file.sections.push_back(std::move(f));
    const std::vector<Cell> wallCells(SamplesPerSegment, WallCell(seg));
    file.sections.push_back(StripSection(right, rightDir * -1, {0, 1, 0}, wallCells, plan.wallPage, origin));
    file.sections.push_back(StripSection(left, rightDir, {0, 1, 0}, wallCells, plan.wallPage, origin));
  }
}

// --- objects ------------------------------------------------------------------

Rgb Lit(Rgb c) { return Shade(c, Neutral); }  // a tint around the neutral light

void BuildPad(Mesh& m, const CoursePlan& plan, Vec3 forward) {
  // 64 top quads, 4 sides, 3 chevrons, then the glow as polygon 71.
  const Vec3 up{0, 1, 0};
  const Vec3 right = Cross(forward, up) * -1;  // the driver's right
  const double h = 110;
  const Rgb light = Light(Neutral + 10);
  const Cell top = ObjectCell(PadTop), side = ObjectCell(PadSide);
  m.AddPanel({0, 4, 0}, right, forward, h, h, 8, 8, light, top, plan.objectPage);
  const Vec3 corners[4] = {right * h + forward * h, right * -h + forward * h, right * -h + forward * -h,
                           right * h + forward * -h};
  for (int s = 0; s < 4; ++s) {
    const Vec3 a = corners[s], b = corners[(s + 1) % 4];
    const int i0 = m.AddVertex(a + Vec3{0, 4, 0}, light), i1 = m.AddVertex(b + Vec3{0, 4, 0}, light);
    const int i2 = m.AddVertex(b + Vec3{0, -4, 0}, Shade(light, 180)),
              i3 = m.AddVertex(a + Vec3{0, -4, 0}, Shade(light, 180));
    m.AddQuad(i0, i1, i2, i3, Normalised((a + b) * 0.5), up, side, plan.objectPage);
  }
  for (int c = 0; c < 3; ++c) {
    const double f = -60 + c * 60;
    const int i0 = m.AddVertex(forward * (f + 30) + Vec3{0, 5, 0}, light);
    const int i1 = m.AddVertex(forward * f + right * 40 + Vec3{0, 5, 0}, light);
    const int i2 = m.AddVertex(forward * (f + 10) + Vec3{0, 5, 0}, light);
    const int i3 = m.AddVertex(forward * f + right * -40 + Vec3{0, 5, 0}, light);
    m.AddQuad(i0, i1, i2, i3, up, forward, ObjectCell(PadSide), plan.objectPage);
  }
  const int g0 = m.AddVertex(forward * 20 + right * 60 + Vec3{0, 6, 0}, light);
  const int g1 = m.AddVertex(forward * 20 + right * -60 + Vec3{0, 6, 0}, light);
  const int g2 = m.AddVertex(forward * -20 + right * -60 + Vec3{0, 6, 0}, light);
  const int g3 = m.AddVertex(forward * -20 + right * 60 + Vec3{0, 6, 0}, light);
  m.AddQuad(g0, g1, g2, g3, up, forward, ObjectCell(GlowA), plan.objectPage);
}

void BuildEmerald(Mesh& m, const CoursePlan& plan) {
  const Rgb c = Light(Neutral + 30);
  const int top = m.AddVertex({0, 45, 0}, c), bottom = m.AddVertex({0, -45, 0}, Shade(c, 160));
  int ring[4];
  for (int i = 0; i < 4; ++i) {
    const double a = i * Pi / 2;
    ring[i] = m.AddVertex({30 * std::cos(a), 0, 30 * std::sin(a)}, c);
  }
  for (int i = 0; i < 4; ++i) {
    const int a = ring[i], b = ring[(i + 1) % 4];
    const Vec3 mid = (m.positions()[a] + m.positions()[b]) * 0.5;
    m.AddTriangle(top, a, b, Normalised(mid + Vec3{0, 20, 0}), {0, 1, 0}, ObjectCell(EmeraldFacet),
                  plan.objectPage);
    m.AddTriangle(bottom, a, b, Normalised(mid + Vec3{0, -20, 0}), {0, 1, 0}, ObjectCell(EmeraldFacet),
                  plan.objectPage);
  }
}

void BuildSwitchSurface(Mesh& m, const CoursePlan& plan, const RoleObject& role, Vec3 inward) {
  // A quad of water in each band the surface animation moves for its kind,
  // and one in each of the four tile rectangles, standing beside the track
  // and facing it: water along the bottom, tiles above.
  const Vec3 up{0, 1, 0};
  const Vec3 right = Cross(inward, up);  // the viewer's right
  Cell cells[6];
  for (int band = 0; band < 2; ++band) {
    cells[band] = CellAt(WaterLeft, WaterBandTop(role.kind, band), WaterWidth, WaterBandHeight);
  }
  for (int t = 0; t < 4; ++t) cells[2 + t] = CellAt(TileRects[t].u, TileRects[t].v, TileSize, TileSize);
  static constexpr double X[6] = {-120, 0, -240, -120, 0, 120}, Y[6] = {10, 10, 70, 70, 70, 70};
  const Rgb c = Light(Neutral);
  for (int q = 0; q < 6; ++q) {
    const double x0 = X[q], y0 = Y[q];
    const int a = m.AddVertex(right * x0 + Vec3{0, y0, 0}, c);
    const int b = m.AddVertex(right * (x0 + 120) + Vec3{0, y0, 0}, c);
    const int d = m.AddVertex(right * (x0 + 120) + Vec3{0, y0 + 60, 0}, c);
    const int e = m.AddVertex(right * x0 + Vec3{0, y0 + 60, 0}, c);
    m.AddQuad(a, b, d, e, inward, up, cells[q], plan.sceneryPage);
  }
}

// The file's flag word of a polygon drawn from both sides.
constexpr int TwoSidedFileFlag = 2;

// A turnstile: a pole and four vanes about the pivot, each vane drawn from
// both sides so that it shows however far the scenery code has turned it.
void BuildTurnstile(Mesh& m, const CoursePlan& plan) {
  const Vec3 up{0, 1, 0};
  const Rgb c = Light(Neutral);
  m.AddBox({0, 90, 0}, {10, 90, 10}, Light(Neutral - 10), ObjectCell(PanelFace), ObjectCell(PanelFace),
           plan.objectPage, true);
  for (int k = 0; k < 4; ++k) {
    const double a = k * Pi / 2;
    const Vec3 along{std::cos(a), 0, std::sin(a)};
    const Vec3 across{-along.z, 0, along.x};
    const int i0 = m.AddVertex(along * 12 + up * 40, c), i1 = m.AddVertex(along * 150 + up * 40, c);
    const int i2 = m.AddVertex(along * 150 + up * 150, c), i3 = m.AddVertex(along * 12 + up * 150, c);
    m.AddQuad(i0, i1, i2, i3, across, up, ObjectCell(PanelFace), plan.objectPage);
    m.polygons().back().flags = TwoSidedFileFlag;
  }
}

void BuildMachinery(Mesh& m, const CoursePlan& plan, const RoleObject& role, Vec3 inward) {
  const Vec3 up{0, 1, 0};
  const Rgb c = Light(Neutral);
  if (role.kind == TurningMachinery) {
    BuildTurnstile(m, plan);
    return;
  }
  if (role.kind == SlotMachinery) {
    BuildSlotMachine(m, plan, inward);
    return;
  }
  if (role.polygons <= 1) {
    const Vec3 right = Cross(inward, up);  // the viewer's right
    const int a = m.AddVertex(right * -60, c), b = m.AddVertex(right * 60, c);
    const int d = m.AddVertex(right * 60 + up * 90, c), e = m.AddVertex(right * -60 + up * 90, c);
    m.AddQuad(a, b, d, e, inward, up, ObjectCell(PanelFace), plan.objectPage);
    return;
  }
  m.AddBox({0, 60, 0}, {70, 60, 70}, c, ObjectCell(PanelFace), ObjectCell(PanelFace), plan.objectPage);
  // More quads in a strip along the front, until the count the scenery code
  // reads is reached.
  const int extra = std::max(0, role.polygons - m.polygonCount());
  if (extra > 0) {
    const Vec3 right = Cross(inward, up);  // the viewer's right
    m.AddPanel(inward * 72 + Vec3{0, 60, 0}, right, up, 68, 50, extra, 1, c, ObjectCell(PanelFace),
               plan.objectPage);
  }
}

void BuildRole(Mesh& m, const CoursePlan& plan, const RoleObject& role, const Place& place) {
  const Vec3 forward{place.pose.tx, 0, place.pose.tz};
  const Vec3 rightDir{place.pose.rx(), 0, place.pose.rz()};
  const Vec3 inward = place.across > 0 ? rightDir * -1 : rightDir;
  switch (role.role) {
    case Role::Pad: BuildPad(m, plan, forward); break;
    case Role::ItemBox:
      m.AddBox({}, {40, 40, 40}, Light(Neutral + 20), ObjectCell(BoxFace), ObjectCell(BoxFace),
               plan.objectPage);
      break;
    case Role::Token:
      // Its faces look along the track, so an approaching racer reads it.
      m.AddBox({}, {40, 45, 10}, Light(Neutral + 30), ObjectCell(TokenFace1 + role.index - 1),
               ObjectCell(TokenFace1 + role.index - 1), plan.objectPage);
      break;
    case Role::Emerald: BuildEmerald(m, plan); break;
    case Role::Balloon:
      m.AddBox({}, {40, 50, 40}, Light(Neutral + 20), ObjectCell(BalloonFace), ObjectCell(BalloonFace),
               plan.objectPage);
      break;
    case Role::SwitchSurface: BuildSwitchSurface(m, plan, role, inward); break;
    case Role::Machinery: BuildMachinery(m, plan, role, inward); break;
  }
}

GeoObject ToGeoObject(const Mesh& mesh, Vec3 pivot) {
  GeoObject object;
  object.head.x = S32(pivot.x);
  object.head.y = S32(pivot.y);
  object.head.z = S32(-pivot.z);
  object.head.radius = S32(mesh.Radius() + 10);
  object.head.pivotX = S32(pivot.x);
  object.head.pivotY = S32(pivot.y);
  object.head.pivotZ = S32(-pivot.z);
  mesh.ToObject(object);
  return object;
}

// A numbered post at the start of a segment, outside the wall.
GeoObject Post(const CoursePlan& plan, int segment, int side) {
  const TrackPose& p = plan.samples[segment * SamplesPerSegment];
  const Vec3 pivot = p.Across(side * (plan.width / 2 + 60));
  const Vec3 rightDir{p.rx(), 0, p.rz()};
  const Vec3 inward = rightDir * -static_cast<double>(side);
  Mesh m;
  m.AddBox({0, 90, 0}, {12, 90, 12}, Lit(plan.theme.accent), PropCell(6), PropCell(6), plan.decorPage, true);
  const Vec3 up{0, 1, 0};
  const Vec3 right = Cross(inward, up);  // the viewer's right
  const Rgb c = Light(Neutral + 20);
  const Vec3 base = inward * 14 + Vec3{0, 150, 0};
  const int a = m.AddVertex(base + right * -40, c), b = m.AddVertex(base + right * 40, c);
  const int d = m.AddVertex(base + right * 40 + up * 80, c), e = m.AddVertex(base + right * -40 + up * 80, c);
  m.AddQuad(a, b, d, e, inward, up, PostSignCell(segment), plan.decorPage);
  return ToGeoObject(m, pivot);
}

// The deck over the track (the collision block's stacked floor): its top at
// the collision floor's corners, an underside, a rail along each edge and
// the slab's ends.
GeoObject Deck(const CoursePlan& plan) {
  const Vec3 pivot = DeckEdge(plan, DeckQuads / 2, 1) * 0.5 + DeckEdge(plan, DeckQuads / 2, -1) * 0.5;
  const Vec3 origin{std::round(pivot.x), std::round(pivot.y), std::round(pivot.z)};
  const Vec3 up{0, 1, 0}, down{0, -1, 0};
  const Vec3 rail{0, DeckRailHeight, 0}, under{0, -DeckThickness, 0};
  const Rgb lit = Light(Neutral + 6), shaded = Light(Neutral - 24);
  Mesh m;
  // Per sample: top right, top left, under right, under left, rail right,
  // rail left.
  std::vector<int> v;
  for (int i = 0; i <= DeckQuads; ++i) {
    const Vec3 r = DeckEdge(plan, i, 1) - origin, l = DeckEdge(plan, i, -1) - origin;
    v.push_back(m.AddVertex(r, lit));
    v.push_back(m.AddVertex(l, lit));
    v.push_back(m.AddVertex(r + under, shaded));
    v.push_back(m.AddVertex(l + under, shaded));
    v.push_back(m.AddVertex(r + rail, lit));
    v.push_back(m.AddVertex(l + rail, lit));
  }
  for (int i = 0; i < DeckQuads; ++i) {
    const int a = 6 * i, b = a + 6;
    const TrackPose& p = plan.samples[(DeckFirstSample + i) % SampleCount];
    const Vec3 forward{p.tx, 0, p.tz}, right{p.rx(), 0, p.rz()};
    const int seg = (DeckFirstSample + i) / SamplesPerSegment;
    // The top in the collision quad's corner order (right, left, next left,
    // next right), so both split it along the same diagonal.
    m.AddQuad(v[a], v[a + 1], v[b + 1], v[b], up, forward, FloorCell(plan, seg), plan.floorPage);
    m.AddQuad(v[a + 2], v[a + 3], v[b + 3], v[b + 2], down, forward, WallCell(seg), plan.wallPage);
    // Each rail: the face toward the deck above the top, the face outward
    // from the underside up.
    m.AddQuad(v[a], v[b], v[b + 4], v[a + 4], right * -1, up, WallCell(seg), plan.wallPage);
    m.AddQuad(v[a + 2], v[b + 2], v[b + 4], v[a + 4], right, up, WallCell(seg), plan.wallPage);
    m.AddQuad(v[a + 1], v[b + 1], v[b + 5], v[a + 5], right, up, WallCell(seg), plan.wallPage);
    m.AddQuad(v[a + 3], v[b + 3], v[b + 5], v[a + 5], right * -1, up, WallCell(seg), plan.wallPage);
  }
  for (int end = 0; end < 2; ++end) {
    const int a = end == 0 ? 0 : 6 * DeckQuads;
    const TrackPose& p = plan.samples[(DeckFirstSample + (end == 0 ? 0 : DeckQuads)) % SampleCount];
    const Vec3 outward = Vec3{p.tx, 0, p.tz} * (end == 0 ? -1.0 : 1.0);
    m.AddQuad(v[a + 2], v[a + 3], v[a + 1], v[a], outward, up, WallCell(0), plan.wallPage);
  }
  return ToGeoObject(m, origin);
}

// --- the driving features ------------------------------------------------------------

namespace cf = course_features;

Vec3 RoundedMiddle(const std::vector<Vec3>& points) {
  Vec3 m{};
  for (const Vec3& p : points) m = m + p * (1.0 / static_cast<double>(points.size()));
  return {std::round(m.x), std::round(m.y), std::round(m.z)};
}

std::vector<Vec3> StripPoints(const FloorStrip& strip) {
  std::vector<Vec3> points;
  for (const StripEdge& e : strip) {
    points.push_back(e.right);
    points.push_back(e.left);
  }
  return points;
}

// A slab standing on the floor from a to b (relative to the object's
// pivot), `height` tall and `thickness` thick: both faces, the top and the
// ends.
void AddSlab(Mesh& m, Vec3 a, Vec3 b, double height, double thickness, Rgb colour, Cell cell, int page) {
  const Vec3 up{0, 1, 0};
  const Vec3 dir = Normalised(Vec3{b.x - a.x, 0, b.z - a.z});
  const Vec3 side = Cross(dir, up) * (thickness / 2);
  const Vec3 top{0, height, 0};
  const Rgb low = Shade(colour, 200);
  const int a0 = m.AddVertex(a + side, low), a1 = m.AddVertex(a - side, low);
  const int b0 = m.AddVertex(b + side, low), b1 = m.AddVertex(b - side, low);
  const int a2 = m.AddVertex(a + side + top, colour), a3 = m.AddVertex(a - side + top, colour);
  const int b2 = m.AddVertex(b + side + top, colour), b3 = m.AddVertex(b - side + top, colour);
  const Vec3 n = Normalised(side);
  m.AddQuad(a0, b0, b2, a2, n, up, cell, page);
  m.AddQuad(a1, b1, b3, a3, n * -1, up, cell, page);
  m.AddQuad(a2, b2, b3, a3, up, dir, cell, page);
  m.AddQuad(a0, a1, a3, a2, dir * -1, up, cell, page);
  m.AddQuad(b0, b1, b3, b2, dir, up, cell, page);
}

// One of the short walls: a slab on the wall's line, as tall as its top.
GeoObject StubObject(const CoursePlan& plan, StubKind kind) {
  const StubWall w = FeatureStub(plan, kind);
  const Vec3 inner = w.Inner(), outer = w.Outer(plan);
  const Vec3 origin = RoundedMiddle({inner, outer});
  const int k = static_cast<int>(kind);
  const Cell cells[3] = {PropCell(2), PropCell(3), ObjectCell(PadSide)};
  const int pages[3] = {plan.decorPage, plan.decorPage, plan.objectPage};
  Mesh m;
  AddSlab(m, inner - origin, outer - origin, w.top, 24, Light(Neutral), cells[k], pages[k]);
  return ToGeoObject(m, origin);
}

// The gate across the ramp's foot.
GeoObject GateObject(const CoursePlan& plan) {
  const Vec3 inner = GateInner(plan), outer = GateOuter(plan);
  const Vec3 origin = RoundedMiddle({inner, outer});
  Mesh m;
  AddSlab(m, inner - origin, outer - origin, cf::GateTop, 16, Light(Neutral + 10), PropCell(6), plan.decorPage);
  return ToGeoObject(m, origin);
}

// The tops of a floor strip, `lift` above its collision floor, in the
// collision quads' corner order (so both split each quad along the same
// diagonal); the vertex numbers of its edges (right, left, ...).
std::vector<int> AddStripTop(Mesh& m, const FloorStrip& strip, Vec3 origin, double lift, Rgb colour, Cell cell,
                             int page) {
  const Vec3 up{0, 1, 0}, raise{0, lift, 0};
  std::vector<int> v;
  for (const StripEdge& e : strip) {
    v.push_back(m.AddVertex(e.right - origin + raise, colour));
    v.push_back(m.AddVertex(e.left - origin + raise, colour));
  }
  for (std::size_t k = 0; k + 1 < strip.size(); ++k) {
    const int a = static_cast<int>(2 * k), b = a + 2;
    const Vec3 forward = Normalised((strip[k + 1].right + strip[k + 1].left) - (strip[k].right + strip[k].left));
    m.AddQuad(v[a], v[a + 1], v[b + 1], v[b], up, forward, cell, page);
  }
  return v;
}

// A launch floor: its top (a hair above a pad that lies flush with the
// track) and, where it rises above the track, its ends.
GeoObject LaunchFloorObject(const CoursePlan& plan, const FloorStrip& strip, Cell cell, bool flush) {
  const Vec3 origin = RoundedMiddle(StripPoints(strip));
  Mesh m;
  const std::vector<int> v = AddStripTop(m, strip, origin, flush ? 2 : 0, Light(Neutral + 10), cell, plan.objectPage);
  if (!flush) {
    // The kerb's ends: triangles from the floor up to its raised side.
    const Vec3 along = Normalised(strip.back().right - strip.front().right);
    for (int end = 0; end < 2; ++end) {
      const std::size_t e = end == 0 ? 0 : strip.size() - 1;
      const bool rightHigh = strip[e].right.y > strip[e].left.y;
      const Vec3 high = rightHigh ? strip[e].right : strip[e].left;
      const int i = static_cast<int>(2 * e);
      const int top = rightHigh ? v[i] : v[i + 1], low = rightHigh ? v[i + 1] : v[i];
      const int foot = m.AddVertex(Vec3{high.x, plan.baseHeight, high.z} - origin, Light(Neutral - 20));
      m.AddTriangle(low, foot, top, along * (end == 0 ? -1.0 : 1.0), {0, 1, 0}, cell, plan.objectPage);
    }
  }
  return ToGeoObject(m, origin);
}

// The ramp: its top (the collision quads' corners), its sides down to the
// track, the rails along both edges and its end under the deck.
GeoObject RampObject(const CoursePlan& plan) {
  const FloorStrip ramp = RampStrip(plan);
  const int n = RampQuads(plan), first = RampFirstSample(plan);
  const Vec3 origin = RoundedMiddle(StripPoints(ramp));
  const Vec3 up{0, 1, 0}, rail{0, DeckRailHeight, 0};
  const Rgb lit = Light(Neutral + 6), shaded = Light(Neutral - 24);
  Mesh m;
  // Per edge: top right, top left, foot right, foot left, rail right, rail
  // left.
  std::vector<int> v;
  for (int i = 0; i <= n; ++i) {
    const StripEdge& e = ramp[static_cast<std::size_t>(i)];
    const Vec3 r = e.right - origin, l = e.left - origin;
    const Vec3 drop{0, -RampHeight(plan, i), 0};
    v.push_back(m.AddVertex(r, lit));
    v.push_back(m.AddVertex(l, lit));
    v.push_back(m.AddVertex(r + drop, shaded));
    v.push_back(m.AddVertex(l + drop, shaded));
    v.push_back(m.AddVertex(r + rail, lit));
    v.push_back(m.AddVertex(l + rail, lit));
  }
  for (int i = 0; i < n; ++i) {
    const int a = 6 * i, b = a + 6;
    const TrackPose& p = plan.samples[(first + i) % SampleCount];
    const Vec3 forward{p.tx, 0, p.tz}, right{p.rx(), 0, p.rz()};
    const int seg = (first + i) / SamplesPerSegment;
    m.AddQuad(v[a], v[a + 1], v[b + 1], v[b], up, forward, FloorCell(plan, seg), plan.floorPage);
    // The sides, from the track up to the top (a triangle at the foot,
    // where the top meets the track).
    if (i == 0) {
      m.AddTriangle(v[a + 2], v[b + 2], v[b], right, up, WallCell(seg), plan.wallPage);
      m.AddTriangle(v[a + 3], v[b + 3], v[b + 1], right * -1, up, WallCell(seg), plan.wallPage);
    } else {
      m.AddQuad(v[a + 2], v[b + 2], v[b], v[a], right, up, WallCell(seg), plan.wallPage);
      m.AddQuad(v[a + 3], v[b + 3], v[b + 1], v[a + 1], right * -1, up, WallCell(seg), plan.wallPage);
    }
    // The rails, seen from both sides.
    m.AddQuad(v[a], v[b], v[b + 4], v[a + 4], right * -1, up, WallCell(seg), plan.wallPage);
    m.AddQuad(v[a], v[b], v[b + 4], v[a + 4], right, up, WallCell(seg), plan.wallPage);
    m.AddQuad(v[a + 1], v[b + 1], v[b + 5], v[a + 5], right, up, WallCell(seg), plan.wallPage);
    m.AddQuad(v[a + 1], v[b + 1], v[b + 5], v[a + 5], right * -1, up, WallCell(seg), plan.wallPage);
  }
  const TrackPose& top = plan.samples[(first + n) % SampleCount];
  const int a = 6 * n;
  m.AddQuad(v[a + 2], v[a + 3], v[a + 1], v[a], Vec3{top.tx, 0, top.tz}, up, WallCell(0), plan.wallPage);
  return ToGeoObject(m, origin);
}

// The channel: its rows a hair above the track, tinted, and a low kerb
// along each side where racers in it turn back.
GeoObject ChannelObject(const CoursePlan& plan) {
  const ChannelPlan channel = CourseChannel(plan);
  FloorStrip strip;
  for (int r = 0; r <= cf::ChannelRows; ++r) strip.push_back({channel.Corner(r, 1), channel.Corner(r, 0)});
  const Vec3 origin = RoundedMiddle(StripPoints(strip));
  Mesh m;
  const Rgb tint{70, 100, 140};
  AddStripTop(m, strip, origin, 2, tint, FloorCell(plan, 1), plan.floorPage);
  const Vec3 up{0, 1, 0}, kerb{0, 16, 0};
  for (int side = 0; side < 2; ++side) {
    const Vec3 a = strip.front().right * (1.0 - side) + strip.front().left * side - origin;
    const Vec3 b = strip.back().right * (1.0 - side) + strip.back().left * side - origin;
    const int i0 = m.AddVertex(a, tint), i1 = m.AddVertex(b, tint);
    const int i2 = m.AddVertex(b + kerb, tint), i3 = m.AddVertex(a + kerb, tint);
    m.AddQuad(i0, i1, i2, i3, channel.right, up, WallCell(1), plan.wallPage);
    m.AddQuad(i0, i1, i2, i3, channel.right * -1, up, WallCell(1), plan.wallPage);
  }
  return ToGeoObject(m, origin);
}

// Every feature's object, in the order they take object numbers.
std::vector<GeoObject> FeatureObjects(const CoursePlan& plan) {
  std::vector<GeoObject> objects;
  objects.push_back(RampObject(plan));
  objects.push_back(GateObject(plan));
  for (StubKind kind : {StubKind::Breakable, StubKind::HeightLimited, StubKind::Push}) {
    objects.push_back(StubObject(plan, kind));
  }
  objects.push_back(LaunchFloorObject(plan, SpringPad(plan), ObjectCell(SpringTop), true));
  objects.push_back(LaunchFloorObject(plan, BumperKerb(plan), ObjectCell(BumperTop), false));
  objects.push_back(LaunchFloorObject(plan, LaunchPad(plan), ObjectCell(LaunchTop), true));
  objects.push_back(ChannelObject(plan));
  return objects;
}

// Scenery away from the track, in the course's style, standing where it
// keeps out of the cameras' way.
GeoObject Prop(const CoursePlan& plan, const CameraClearance& cameras, Random& random) {
  Mesh m;
  double footprint = 0;  // of the prop on the ground, from its pivot
  double lift = 0;       // of its pivot above the ground
  const int kind = random.Below(100);
  switch (plan.course) {
    case COURSE_ISLAND: {  // trees
      const double h = random.Range(150, 320);
      m.AddBox({0, h / 2, 0}, {16, h / 2, 16}, Light(Neutral - 10), PropCell(4), PropCell(4), plan.decorPage, true);
      m.AddBox({0, h + 50, 0}, {90, 50, 90}, Light(Neutral + 10), PropCell(0), PropCell(0), plan.decorPage);
      footprint = 90 * std::sqrt(2.0);
      break;
    }
    case COURSE_CITY: {  // buildings
      const double h = random.Range(600, 2400), w = random.Range(200, 420);
      m.AddBox({0, h / 2, 0}, {w, h / 2, w}, Light(Neutral + (kind % 3) * 8), PropCell(1), PropCell(5),
               plan.decorPage, true);
      footprint = w * std::sqrt(2.0);
      break;
    }
    case COURSE_FACTORY: {  // chimneys and tanks
      const double h = random.Range(300, 1400);
      if (kind < 50) {
        m.AddBox({0, h / 2, 0}, {60, h / 2, 60}, Light(Neutral), PropCell(2), PropCell(6), plan.decorPage, true);
        footprint = 60 * std::sqrt(2.0);
      } else {
        m.AddBox({0, 120, 0}, {180, 120, 180}, Light(Neutral + 10), PropCell(6), PropCell(6), plan.decorPage, true);
        footprint = 180 * std::sqrt(2.0);
      }
      break;
    }
    case COURSE_RUIN: {  // columns
      const double h = random.Range(200, 600);
      m.AddBox({0, h / 2, 0}, {45, h / 2, 45}, Light(Neutral), PropCell(3), PropCell(3), plan.decorPage, true);
      m.AddBox({0, h + 15, 0}, {70, 15, 70}, Light(Neutral + 10), PropCell(3), PropCell(3), plan.decorPage);
      footprint = 70 * std::sqrt(2.0);
      break;
    }
    default: {  // floating crystals around the raised track
      lift = plan.baseHeight + random.Range(-600, 900);
      const double s = random.Range(60, 200);
      const Rgb c = Light(Neutral + 30);
      const int top = m.AddVertex({0, s * 1.6, 0}, c), bottom = m.AddVertex({0, -s * 1.6, 0}, c);
      int ring[4];
      for (int i = 0; i < 4; ++i) ring[i] = m.AddVertex({s * std::cos(i * Pi / 2), 0, s * std::sin(i * Pi / 2)}, c);
      for (int i = 0; i < 4; ++i) {
        const Vec3 mid = (m.positions()[ring[i]] + m.positions()[ring[(i + 1) % 4]]) * 0.5;
        m.AddTriangle(top, ring[i], ring[(i + 1) % 4], Normalised(mid + Vec3{0, s, 0}), {0, 1, 0}, PropCell(7),
                      plan.decorPage);
        m.AddTriangle(bottom, ring[i], ring[(i + 1) % 4], Normalised(mid + Vec3{0, -s, 0}), {0, 1, 0},
                      PropCell(7), plan.decorPage);
      }
      footprint = s;
      break;
    }
  }
  const double half = plan.width / 2;
  Vec3 pivot;
  for (int attempt = 0; attempt < 400; ++attempt) {
    double x, z;
    if (plan.hasPlayfield) {
      x = random.Range(plan.fieldX0 + 300, plan.fieldX1 - 300);
      z = random.Range(plan.fieldZ1 + 300, plan.fieldZ0 - 300);
    } else {
      x = random.Range(-12000, 12000);
      z = random.Range(-12000, 12000);
    }
    pivot = {x, lift, z};
    const double nearest = plan.DistanceFromLine(x, z);
    // Clear of the track, on the island not out at sea, and out of the
    // cameras' way.
    if (nearest > half + 450 && (plan.course != COURSE_ISLAND || nearest < half + 1400 || plan.Encloses(x, z)) &&
        cameras.Clear(x, z, footprint)) {
      break;
    }
  }
  return ToGeoObject(m, pivot);
}

// The course's landmark, shown only on the results stage: a monument of the
// course's colours round the world's origin (so that it stands where the
// stage puts it whether the loader leaves its vertices round the pivot or
// moves them into the world), hidden in races. Its height makes about 150
// units on the stage at the course's divisor.
GeoObject Landmark(const CoursePlan& plan) {
  const double h = 150.0 * LandmarkDivisor[plan.course - 1];
  Mesh m;
  m.AddBox({0, -h * 0.38, 0}, {h * 0.3, h * 0.12, h * 0.3}, Lit(plan.theme.accent), PropCell(6), PropCell(6),
           plan.decorPage);
  m.AddBox({0, h * 0.04, 0}, {h * 0.1, h * 0.3, h * 0.1}, Light(Neutral + 30), PropCell(2), PropCell(2),
           plan.decorPage);
  m.AddBox({0, h * 0.42, 0}, {h * 0.18, h * 0.08, h * 0.18}, Lit(plan.theme.accent), PropCell(0), PropCell(0),
           plan.decorPage);
  GeoObject object = ToGeoObject(m, {0, 0, 0});
  object.head.radius = -1;
  return object;
}

bool AddObjects(const CoursePlan& plan, GeometryFile& file) {
  const int first = SegmentCount * SectionsPerSegment;
  std::map<int, GeoObject> objects;
  for (const RoleObject& role : plan.roles) {
    if (role.id < first || role.id >= plan.objectCount || objects.count(role.id) != 0) {
      std::fprintf(stderr, "mkdata: %s: object number %d cannot be placed\n", plan.name.c_str(), role.id);
      return false;
    }
    const Place place = RolePlace(plan, role);
    Mesh m;
    BuildRole(m, plan, role, place);
    if (m.polygonCount() < role.polygons) {
      std::fprintf(stderr, "mkdata: %s: object %d has %d polygons, needs %d\n", plan.name.c_str(), role.id,
                   m.polygonCount(), role.polygons);
      return false;
    }
    objects.emplace(role.id, ToGeoObject(m, place.Position()));
  }
  // Posts at every segment start on both sides first, then the deck and
  // the driving features, then scenery.
  Random random(static_cast<u32>(plan.course) * 7919u + 17u);
  const CameraClearance cameras(plan);
  int post = 0;
  std::vector<GeoObject> features;
  features.push_back(Deck(plan));
  {
    Vec3 pivot;
    const Mesh sign = AnimationSign(plan, pivot);
    features.push_back(ToGeoObject(sign, pivot));
  }
  for (GeoObject& o : FeatureObjects(plan)) features.push_back(std::move(o));
  for (const MarkerPad& pad : MarkerPads(plan)) features.push_back(ToGeoObject(MarkerPadMesh(plan, pad), pad.top));
  for (const MachineryFloor& floor : MachineryFloors(plan)) {
    Vec3 pivot;
    const Mesh mesh = MachineryFloorMesh(plan, floor, pivot);
    features.push_back(ToGeoObject(mesh, pivot));
  }
  std::size_t feature = 0;
  for (int id = first; id < plan.objectCount; ++id) {
    if (objects.count(id) != 0) continue;
    if (post < SegmentCount * 2) {
      objects.emplace(id, Post(plan, post / 2, (post & 1) ? -1 : 1));
      ++post;
    } else if (feature < features.size()) {
      objects.emplace(id, std::move(features[feature++]));
    } else {
      objects.emplace(id, Prop(plan, cameras, random));
    }
  }
  // The landmark takes the place of the scenery drawn for its number (the
  // scenery after it stays as it was).
  const int landmark = LandmarkObject[plan.course - 1];
  if (landmark >= first && landmark < plan.objectCount) objects[landmark] = Landmark(plan);
  for (auto& [id, object] : objects) file.objects.push_back(std::move(object));
  return true;
}

// --- path lists ------------------------------------------------------------------

GeoPathPoint PathPoint(Vec3 p) { return {S32(p.x), S32(p.y), S32(-p.z)}; }

void AddPaths(const CoursePlan& plan, GeometryFile& file) {
  // 0: camera points along the loop.
  for (int i = 0; i < SampleCount; i += 4) {
    Vec3 p = plan.samples[i].Centre();
    p.y += 150;
    file.paths[0].push_back(PathPoint(p));
  }
  // 1: the countdown fly-in, offsets from the chase point (stored x, h, z).
  for (const Vec3& offset : FlyInOffsets()) {
    file.paths[1].push_back(GeoPathPoint{S32(offset.x), S32(offset.y), S32(-offset.z)});
  }
  // 2: the lap line, in 20.12 in the file.
  for (const Vec3& p : LapLine(plan)) {
    file.paths[2].push_back(GeoPathPoint{S32(p.x) * 4096, S32(p.y) * 4096, -S32(p.z) * 4096});
  }
  // 3: the racing line, one node per sample from the start line on.
  for (const TrackPose& p : plan.samples) file.paths[3].push_back(PathPoint(p.Centre()));
  // 4: podium, grid and reverse start.
  for (const Vec3& p : StartPoints(plan)) file.paths[4].push_back(PathPoint(p));
  // 5: trackside cameras, outside the walls.
  for (const Vec3& p : TracksidePoints(plan)) file.paths[5].push_back(PathPoint(p));
  // 6: the dash route from the pad: per frame the move in x, the move in z
  // negated, and the heading code c (heading = (6143 - c) & 4095).
  const RoleObject* pad = nullptr;
  for (const RoleObject& r : plan.roles) {
    if (r.role == Role::Pad) pad = &r;
  }
  const double s0 = pad != nullptr ? RolePlace(plan, *pad).pose.s : 0;
  for (int e = 0; e < DashSteps; ++e) {
    const TrackPose a = plan.At(s0 + e * DashStepLength), b = plan.At(s0 + (e + 1) * DashStepLength);
    const long dx = std::lround(b.x) - std::lround(a.x), dz = std::lround(b.z) - std::lround(a.z);
    const s32 heading = HeadingOf(static_cast<double>(dx), static_cast<double>(dz));
    file.path6.push_back(GeoPathPoint16{static_cast<s16>(dx), static_cast<s16>(-dz),
                                        static_cast<s16>((6143 - heading) & 4095)});
  }
}

}  // namespace

Cell FloorCell(const CoursePlan& plan, int segment) {
  const int k = segment % 32;
  const int h = FloorPageHoldsFrames(plan) ? 15 : 30;
  return CellAt((k % 4) * 64, (k / 4) * h, 64, h);
}
Cell StartLineCell(const CoursePlan& plan) { return CellAt(0, 240, FloorPageHoldsFrames(plan) ? 128 : 256, 16); }
Cell WallCell(int segment) {
  const int k = segment % 32;
  return CellAt((k % 4) * 64, (k / 4) * 32, 64, 32);
}
Cell PostSignCell(int number) {
  const int k = number % 32;
  return CellAt((k % 8) * 32, (k / 8) * 32, 32, 32);
}
Cell PropCell(int kind) {
  const int k = kind % 8;
  return CellAt((k % 4) * 64, 128 + (k / 4) * 64, 64, 64);
}
Cell ObjectCell(int kind) {
  switch (kind) {
    case BoxFace: return CellAt(0, 0, 64, 64);
    case PadSide: return CellAt(64, 0, 64, 64);
    case GlowA: return CellAt(128, 0, 64, 32);
    case GlowB: return CellAt(128, 32, 64, 32);
    case PadTop: return CellAt(192, 0, 64, 64);
    case BalloonFace: return CellAt(0, 64, 64, 64);
    case EmeraldFacet: return CellAt(64, 64, 64, 64);
    case PanelFace: return CellAt(128, 64, 64, 64);
    case SpringTop: return CellAt(64, 192, 64, 64);
    case BumperTop: return CellAt(128, 192, 64, 64);
    case LaunchTop: return CellAt(192, 192, 64, 64);
    default: {
      // Tokens 1-4 down the left column, token 5 beside the panel: the
      // factory's vent puffs fill the rest of rows 128-191.
      const int n = std::clamp(kind - TokenFace1, 0, 4);
      return n < 4 ? CellAt(0, 128 + n * 32, 64, 32) : CellAt(192, 64, 64, 32);
    }
  }
}

bool BuildCourseGeometry(const CoursePlan& plan, GeometryFile& file) {
  file = GeometryFile{};
  AddSections(plan, file);
  // One visibility row per section, every object visible.
  std::array<u8, GeoVisibilityRowBytes> all{};
  all.fill(0xFF);
  file.visibilityRows.assign(file.sections.size(), all);
  if (!AddObjects(plan, file)) return false;
  AddPaths(plan, file);
  return true;
}

}  // namespace tarvex::mkdata
