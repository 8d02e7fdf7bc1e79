/*
 * Turns world points into camera space and tests a track object's bounding sphere against the
 * current camera, draw distance and view clip edges, all of which must be set beforehand.
 */
#include "scene/track_objects.h"

#include <algorithm>

#include "assets/level_state.h"
#include "race/cameras/cameras.h"

namespace tarvex::world_pass {

ViewSpacePoint VertexCameraSpace(s64 x, s64 y, s64 z) {
  const s64 dx = x - CameraPos[0], dy = y - CameraPos[1], dz = z - CameraPos[2];
  const auto& m = CameraMatrix;
  return {static_cast<s32>((m[0][0] * dx + m[1][0] * dy + m[2][0] * dz) >> 12),
          static_cast<s32>((m[0][1] * dx + m[1][1] * dy + m[2][1] * dz) >> 12),
          static_cast<s32>((m[0][2] * dx + m[1][2] * dy + m[2][2] * dz) >> 12)};
}

bool SphereCulled(const TrackObject& o) {
  const bool moving = o.type == 2;
  const ViewSpacePoint c =
      moving ? ToCameraSpace(CameraMatrix, CameraPos, o.pivotX, o.pivotY, o.pivotZ) : ToCameraSpace(CameraMatrix, CameraPos, o.x, o.y, o.z);
  const s64 radius = o.radius;
  // DrawDistance counts steps of 8 units: a sphere of radius 80 at depth 880 compares as 100.
  if (((c.z - radius) >> 3) > DrawDistance || c.z < -radius) return true;
  // A sphere around the eye can have its centre at depth 0 or less, which must not reach the
  // divisions.
  const s32 z = std::max(c.z, 1);
  const s64 column = ProjectColumn(c.x, z), row = ProjectRow(c.y, z);
  const s64 s = radius * ViewScaleX / z;
  return column - s > ViewClipRight || column + s < ViewClipLeft || row - s > ViewClipBottom ||
         row + s < ViewClipTop;
}

}  // namespace tarvex::world_pass
