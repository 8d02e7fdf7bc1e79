// What both renderers' world passes share over the course's track objects:
// the camera transform of the stored vertex values, the objects' sphere
// cull, the rings standing on a section and the emerald course's colour
// waves.
#pragma once

#include <algorithm>

#include "assets/track.h"
#include "platform/types.h"
#include "race/race_state.h"
#include "scene/projection.h"
#include "base/tables.h"

namespace tarvex::world_pass {

// Camera space of a world point for the stored vertex values: each sum
// shifted down by 12 bits (arithmetic shift).
ViewSpacePoint VertexCameraSpace(s64 x, s64 y, s64 z);

// The object's bounding sphere (about its pivot for a moving object) lies
// beyond the draw distance, behind the eye or off the current view.
bool SphereCulled(const TrackObject& o);

// Calls draw(ring) for each ring standing on a section (its respawn timer
// 0); other objects have none, and none are drawn in time attack. The
// section's range of points is cut at the end of the point array.
template <class Draw>
void ForEachStandingRing(const TrackObject& o, Draw draw) {
  if (GameMode == MODE_TIME_ATTACK || o.type != 0) return;
  const u32 end = std::min<u32>(u32{o.firstPoint} + o.pointCount, TrackPointMax);
  for (u32 k = o.firstPoint; k < end; ++k) {
    if (TrackPoints[k].respawnTimer == 0) draw(TrackPoints[k]);
  }
}

// The light of one channel of the emerald course's colour wave at a vertex
// coordinate (the world passes and the models drawn at a place).
inline s32 WaveLight(s32 coordinate, s32 phase) {
  return SinTable[(static_cast<u32>(coordinate) + static_cast<u32>(phase)) & 4095] * 64 + 0x100020;
}

}  // namespace tarvex::world_pass
