#include "assets/lighting_tints.h"

#include <algorithm>
#include <cstdlib>

#include "assets/character_models.h"
#include "assets/level_start.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "display/framework.h"
#include "race/effects/course_light.h"
#include "race/race_state.h"
#include "race/effects/weather.h"
#include "raster/palette.h"
#include "base/debug_log.h"

namespace tarvex {

s32 ParallaxReflectionReady = 0;
float ParallaxReflectionRows[ParallaxReflectionRowMax];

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
  if (RenderMode == RENDER_D3D) {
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

// The model of a racer's character, or null for a type outside the ten.
const CharacterModel* RacerModel(const Racer& racer) {
  if (racer.type < 0 || racer.type >= CharacterModelMax) return nullptr;
  const CharacterModel& m = CharacterModels[racer.type];
  if (m.vertexCount <= 0 || m.firstVertex < 0 || m.vertexCount > ModelVertexMax - m.firstVertex) return nullptr;
  return &m;
}

// The first gouraud colour of direction block `block` of model m.
const GouraudColour* GouraudBlock(const CharacterModel& m, s32 block) {
  return ModelGouraud + static_cast<std::size_t>(m.firstVertex) * GouraudDirections +
         static_cast<std::size_t>(block) * static_cast<std::size_t>(m.vertexCount);
}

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

void LightCharacter(const Racer* racer) {
  if (racer == nullptr) return;
  const CharacterModel* m = RacerModel(*racer);
  if (m == nullptr) return;
  // The block facing the light: the light's place on the sky picture as a
  // 12-bit direction, against the racer's heading.
  const s32 light = LightSourceX * 4095 / 3328;
  const s32 k = static_cast<s32>((static_cast<u32>(racer->heading) - static_cast<u32>(light)) & 4095) >> 7;
  const GouraudColour* in = GouraudBlock(*m, (47 - k) & 31);
  TrackVertex* out = ModelVertices + m->firstVertex;
  // The lightning flash brightens every racer except on the emerald course.
  const bool flash = Course != 5 && TintOn();
  for (s32 i = 0; i < m->vertexCount; ++i) {
    if (flash) {
      out[i].r = static_cast<s32>(std::min<s64>(s64{in[i].r} + LightningLight[0], kChannelMax));
      out[i].g = static_cast<s32>(std::min<s64>(s64{in[i].g} + LightningLight[1], kChannelMax));
      out[i].b = static_cast<s32>(std::min<s64>(s64{in[i].b} + LightningLight[2], kChannelMax));
    } else {
      out[i].r = in[i].r;
      out[i].g = in[i].g;
      out[i].b = in[i].b;
    }
  }
}

void ApplyCharacterGouraud(const Racer* racer) {
  if (racer == nullptr) return;
  const CharacterModel* m = RacerModel(*racer);
  if (m == nullptr) return;
  const s32 heading = racer->heading & 4095;
  const GouraudColour* in = GouraudBlock(*m, 31 - (heading >> 7));
  TrackVertex* out = ModelVertices + m->firstVertex;
  for (s32 i = 0; i < m->vertexCount; ++i) {
    out[i].r = in[i].r;
    out[i].g = in[i].g;
    out[i].b = in[i].b;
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
