// Small collision blocks for tests: floors and walls collected into a
// terrain file whose every grid cell starts at one list naming every floor,
// then every wall that collides; and loading one as the course's block.
#pragma once

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "assets/file_formats.h"
#include "assets/track.h"
#include "race/ground/terrain.h"

namespace tarvex::testing {

constexpr s32 Fx(s32 units) { return units * 4096; }
constexpr s16 kLevelNormalY = -4096;

// Collects floors and walls; every cell of the grid starts at one list that
// names every floor, then every wall that collides.
class TerrainBlock {
 public:
  TerrainBlock() { file.cellLists.clear(); }

  u16 Vertex(s16 x, s16 y, s16 z) {
    file.vertices.push_back({x, y, z});
    return static_cast<u16>((file.vertices.size() - 1) * CollVertex::kBytes);
  }

  // A floor polygon from rungs across the strip: quad k runs from rung k
  // (its q0 -> q1 edge) to rung k + 1 (q3 -> q2). The bounding circle holds
  // every vertex.
  s32 Floor(const std::vector<std::pair<CollVertex, CollVertex>>& rungs, s16 level,
            FloorQuad normal = {{}, 0, kLevelNormalY, 0}) {
    std::vector<std::pair<u16, u16>> at;
    s32 minX = INT_MAX, maxX = INT_MIN, minZ = INT_MAX, maxZ = INT_MIN;
    for (const auto& [l, r] : rungs) {
      at.emplace_back(Vertex(l.x, l.y, l.z), Vertex(r.x, r.y, r.z));
      for (const CollVertex& v : {l, r}) {
        minX = std::min<s32>(minX, v.x), maxX = std::max<s32>(maxX, v.x);
        minZ = std::min<s32>(minZ, v.z), maxZ = std::max<s32>(maxZ, v.z);
      }
    }
    CollFloor f{};
    f.firstQuad = static_cast<s16>(file.floorQuads.size());
    for (std::size_t k = 0; k + 1 < at.size(); ++k) {
      FloorQuad q = normal;
      q.q[0] = at[k].first;
      q.q[1] = at[k].second;
      q.q[2] = at[k + 1].second;
      q.q[3] = at[k + 1].first;
      file.floorQuads.push_back(q);
    }
    f.quadCount = static_cast<s16>(file.floorQuads.size() - f.firstQuad);
    f.centreX = static_cast<s16>((minX + maxX) / 2);
    f.centreZ = static_cast<s16>((minZ + maxZ) / 2);
    const s32 r = (maxX - minX + maxZ - minZ) / 2 + 2;  // more than half the diagonal
    f.radiusSquared = r * r;
    f.level = level;
    file.floors.push_back(f);
    return static_cast<s32>(file.floors.size() - 1);
  }

  // A level square floor over x0..x1, z0..z1 at height y.
  s32 Square(s16 x0, s16 z0, s16 x1, s16 z1, s16 y, s16 level) {
    return Floor({{{x0, y, z1}, {x1, y, z1}}, {{x0, y, z0}, {x1, y, z0}}}, level);
  }

  s32 Wall(const std::vector<CollWallPoint>& points, u8 push, u8 heightLimited, bool listed) {
    CollWall w{};
    w.firstPoint = static_cast<s16>(file.wallPoints.size());
    w.pointCount = static_cast<u8>(points.size());
    w.push = push;
    w.heightLimited = heightLimited;
    w.levelMask = 0xFFFF;
    w.centreX = points[0].x;
    w.centreZ = points[0].z;
    w.radiusSquared = 4000 * 4000;
    for (const auto& p : points) file.wallPoints.push_back(p);
    file.walls.push_back(w);
    if (listed) listedWalls_.push_back(static_cast<s32>(file.walls.size() - 1));
    return static_cast<s32>(file.walls.size() - 1);
  }

  TerrainFile Finish() const {
    TerrainFile out = file;
    out.cellLists.clear();
    for (std::size_t i = 0; i < file.floors.size(); ++i) out.cellLists.push_back(static_cast<s16>(i));
    for (s32 w : listedWalls_) out.cellLists.push_back(static_cast<s16>(CollListEntry::kWall | w));
    if (out.cellLists.empty()) {
      out.cellLists.push_back(static_cast<s16>(CollListEntry::kEmpty));
    } else {
      out.cellLists.back() = static_cast<s16>(out.cellLists.back() | CollListEntry::kLast);
    }
    out.grid.fill(0);
    return out;
  }

  TerrainFile file;

 private:
  std::vector<s32> listedWalls_;
};

// Makes the file the course's collision block, as a course set-up does.
inline void LoadTerrainBlock(const TerrainFile& file, const char* name = "bin\\extras\\island.ter") {
  const std::vector<u8> bytes = WriteTerrainFile(file);
  LoadTerrainFromBytes(name, bytes.data(), bytes.size());
  InitCollisionPointers();
}

}  // namespace tarvex::testing
