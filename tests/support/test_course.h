// A hand-built course for the world passes' tests: arrays of the game's
// sizes installed as the course's objects, vertices, polygons and ring
// points (so that a reach past one of them is a fault the sanitiser sees),
// and the objects, polygons and rings added to them one by one. The caller
// keeps and restores the course globals.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "assets/track.h"
#include "softrender/draw_list.h"

namespace tarvex::testing {

struct CoursePoint {
  s32 x, y, z;
};

class TestCourse {
 public:
  // An empty course: the arrays cleared and installed, nothing counted.
  void Reset() {
    objects_.assign(VisObjMax, TrackObject{});
    vertices_.assign(TrackVertexMax, TrackVertex{});
    polygons_.assign(TrackPolygonMax, TrackPolygon{});
    points_.assign(TrackPointMax, TrackPoint{});
    VisObj = objects_.data();
    TrackVertices = vertices_.data();
    TrackPolygons = polygons_.data();
    TrackPoints = points_.data();
    VisObjCount = 0;
    vertexCount_ = polygonCount_ = pointCount_ = 0;
  }

  // An object of the given type around centre, whose polygons and rings
  // follow.
  TrackObject& AddObject(s16 type, CoursePoint centre, s16 radius) {
    TrackObject& o = VisObj[VisObjCount++];
    o = TrackObject{};
    o.type = type;
    o.radius = radius;
    o.x = o.pivotX = centre.x;
    o.y = o.pivotY = centre.y;
    o.z = o.pivotZ = centre.z;
    o.firstVertex = static_cast<u16>(vertexCount_);
    o.firstPolygon = static_cast<u16>(polygonCount_);
    o.firstPoint = static_cast<u16>(pointCount_);
    return o;
  }

  // A polygon of the last object on new vertices lit `light` (a quad when
  // there are four corners; a triangle's corner 3 repeats corner 2). Its
  // texels and texture animation are the caller's.
  TrackPolygon& AddPolygon(const std::vector<CoursePoint>& corners, u16 flags, u8 page, s32 light) {
    TrackObject& o = VisObj[VisObjCount - 1];
    TrackPolygon& p = TrackPolygons[polygonCount_++];
    p = TrackPolygon{};
    for (std::size_t k = 0; k < 4; ++k) {
      if (k >= corners.size()) {
        p.vertex[k] = p.vertex[k - 1];
        continue;
      }
      TrackVertex& v = TrackVertices[vertexCount_];
      v = TrackVertex{};
      v.x = corners[k].x, v.y = corners[k].y, v.z = corners[k].z;
      v.r = v.g = v.b = light;
      p.vertex[k] = static_cast<u16>(vertexCount_++);
    }
    p.page = page;
    p.flags = static_cast<u16>(flags | (corners.size() == 4 ? POLY_QUAD : 0));
    o.vertexCount = static_cast<u16>(vertexCount_ - o.firstVertex);
    o.polygonCount = static_cast<u16>(polygonCount_ - o.firstPolygon);
    return p;
  }

  // A ring point of the last object.
  void AddRing(CoursePoint at, s32 respawnTimer = 0) {
    TrackPoints[pointCount_++] = {at.x, at.y, at.z, respawnTimer};
    TrackObject& o = VisObj[VisObjCount - 1];
    o.pointCount = static_cast<u16>(pointCount_ - o.firstPoint);
  }

 private:
  std::vector<TrackObject> objects_;
  std::vector<TrackVertex> vertices_;
  std::vector<TrackPolygon> polygons_;
  std::vector<TrackPoint> points_;
  int vertexCount_ = 0, polygonCount_ = 0, pointCount_ = 0;
};

}  // namespace tarvex::testing
