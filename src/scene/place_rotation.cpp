#include "scene/place_rotation.h"

#include <algorithm>

#include "assets/track.h"
#include "race/race_state.h"
#include "race/race_math.h"
#include "scene/track_objects.h"

namespace tarvex {

namespace {

s32 Two(s64 a, s64 b) { return static_cast<s32>((a * b) >> 8); }
s32 Three(s64 a, s64 b, s64 c) { return static_cast<s32>((a * b * c) >> 18); }

// The model coordinates of a vertex: as stored for a moving object, relative
// to the pivot for an object in world space, relative to the object's
// position for a section; then shrunk by the divisor.
ViewSpacePoint ModelPoint(const TrackObject& o, const TrackVertex& v, s32 divisor) {
  s64 x = v.x, y = v.y, z = v.z;
  if (o.type == 1) {
    x -= o.pivotX, y -= o.pivotY, z -= o.pivotZ;
  } else if (o.type == 0) {
    x -= o.x, y -= o.y, z -= o.z;
  }
  return {Shrink(static_cast<s32>(x), divisor), Shrink(static_cast<s32>(y), divisor),
          Shrink(static_cast<s32>(z), divisor)};
}

}  // namespace

PlaceRotation MakePlaceRotation(s32 angleX, s32 angleY, s32 angleZ) {
  const s64 s1 = TableSinDivided(angleX, 16), c1 = TableCosDivided(angleX, 16);
  const s64 s2 = TableSinDivided(angleY, 16), c2 = TableCosDivided(angleY, 16);
  const s64 s3 = TableSinDivided(angleZ, 16), c3 = TableCosDivided(angleZ, 16);
  PlaceRotation r;
  r.m[0][0] = Two(c2, c3);
  r.m[0][1] = static_cast<s32>(-s3 * 4);
  r.m[0][2] = Two(c3, s2);
  r.m[1][0] = Two(s1, s2) + Three(c1, c2, s3);
  r.m[1][1] = Two(c1, c3);
  r.m[1][2] = Three(c1, s2, s3) - Two(c2, s1);
  r.m[2][0] = Three(c2, s1, s3) - Two(c1, s2);
  r.m[2][1] = Two(c3, s1);
  r.m[2][2] = Two(c1, c2) + Three(s1, s2, s3);
  return r;
}

ViewSpacePoint Turn(const PlaceRotation& rotation, s32 x, s32 y, s32 z) {
  const auto& m = rotation.m;
  auto row = [&](int i) {
    return static_cast<s32>((s64{m[i][0]} * x + s64{m[i][1]} * y + s64{m[i][2]} * z) / 4096);
  };
  return {row(0), row(1), row(2)};
}

void PlaceObjectVertices(const TrackObject& o, s32 x, s32 y, s32 z, const PlaceRotation& rotation, s32 divisor,
                         bool waves) {
  if (TrackVertices == nullptr) return;
  // A range read from the course file stops at the end of the vertex array.
  const s32 end = std::min<s32>(s32{o.firstVertex} + o.vertexCount, TrackVertexMax);
  for (s32 i = o.firstVertex; i < end; ++i) {
    TrackVertex* v = &TrackVertices[i];
    const ViewSpacePoint m = ModelPoint(o, *v, divisor);
    const ViewSpacePoint t = Turn(rotation, m.x, m.y, m.z);
    const s32 cx = static_cast<s32>(s64{x} + t.x), cy = static_cast<s32>(s64{y} + t.y);
    v->camZ = static_cast<s32>(s64{z} + t.z);
    if (v->camZ <= 0) continue;
    v->sx = ProjectColumn(cx, v->camZ);
    v->sy = ProjectRow(cy, v->camZ);
    if (waves) {
      v->r = world_pass::WaveLight(v->x, CyclePhase[0]);
      v->g = world_pass::WaveLight(v->y, CyclePhase[1]);
      v->b = world_pass::WaveLight(v->z, CyclePhase[2]);
    }
  }
}

}  // namespace tarvex
