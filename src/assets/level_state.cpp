/*
 * Holds the draw distance, sky and tile state that renderers read, and derives two tables from it:
 * depth bands refilled on each SetDrawDistance call, and tile corners that depend on no input.
 */
#include "assets/level_state.h"

namespace tarvex {

s32 DrawDistanceFar = 1023;
s32 DrawDistanceFarAlt = 639;
s32 DrawDistanceNear = 255;
s32 SkyObject = -1;

void* ParallaxBuffer = nullptr;
void* ParallaxBuffer2 = nullptr;

s32 ParallaxWidth = 0;
s32 ParallaxHeight = 0;
s32 ParallaxPitch = 0;

s32 DrawDistance = 0;
s32 FarClipZ = 0;
float FarClipZf = 0.0f;
s32 DepthBand[DepthBandCount];
float DepthBandScale[DepthBandCount];

float TileUVs[TileUVCount][8];

s32 MultiplayerRace = 0;
s32 CourseBestLap = 0;
s32 CourseBestLapByType[10];

void SetDrawDistance(s32 distance) {
  DrawDistance = distance;
  FarClipZ = distance * 8;
  FarClipZf = static_cast<float>(FarClipZ);
  const s32 step = distance / 32;
  // Bands run from far to near: 1023 gives step 31 and bands 1024, 993 down to 559. The + 1 keeps
  // the divisor below nonzero at distance 0.
  s32 band = distance + 1;
  for (int i = 0; i < DepthBandCount; ++i) {
    DepthBand[i] = band;
    DepthBandScale[i] = static_cast<float>(1.0 / (8.0 * band));
    band -= step;
  }
}

void BuildTileUVTable() {
  // Insets each corner so sampling stays off neighbouring tiles: tile 9 spans 0.126 to 0.249 both
  // ways.
  constexpr float e = 0.001f;
  constexpr float eighth = 0.125f;
  for (int i = 0; i < TileUVCount; ++i) {
    const float c = static_cast<float>(i & 7) / 8.0f;
    const float r = static_cast<float>((i >> 3) & 7) / 8.0f;
    const float corners[8] = {c + e, r + e, c + eighth - e, r + e, c + eighth - e, r + eighth - e, c + e, r + eighth - e};
    for (int k = 0; k < 8; ++k) TileUVs[i][k] = corners[k];
  }
}

}  // namespace tarvex
