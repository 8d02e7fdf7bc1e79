// What the software world pass's emitters share (some with the drawers of
// models and items at a place): the bucket bound, the weather flash on lit
// corners and the effect pages. What it shares with the Direct3D pass over
// the same objects is in scene/track_objects.h.
#pragma once

#include <algorithm>

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "platform/types.h"
#include "race/race_state.h"
#include "race/effects/weather.h"
#include "base/tables.h"
#include "scene/track_objects.h"
#include "softrender/draw_list.h"

namespace tarvex::world_pass {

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

inline u8 EffectsPage() { return static_cast<u8>(TPageRole[TPSLOT_EFFECTS]); }
inline u8 IconsPage() { return static_cast<u8>(TPageRole[TPSLOT_ICONS]); }

// The corners of the shadow cell in 16.16 (the last texel's far edge just
// inside the cell).
inline constexpr s32 ShadowU0 = 96 << 16, ShadowU1 = (128 << 16) - 1;
inline constexpr s32 ShadowV0 = 208 << 16, ShadowV1 = (240 << 16) - 1;

}  // namespace tarvex::world_pass
