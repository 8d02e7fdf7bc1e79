// A scene of marked objects in place of the loaded track: object i is one
// two-sided triangle whose first corner lies at the object's origin and
// whose texel u is i, on a page no screen uses. A screen that draws scene
// objects then leaves records that name the object drawn, and the records
// of a direct call of the model drawer with the values a screen should use
// can be compared with them record for record: object, place, turn, size
// and light.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <tuple>
#include <vector>

#include "assets/track.h"
#include "display/draw_buckets.h"
#include "softrender/draw_list.h"

namespace tarvex::testing {

inline constexpr u8 MarkedScenePage = 31;

// One record of the draw list: the object or page it came from and its
// corners.
struct SceneRecord {
  s32 object;  // the marked object (texel u of corner 0); -1: not a marked object
  s32 page;
  s32 x[3], y[3];
  s32 r, g, b;
  bool operator==(const SceneRecord& o) const {
    return std::tie(object, page, r, g, b) == std::tie(o.object, o.page, o.r, o.g, o.b) &&
           std::equal(x, x + 3, o.x) && std::equal(y, y + 3, o.y);
  }
  bool operator<(const SceneRecord& o) const {
    return std::tie(object, page, x[0], y[0], x[1], y[1], x[2], y[2]) <
           std::tie(o.object, o.page, o.x[0], o.y[0], o.x[1], o.y[1], o.x[2], o.y[2]);
  }
};

inline std::ostream& operator<<(std::ostream& os, const SceneRecord& r) {
  return os << "(object " << r.object << " page " << r.page << " at " << r.x[0] << "," << r.y[0] << " "
            << r.x[1] << "," << r.y[1] << " " << r.x[2] << "," << r.y[2] << ")";
}

class MarkedScene {
 public:
  static constexpr int Objects = VisObjMax;

  MarkedScene()
      : objects_(new TrackObject[Objects]()),
        vertices_(new TrackVertex[3 * Objects]()),
        polygons_(new TrackPolygon[Objects]()) {
    keptObjects_ = VisObj;
    keptCount_ = VisObjCount;
    keptVertices_ = TrackVertices;
    keptPolygons_ = TrackPolygons;
    for (int i = 0; i < Objects; ++i) {
      TrackObject& o = objects_[i];
      o.type = 2;  // a moving object: its vertices as they stand
      o.radius = 100;
      o.firstPolygon = static_cast<u16>(i);
      o.polygonCount = 1;
      o.firstVertex = static_cast<u16>(3 * i);
      o.vertexCount = 3;
      const s32 corners[3][3] = {{0, 0, 0}, {400, 0, 0}, {0, 300, 40}};
      for (int k = 0; k < 3; ++k) {
        TrackVertex& v = vertices_[3 * i + k];
        v.x = corners[k][0];
        v.y = corners[k][1];
        v.z = corners[k][2];
        v.r = v.g = v.b = 4096 * (k + 1);
      }
      TrackPolygon& p = polygons_[i];
      for (int k = 0; k < 4; ++k) {
        p.vertex[k] = static_cast<u16>(3 * i + std::min(k, 2));
        p.uv[k] = {i << 16, k << 16};
      }
      p.page = MarkedScenePage;
      p.texAnim = -1;
      p.flags = TRACKPOLY_TWOSIDED;
    }
    VisObj = objects_.get();
    VisObjCount = Objects;
    TrackVertices = vertices_.get();
    TrackPolygons = polygons_.get();
  }
  ~MarkedScene() {
    VisObj = keptObjects_;
    VisObjCount = keptCount_;
    TrackVertices = keptVertices_;
    TrackPolygons = keptPolygons_;
  }
  MarkedScene(const MarkedScene&) = delete;
  MarkedScene& operator=(const MarkedScene&) = delete;

  TrackObject* Object(int i) { return &objects_[i]; }

 private:
  std::unique_ptr<TrackObject[]> objects_;
  std::unique_ptr<TrackVertex[]> vertices_;
  std::unique_ptr<TrackPolygon[]> polygons_;
  TrackObject* keptObjects_ = nullptr;
  s32 keptCount_ = 0;
  TrackVertex* keptVertices_ = nullptr;
  TrackPolygon* keptPolygons_ = nullptr;
};

// The records of the draw list that are not screen rectangles: the marked
// objects, and the models of other pages (the racers) by page; sorted.
inline std::vector<SceneRecord> SceneRecords() {
  std::vector<SceneRecord> out;
  for (s32 i = 0; i < DrawPolyCount; ++i) {
    const DrawPoly& p = DrawList[i];
    if ((p.flags & POLY_SPRITE) != 0) continue;
    SceneRecord r{};
    r.page = p.tpage;
    r.object = p.tpage == MarkedScenePage ? p.corner[0].u >> 16 : -1;
    for (int k = 0; k < 3; ++k) {
      r.x[k] = p.corner[k].x;
      r.y[k] = p.corner[k].y;
    }
    r.r = p.corner[0].r;
    r.g = p.corner[0].g;
    r.b = p.corner[0].b;
    out.push_back(r);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Only the marked objects' records, or only the others'.
inline std::vector<SceneRecord> MarkedRecords(bool marked = true) {
  std::vector<SceneRecord> all = SceneRecords(), out;
  for (const SceneRecord& r : all) {
    if ((r.object >= 0) == marked) out.push_back(r);
  }
  return out;
}

}  // namespace tarvex::testing
