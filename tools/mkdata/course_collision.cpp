#include "course_collision.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "course_layout.h"

namespace tarvex::mkdata {

namespace {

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

}  // namespace

CollisionBlock BuildCollisionBlock(const CoursePlan& plan) {
  CollisionBlock block;
  const double half = plan.width / 2;

  // Vertex 2i is the right-hand edge of sample i, 2i + 1 the left-hand one.
  for (const TrackPose& p : plan.samples) {
    const Vec3 r = p.Across(half), l = p.Across(-half);
    block.vertices.push_back({S16(r.x), S16(-r.y), S16(r.z)});
    block.vertices.push_back({S16(l.x), S16(-l.y), S16(l.z)});
  }
  auto vertexAt = [&](int index) {
    const CollisionBlock::Vertex& v = block.vertices[index];
    return Vec3{static_cast<double>(v.x), -static_cast<double>(v.y), static_cast<double>(v.z)};
  };

  // Quad i runs from sample i to sample i + 1: q0, q1 cross the strip from
  // right to left, and the next quad starts on this one's q3, q2.
  for (int i = 0; i < SampleCount; ++i) {
    const int j = (i + 1) % SampleCount;
    CollisionBlock::Quad q{};
    const int ids[4] = {2 * i, 2 * i + 1, 2 * j + 1, 2 * j};
    for (int k = 0; k < 4; ++k) q.q[k] = static_cast<u16>(ids[k] * 6);
    Vec3 n = Cross(vertexAt(ids[2]) - vertexAt(ids[0]), vertexAt(ids[3]) - vertexAt(ids[1]));
    if (n.y < 0) n = n * -1;
    n = Normalised(n);
    q.nx = S16(n.x * 4096);
    q.ny = S16(-n.y * 4096);
    q.nz = S16(n.z * 4096);
    if (q.ny == 0) q.ny = -4096;
    block.quads.push_back(q);
  }

  // One floor polygon and two walls per segment.
  std::vector<Box> floorBoxes, wallBoxes;
  for (int seg = 0; seg < SegmentCount; ++seg) {
    std::vector<std::pair<double, double>> points;
    Box box;
    for (int i = 0; i <= SamplesPerSegment; ++i) {
      const int s = (seg * SamplesPerSegment + i) % SampleCount;
      for (int k = 0; k < 2; ++k) {
        const CollisionBlock::Vertex& v = block.vertices[2 * s + k];
        points.emplace_back(v.x, v.z);
        box.Add(v.x, v.z);
      }
    }
    CollisionBlock::Floor f{};
    f.firstQuad = static_cast<s16>(seg * SamplesPerSegment);
    f.quadCount = SamplesPerSegment;
    Circle(points, 16, f.centreX, f.centreZ, f.radiusSquared);
    f.launch = 0;
    f.level = static_cast<s16>(plan.level);
    block.floors.push_back(f);
    floorBoxes.push_back(box);

    // A wall is crossed only from its back to its front: the outside of the
    // track is the front. The right-hand wall runs with the track, the
    // left-hand one against it.
    for (int side = 0; side < 2; ++side) {
      CollisionBlock::Wall w{};
      w.firstPoint = static_cast<s16>(block.wallPoints.size());
      w.pointCount = SamplesPerSegment + 1;
      w.levelMask = 0xFFFF;
      std::vector<std::pair<double, double>> wp;
      Box wbox;
      for (int i = 0; i <= SamplesPerSegment; ++i) {
        const int step = side == 0 ? i : SamplesPerSegment - i;
        const TrackPose& p = plan.samples[(seg * SamplesPerSegment + step) % SampleCount];
        const Vec3 e = p.Across(side == 0 ? half : -half);
        block.wallPoints.push_back({S16(e.x), S16(-(e.y + plan.wallHeight)), S16(e.z)});
        wp.emplace_back(std::lround(e.x), std::lround(e.z));
        wbox.Add(e.x, e.z);
      }
      Circle(wp, 100, w.centreX, w.centreZ, w.radiusSquared);
      block.walls.push_back(w);
      wallBoxes.push_back(wbox);
    }
  }

  // The switches' trigger walls: a line across the track; the zone is the
  // circle around it. They stay out of the cell lists.
  for (int n = 0; n < plan.switchCount; ++n) {
    const Place place = SwitchPlace(plan, n);
    const Vec3 a = place.pose.Across(-half), b = place.pose.Across(half);
    CollisionBlock::Wall w{};
    w.firstPoint = static_cast<s16>(block.wallPoints.size());
    w.pointCount = 2;
    w.levelMask = 0xFFFF;
    block.wallPoints.push_back({S16(a.x), S16(-a.y), S16(a.z)});
    block.wallPoints.push_back({S16(b.x), S16(-b.y), S16(b.z)});
    Circle({{std::lround(a.x), std::lround(a.z)}, {std::lround(b.x), std::lround(b.z)}}, 40, w.centreX,
           w.centreZ, w.radiusSquared);
    const s16 wallIndex = static_cast<s16>(block.walls.size());
    block.walls.push_back(w);
    block.switches.push_back({wallIndex, -1, 0, 0, 1, SwitchRingCost(n)});
  }

  // Cell lists: every floor and wall whose box, widened by more than a
  // frame's move, touches the cell. Empty cells share the list at 0.
  block.lists.push_back(-1);
  std::map<std::vector<s16>, s16> shared;
  constexpr double Margin = 160;
  for (int cz = 0; cz < 32; ++cz) {
    for (int cx = 0; cx < 32; ++cx) {
      const double x0 = block.originX + cx * block.cellX, x1 = x0 + block.cellX;
      const double z0 = block.originZ + cz * block.cellZ, z1 = z0 + block.cellZ;
      auto touches = [&](const Box& b) {
        return b.x0 - Margin < x1 && b.x1 + Margin >= x0 && b.z0 - Margin < z1 && b.z1 + Margin >= z0;
      };
      std::vector<s16> list;
      for (std::size_t f = 0; f < floorBoxes.size(); ++f) {
        if (touches(floorBoxes[f])) list.push_back(static_cast<s16>(f));
      }
      for (std::size_t w = 0; w < wallBoxes.size(); ++w) {
        if (touches(wallBoxes[w])) list.push_back(static_cast<s16>(CellListWall | static_cast<s16>(w)));
      }
      s16& entry = block.grid[cz * 32 + cx];
      if (list.empty()) {
        entry = 0;
        continue;
      }
      list.back() = static_cast<s16>(list.back() | CellListLast);
      auto found = shared.find(list);
      if (found == shared.end()) {
        found = shared.emplace(list, static_cast<s16>(block.lists.size())).first;
        block.lists.insert(block.lists.end(), list.begin(), list.end());
      }
      entry = found->second;
    }
  }
  return block;
}

}  // namespace tarvex::mkdata
