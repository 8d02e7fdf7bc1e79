#include "assets/lighting_tints.h"

#include <algorithm>

#include "assets/character_models.h"
#include "assets/track.h"
#include "display/framework.h"
#include "base/debug_log.h"

namespace tarvex {

namespace {

// The brightest channel value a tint keeps: 255.99 in 13 fraction bits.
constexpr s32 kChannelMax = 256 * 8192 - 1;

// The three channel deltas of a light colour (0-255 a channel), in whole
// units, by the rule of the colours they tint; in Direct3D every delta is a
// further 96 units up.
struct TintDeltas {
  s32 d[3];
};
TintDeltas MakeDeltas(s32 r, s32 g, s32 b, s32 (*delta)(s32)) {
  TintDeltas t{{0, 0, 0}};
  if (r != 0 || g != 0 || b != 0) t = {{delta(r), delta(g), delta(b)}};
  if (!UsesSoftwareRenderer()) {
    for (s32& d : t.d) d += 96;
  }
  return t;
}

// Adds the deltas (plus half a unit) to each channel, clamped to 0-255.99.
void ApplyTint(s32& r, s32& g, s32& b, const TintDeltas& t) {
  s32* channel[3] = {&r, &g, &b};
  for (int c = 0; c < 3; ++c) {
    const s64 value = s64{*channel[c]} + s64{t.d[c]} * 8192 + 4096;
    *channel[c] = static_cast<s32>(std::clamp<s64>(value, 0, kChannelMax));
  }
}

s32 TrackDelta(s32 c) { return (c - 128) / 8; }
s32 CharacterDelta(s32 c) { return c / 8 - 16; }

}  // namespace

void TintTrackGourauds(s32 r, s32 g, s32 b) {
  DebugLog("TintTrackGourauds\n");
  // At 8 bits per pixel the colour tables carry the lighting.
  if (SBPP == 8 || TrackVertices == nullptr) return;
  const TintDeltas t = MakeDeltas(r, g, b, TrackDelta);
  const s32 count = std::clamp(TrackVertexCount, 0, TrackVertexMax);
  for (s32 i = 0; i < count; ++i) {
    TrackVertex& v = TrackVertices[i];
    ApplyTint(v.r, v.g, v.b, t);
  }
}

void TintCharacterGouraudTables(s32 r, s32 g, s32 b) {
  DebugLog("TintCharacterGouraudTables\n");
  if (SBPP == 8) return;
  const TintDeltas t = MakeDeltas(r, g, b, CharacterDelta);
  const s32 count = std::clamp(MODELVERTEXCOUNT, 0, ModelVertexMax) * GouraudDirections;
  for (s32 i = 0; i < count; ++i) {
    GouraudColour& c = ModelGouraud[i];
    ApplyTint(c.r, c.g, c.b, t);
  }
}

}  // namespace tarvex
