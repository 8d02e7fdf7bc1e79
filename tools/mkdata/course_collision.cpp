#include "course_collision.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "course_layout.h"
#include "course_machinery_data.h"
#include "course_markers.h"

namespace tarvex::mkdata {

namespace {

namespace cf = course_features;

s16 S16(double v) { return static_cast<s16>(std::clamp<long>(std::lround(v), -32768, 32767)); }

struct Box {
  double x0 = 1e18, z0 = 1e18, x1 = -1e18, z1 = -1e18;
  void Add(double x, double z) {
    x0 = std::min(x0, x);
    z0 = std::min(z0, z);
    x1 = std::max(x1, x);
    z1 = std::max(z1, z);
  }
};

// The bounding circle of points: the middle of their box, and the squared
// distance to the farthest one with a margin.
void Circle(const std::vector<std::pair<double, double>>& points, double margin, s16& cx, s16& cz,
            s32& r2) {
  Box box;
  for (const auto& [x, z] : points) box.Add(x, z);
  cx = S16((box.x0 + box.x1) / 2);
  cz = S16((box.z0 + box.z1) / 2);
  double r = 0;
  for (const auto& [x, z] : points) r = std::max(r, std::hypot(x - cx, z - cz));
  r += margin;
  r2 = static_cast<s32>(std::ceil(r * r));
}

// The block as it grows, with the plan-view box of every floor and wall for
// the cell lists. Positions come in the plan's frame (y up) and are stored
// in the terrain's (y down).
class BlockBuilder {
 public:
  // A floor vertex; its index.
  int AddVertex(Vec3 p) {
    file_.vertices.push_back({S16(p.x), S16(-p.y), S16(p.z)});
    return static_cast<int>(file_.vertices.size()) - 1;
  }

  // A floor quad over four vertices: q0 -> q1 crosses the strip, q3 -> q2
  // is the edge the next quad of the strip starts on.
  void AddQuad(int v0, int v1, int v2, int v3) {
    FloorQuad q{};
    const int ids[4] = {v0, v1, v2, v3};
    for (int k = 0; k < 4; ++k) q.q[k] = static_cast<u16>(ids[k] * CollVertex::kBytes);
    // The plane's normal from the diagonals, pointing up, in the terrain's
    // frame (ny < 0).
    Vec3 n = Cross(At(v2) - At(v0), At(v3) - At(v1));
    if (n.y < 0) n = n * -1;
    n = Normalised(n);
    q.nx = S16(n.x * 4096);
    q.ny = S16(-n.y * 4096);
    q.nz = S16(n.z * 4096);
    if (q.ny == 0) q.ny = -4096;
    file_.floorQuads.push_back(q);
  }
  int QuadCount() const { return static_cast<int>(file_.floorQuads.size()); }

  // A floor polygon over quads first .. first + count - 1; its index.
  int AddFloor(int first, int count, int level, s16 launch = 0) {
    std::vector<std::pair<double, double>> points;
    Box box;
    for (int i = first; i < first + count; ++i) {
      for (u16 offset : file_.floorQuads[static_cast<std::size_t>(i)].q) {
        const CollVertex& v = file_.vertices[offset / CollVertex::kBytes];
        points.emplace_back(v.x, v.z);
        box.Add(v.x, v.z);
      }
    }
    CollFloor f{};
    f.firstQuad = static_cast<s16>(first);
    f.quadCount = static_cast<s16>(count);
    Circle(points, 16, f.centreX, f.centreZ, f.radiusSquared);
    f.launch = launch;
    f.level = static_cast<s16>(level);
    file_.floors.push_back(f);
    floorBoxes_.push_back(box);
    return static_cast<int>(file_.floors.size()) - 1;
  }

  // A wall polyline through the points (y: the top of the wall), crossed
  // only from its back (the left-hand side going along it) to its front;
  // its index. A wall not `listed` is in no cell list and never collides.
  int AddWall(const std::vector<Vec3>& tops, u16 levelMask, double margin, bool listed, u8 push = 0,
              u8 breakable = 0, u8 heightLimited = 0) {
    CollWall w{};
    w.push = push;
    w.breakable = breakable;
    w.heightLimited = heightLimited;
    w.firstPoint = static_cast<s16>(file_.wallPoints.size());
    w.pointCount = static_cast<u8>(tops.size());
    w.levelMask = levelMask;
    std::vector<std::pair<double, double>> points;
    Box box;
    for (const Vec3& p : tops) {
      file_.wallPoints.push_back({S16(p.x), S16(-p.y), S16(p.z)});
      points.emplace_back(std::lround(p.x), std::lround(p.z));
      box.Add(p.x, p.z);
    }
    Circle(points, margin, w.centreX, w.centreZ, w.radiusSquared);
    file_.walls.push_back(w);
    wallBoxes_.push_back(listed ? box : Box{});
    return static_cast<int>(file_.walls.size()) - 1;
  }

  void AddSwitch(const CollSwitch& s) { file_.switches.push_back(s); }
  void AddSection(const ChannelSection& s) { file_.sections.push_back(s); }
  void AddRow(const ChannelRow& r) { file_.rows.push_back(r); }
  int RowCount() const { return static_cast<int>(file_.rows.size()); }

  // A floor polygon over a strip: its vertices and quads, then the floor.
  int AddStrip(const FloorStrip& strip, int level, s16 launch = 0) {
    const int firstVertex = static_cast<int>(file_.vertices.size());
    for (const StripEdge& e : strip) {
      AddVertex(e.right);
      AddVertex(e.left);
    }
    const int firstQuad = QuadCount();
    for (std::size_t k = 0; k + 1 < strip.size(); ++k) {
      const int a = firstVertex + 2 * static_cast<int>(k), b = a + 2;
      AddQuad(a, a + 1, b + 1, b);
    }
    return AddFloor(firstQuad, QuadCount() - firstQuad, level, launch);
  }

  // Cell lists: every floor and listed wall whose box, widened by more than
  // a frame's move, touches the cell, floors first. Empty cells share the
  // list at 0, and cells with the same run share it.
  TerrainFile Finish() {
    file_.cellLists.push_back(static_cast<s16>(CollListEntry::kEmpty));
    std::map<std::vector<s16>, s16> shared;
    constexpr double Margin = 160;
    for (int cz = 0; cz < CollGridSide; ++cz) {
      for (int cx = 0; cx < CollGridSide; ++cx) {
        const double x0 = file_.gridOriginX + cx * file_.gridCellX, x1 = x0 + file_.gridCellX;
        const double z0 = file_.gridOriginZ + cz * file_.gridCellZ, z1 = z0 + file_.gridCellZ;
        auto touches = [&](const Box& b) {
          return b.x0 - Margin < x1 && b.x1 + Margin >= x0 && b.z0 - Margin < z1 && b.z1 + Margin >= z0;
        };
        std::vector<s16> list;
        for (std::size_t f = 0; f < floorBoxes_.size(); ++f) {
          if (touches(floorBoxes_[f])) list.push_back(static_cast<s16>(f));
        }
        for (std::size_t w = 0; w < wallBoxes_.size(); ++w) {
          if (touches(wallBoxes_[w])) list.push_back(static_cast<s16>(CollListEntry::kWall | w));
        }
        s16& entry = file_.grid[static_cast<std::size_t>(cz * CollGridSide + cx)];
        if (list.empty()) {
          entry = 0;
          continue;
        }
        list.back() = static_cast<s16>(list.back() | CollListEntry::kLast);
        auto found = shared.find(list);
        if (found == shared.end()) {
          found = shared.emplace(list, static_cast<s16>(file_.cellLists.size())).first;
          file_.cellLists.insert(file_.cellLists.end(), list.begin(), list.end());
        }
        entry = found->second;
      }
    }
    return std::move(file_);
  }

 private:
  Vec3 At(int vertex) const {
    const CollVertex& v = file_.vertices[static_cast<std::size_t>(vertex)];
    return {static_cast<double>(v.x), -static_cast<double>(v.y), static_cast<double>(v.z)};
  }

  TerrainFile file_;
  std::vector<Box> floorBoxes_, wallBoxes_;
};

// The points of a wall turned so that `back` lies behind its first segment:
// a racer coming from there is stopped.
std::vector<Vec3> FacingAway(std::vector<Vec3> points, Vec3 back) {
  const Vec3 a = points[0], b = points[1];
  if ((back.x - a.x) * (b.z - a.z) - (back.z - a.z) * (b.x - a.x) >= 0) std::reverse(points.begin(), points.end());
  return points;
}

// A point on the centre line 100 units before a pose.
Vec3 Upstream(const TrackPose& p) { return {p.x - p.tx * 100, p.h, p.z - p.tz * 100}; }

// The driving features (course_features.h).
void AddFeatures(BlockBuilder& block, const CoursePlan& plan) {
  const int level = plan.level, deckLevel = DeckLevel(plan);
  const u16 trackOnly = static_cast<u16>(1u << level), deckOnly = static_cast<u16>(1u << deckLevel);

  // The ramp, on the deck's level: a racer on the track steps up onto its
  // foot, which lies at the track's height, and comes off its top at the
  // deck's. Rails on its level keep racers on it; on the track's level a
  // wall around its underside keeps racers out from under it (its foot is
  // open, behind the gate).
  const FloorStrip ramp = RampStrip(plan);
  const int n = RampQuads(plan), first = RampFirstSample(plan);
  block.AddStrip(ramp, deckLevel);
  const Vec3 railUp{0, DeckRailHeight, 0};
  std::vector<Vec3> leftRail, rightRail;
  for (int i = 0; i <= n; ++i) {
    leftRail.push_back(ramp[static_cast<std::size_t>(n - i)].left + railUp);
    rightRail.push_back(ramp[static_cast<std::size_t>(i)].right + railUp);
  }
  block.AddWall(leftRail, deckOnly, 100, true);
  block.AddWall(rightRail, deckOnly, 100, true);
  std::vector<Vec3> under;
  for (int i = 0; i <= n; ++i) under.push_back(ramp[static_cast<std::size_t>(i)].left);
  for (int i = n; i >= 0; --i) under.push_back(ramp[static_cast<std::size_t>(i)].right);
  block.AddWall(FacingAway(under, plan.samples[first].Centre()), trackOnly, 100, true);

  // The short walls across one side of the track, each crossed from the
  // way racers come.
  const StubKind kinds[3] = {StubKind::Breakable, StubKind::HeightLimited, StubKind::Push};
  for (StubKind kind : kinds) {
    const StubWall w = FeatureStub(plan, kind);
    const Vec3 up{0, w.top, 0};
    block.AddWall(FacingAway({w.Inner() + up, w.Outer(plan) + up}, Upstream(w.pose)), 0xFFFF, 100, true,
                  kind == StubKind::Push ? static_cast<u8>(cf::PushStrength) : u8{0},
                  kind == StubKind::Breakable ? u8{1} : u8{0}, kind == StubKind::HeightLimited ? u8{1} : u8{0});
  }

  // The launch floors, on the track's level, listed after the track's
  // floors so that they win where they lie flush with it.
  block.AddStrip(SpringPad(plan), level, static_cast<s16>(cf::SpringLaunchWord));
  block.AddStrip(BumperKerb(plan), level, static_cast<s16>(cf::BumperLaunchWord));
  block.AddStrip(LaunchPad(plan), level, static_cast<s16>(cf::LaunchFloorWord));

  // The channel: one floor per row, flush with the track; the first and
  // the last are its entry floors.
  const ChannelPlan channel = CourseChannel(plan);
  const int firstRow = block.RowCount();
  int firstFloor = -1, lastFloor = -1;
  for (int r = 0; r < cf::ChannelRows; ++r) {
    const Vec3 p0 = channel.Corner(r, 0), p1 = channel.Corner(r + 1, 0);
    const Vec3 p2 = channel.Corner(r + 1, 1), p3 = channel.Corner(r, 1);
    const int floor = block.AddStrip({{p3, p0}, {p2, p1}}, level);
    if (r == 0) firstFloor = floor;
    lastFloor = floor;
    ChannelRow row{};
    const Vec3 corners[4] = {p0, p1, p2, p3};
    for (int k = 0; k < 4; ++k) row.corner[k] = {S16(corners[k].x), S16(-corners[k].y), S16(corners[k].z)};
    row.nx = 0;
    row.ny = -4096;
    row.nz = 0;
    row.unused = 0;
    row.yaw = 0;
    block.AddRow(row);
  }
  const Vec3 camera = channel.Middle() + Vec3{0, cf::ChannelCameraLift, 0};
  ChannelSection section{};
  section.firstRow = static_cast<s16>(firstRow);
  section.rowCount = static_cast<s16>(cf::ChannelRows);
  section.firstFloor = static_cast<s16>(firstFloor);
  section.lastFloor = static_cast<s16>(lastFloor);
  section.pointX = S16(camera.x);
  section.pointY = S16(-camera.y);
  section.pointZ = S16(camera.z);
  section.length = static_cast<s16>(cf::ChannelLength);
  section.width = static_cast<s16>(cf::ChannelWidth);
  section.entryFloors = static_cast<s16>(cf::ChannelEntryFloors);
  section.heading = static_cast<s16>(channel.heading);
  block.AddSection(section);
}

}  // namespace

TerrainFile BuildCollisionBlock(const CoursePlan& plan) {
  BlockBuilder block;
  const double half = plan.width / 2;

  // The loop. Vertex 2i is the right-hand edge of sample i, 2i + 1 the
  // left-hand one; quad i runs from sample i to sample i + 1, q0 -> q1
  // crossing from right to left.
  for (const TrackPose& p : plan.samples) {
    block.AddVertex(p.Across(half));
    block.AddVertex(p.Across(-half));
  }
  for (int i = 0; i < SampleCount; ++i) {
    const int j = (i + 1) % SampleCount;
    block.AddQuad(2 * i, 2 * i + 1, 2 * j + 1, 2 * j);
  }
  // A floor polygon and two walls per segment. The outside of the track is
  // the walls' front: the right-hand wall runs with the track, the
  // left-hand one against it.
  const Vec3 wallUp{0, plan.wallHeight, 0};
  for (int seg = 0; seg < SegmentCount; ++seg) {
    block.AddFloor(seg * SamplesPerSegment, SamplesPerSegment, plan.level);
    for (int side = 0; side < 2; ++side) {
      std::vector<Vec3> tops;
      for (int i = 0; i <= SamplesPerSegment; ++i) {
        const int step = side == 0 ? i : SamplesPerSegment - i;
        const TrackPose& p = plan.samples[(seg * SamplesPerSegment + step) % SampleCount];
        tops.push_back(p.Across(side == 0 ? half : -half) + wallUp);
      }
      block.AddWall(tops, 0xFFFF, 100, true);
    }
  }

  // The deck over the track: its own strip of quads on the level above,
  // and rails that exist on that level only.
  const int deckFirstVertex = 2 * SampleCount;
  for (int i = 0; i <= DeckQuads; ++i) {
    block.AddVertex(DeckEdge(plan, i, 1));
    block.AddVertex(DeckEdge(plan, i, -1));
  }
  const int deckFirstQuad = block.QuadCount();
  for (int i = 0; i < DeckQuads; ++i) {
    const int a = deckFirstVertex + 2 * i, b = a + 2;
    block.AddQuad(a, a + 1, b + 1, b);
  }
  const int deckLevel = DeckLevel(plan);
  block.AddFloor(deckFirstQuad, DeckQuads, deckLevel);
  const Vec3 railUp{0, DeckRailHeight, 0};
  for (int side = 0; side < 2; ++side) {
    std::vector<Vec3> tops;
    for (int i = 0; i <= DeckQuads; ++i) {
      tops.push_back(DeckEdge(plan, side == 0 ? i : DeckQuads - i, side == 0 ? 1 : -1) + railUp);
    }
    block.AddWall(tops, static_cast<u16>(1u << deckLevel), 100, true);
  }

  AddFeatures(block, plan);
  // The tops of the pillars under the raised balloon markers.
  for (const MarkerPad& pad : MarkerPads(plan)) block.AddStrip(MarkerPadStrip(pad), plan.level);
  // The floors the course's machinery watches.
  for (const MachineryFloor& f : MachineryFloors(plan)) block.AddStrip(f.strip, f.level);

  // The switches, each armed: the gate's is the gate itself; the others'
  // trigger walls are a line across the track, the zone the circle around
  // it.
  for (int n = 0; n < plan.switchCount; ++n) {
    if (n == cf::GateSwitch) {
      // Closed on every level until it fires, then open on all; crossed
      // from the approach.
      const TrackPose& foot = plan.samples[RampFirstSample(plan)];
      const Vec3 up{0, cf::GateTop, 0};
      const int gate = block.AddWall(FacingAway({GateInner(plan) + up, GateOuter(plan) + up}, Upstream(foot)),
                                     cf::GateClosedMask, cf::GateZoneMargin, true);
      block.AddSwitch({static_cast<s16>(gate), -1, static_cast<s16>(cf::GateOpenMask), 0, 1,
                       static_cast<s16>(cf::GateRingCost)});
      continue;
    }
    const Place place = SwitchPlace(plan, n);
    const int wall = block.AddWall({place.pose.Across(-half), place.pose.Across(half)}, 0xFFFF, 40, false);
    block.AddSwitch({static_cast<s16>(wall), -1, 0, 0, 1, SwitchRingCost(n)});
  }
  return block.Finish();
}

}  // namespace tarvex::mkdata
