#include "assets/lighting_tints.h"

#include <algorithm>
#include <cstdlib>

#include "assets/character_models.h"
#include "assets/level_start.h"
#include "assets/texture_pages.h"
#include "display/framework.h"
#include "race/course_light.h"
#include "race/race_state.h"
#include "race/weather.h"
#include "raster/palette.h"
#include "shell/unbuilt.h"

namespace tarvex {

s32 ParallaxReflectionReady = 0;
float ParallaxReflectionRows[ParallaxReflectionRowMax];

void TintTrackGourauds(s32 r, s32 g, s32 b) { Unbuilt("TintTrackGourauds", {r, g, b}); }

void LightCharacter(Racer* racer) {
  if (racer == nullptr || racer->type < 0 || racer->type >= CharacterModelMax) return;
  const CharacterModel& m = CharacterModels[racer->type];
  // A model whose vertices do not lie inside the arrays has no colours to set.
  if (m.firstVertex < 0 || m.vertexCount <= 0 || s64{m.firstVertex} + m.vertexCount > ModelVertexMax) return;
  // The light's direction as a 12-bit angle, and the block of the 32 that
  // lights the model from there.
  const s32 light = static_cast<s32>(s64{LightSourceX} * 4095 / 3328);
  const s32 k = ((racer->heading - light) & 4095) >> 7;
  const s32 block = (47 - k) & 31;
  const GouraudColour* from =
      ModelGouraud + static_cast<std::size_t>(m.firstVertex) * GouraudDirections +
      static_cast<std::size_t>(block) * static_cast<std::size_t>(m.vertexCount);
  TrackVertex* to = ModelVertices + m.firstVertex;
  const bool flash = Course != 5 && LightningFrames != 0;
  constexpr s32 kBrightest = 256 * 8192 - 1;
  for (s32 i = 0; i < m.vertexCount; ++i) {
    s32 rgb[3] = {from[i].r, from[i].g, from[i].b};
    if (flash) {
      for (int c = 0; c < 3; ++c) rgb[c] = static_cast<s32>(std::min<s64>(s64{rgb[c]} + LightningLight[c], kBrightest));
    }
    to[i].r = rgb[0];
    to[i].g = rgb[1];
    to[i].b = rgb[2];
  }
}

namespace {

// Frees the old reflection and allocates one of the sky picture's size;
// false (and no reflection) when that fails.
bool AllocateReflection() {
  std::free(ParallaxBuffer2);
  ParallaxBuffer2 = nullptr;
  ParallaxReflectionReady = 0;
  if (ParallaxBufferSize <= 0) return false;
  ParallaxBuffer2 = std::malloc(static_cast<std::size_t>(ParallaxBufferSize));
  return ParallaxBuffer2 != nullptr;
}

// The pixels of the sky picture both pictures hold: the picture's rows, or
// none when its size does not cover ParallaxWidth x ParallaxHeight.
s64 SkyRows(s64 bytesPerPixel) {
  if (ParallaxBuffer == nullptr || ParallaxWidth <= 0 || ParallaxHeight <= 0) return 0;
  if (s64(ParallaxWidth) * ParallaxHeight * bytesPerPixel > ParallaxBufferSize) return 0;
  return ParallaxHeight;
}

}  // namespace

void PXL_BuildParallaxReflection() {
  if (SBPP == 8) {
    PXL_BuildParallaxReflection8();
    return;
  }
  if (AllocateReflection()) {
    ParallaxReflectionReady = 1;
    const s64 rows = SkyRows(2);
    const s32 h = ParallaxHeight > 0 ? ParallaxHeight : 1;
    // The tint per row in 20 fraction bits, falling from (3.99, 7.99, 15.99)
    // towards (0.99, 1.99, 3.99) over the picture.
    s32 red = 4 * (1 << 20) - 1, green = 8 * (1 << 20) - 1, blue = 16 * (1 << 20) - 1;
    const s32 redStep = -(3 * (1 << 20) + 65535) / h;
    const s32 greenStep = -(6 * (1 << 20) + 65535) / h;
    const s32 blueStep = -(12 * (1 << 20) + 65535) / h;
    const u16* in = static_cast<const u16*>(ParallaxBuffer);
    u16* out = static_cast<u16*>(ParallaxBuffer2);
    for (s64 y = 0; y < rows; ++y) {
      u16 tint, mask;
      if (SBPP == 16) {
        tint = static_cast<u16>(((red >> 20) << 11) + ((green >> 19) << 5) + (blue >> 20));
        mask = 0x7BEF;
      } else {
        tint = static_cast<u16>(((red >> 20) << 10) | ((green >> 20) << 5) | (blue >> 20));
        mask = 0x3DEF;
      }
      for (s32 x = 0; x < ParallaxWidth; ++x, ++in, ++out) {
        *out = static_cast<u16>(((*in >> 1) & mask) + tint);
      }
      red += redStep;
      green += greenStep;
      blue += blueStep;
    }
  }
  const s32 rows = std::min(ParallaxHeight, ParallaxReflectionRowMax);
  if (rows <= 0) return;
  const float step = 192.0f / static_cast<float>(ParallaxHeight);
  for (s32 i = 0; i < rows; ++i) {
    ParallaxReflectionRows[i] = 150.0f / (64.0f + static_cast<float>(i) * step);
  }
}

void PXL_BuildParallaxReflection8() {
  if (!AllocateReflection()) return;
  if (InverseColourMap == nullptr) {
    // No colour map to bring the darkened colours back to the palette: the
    // sea is drawn from the sky picture itself.
    std::free(ParallaxBuffer2);
    ParallaxBuffer2 = nullptr;
    return;
  }
  ParallaxReflectionReady = 1;
  const u8* in = static_cast<const u8*>(ParallaxBuffer);
  u8* out = static_cast<u8*>(ParallaxBuffer2);
  const s64 pixels = SkyRows(1) * ParallaxWidth;
  for (s64 i = 0; i < pixels; ++i) {
    const PALETTEENTRY& c = BasePalette[in[i]];
    const s32 r = std::max(c.peRed - 64, 0), g = std::max(c.peGreen - 32, 0), b = c.peBlue;
    out[i] = InverseColourMap[(r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)];
  }
}

}  // namespace tarvex
