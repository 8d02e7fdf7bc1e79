// What the world pass's emitters share (some with the drawers of models and
// items at a place, and with the Direct3D pass over the same objects): the
// bucket bound, the weather flash on lit corners, the emerald course's colour
// waves, the effect pages, and the track objects' sphere cull and camera
// transform.
#pragma once

#include <algorithm>

#include "assets/level_start.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "platform/types.h"
#include "race/race_state.h"
#include "race/effects/weather.h"
#include "shell/tables.h"
#include "softrender/draw_list.h"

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
  if (GameMode == 2 || o.type != 0) return;
  const u32 end = std::min<u32>(u32{o.firstPoint} + o.pointCount, TrackPointMax);
  for (u32 k = o.firstPoint; k < end; ++k) {
    if (TrackPoints[k].respawnTimer == 0) draw(TrackPoints[k]);
  }
}

// A record is linked only into a bucket from 0 to DrawDistance that lies
// inside the view's 1024.
inline bool BucketDrawn(s64 bucket) {
  return bucket >= 0 && bucket <= DrawDistance && bucket < DrawBucketsPerView;
}

// A vertex light raised by the lightning flash while it lasts, clamped at
// 0x1FFFFF (channel 0 red, 1 green, 2 blue).
inline s32 FlashLight(s32 value, int channel) {
  if (!TintOn()) return value;
  const s64 raised = s64{value} + LightningLight[channel];
  return raised > 0x1FFFFF ? 0x1FFFFF : static_cast<s32>(raised);
}

// The light of one channel of the emerald course's colour wave at a vertex
// coordinate (the world pass and the models drawn at a place).
inline s32 WaveLight(s32 coordinate, s32 phase) {
  return SinTable[(static_cast<u32>(coordinate) + static_cast<u32>(phase)) & 4095] * 64 + 0x100020;
}

inline u8 EffectsPage() { return static_cast<u8>(TPageRole[TPSLOT_EFFECTS]); }
inline u8 IconsPage() { return static_cast<u8>(TPageRole[TPSLOT_ICONS]); }

// The corners of the shadow cell in 16.16 (the last texel's far edge just
// inside the cell).
inline constexpr s32 ShadowU0 = 96 << 16, ShadowU1 = (128 << 16) - 1;
inline constexpr s32 ShadowV0 = 208 << 16, ShadowV1 = (240 << 16) - 1;

}  // namespace tarvex::world_pass
