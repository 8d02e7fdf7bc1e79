#include "race/racers/racer_light.h"

#include <algorithm>
#include <cstddef>

#include "assets/character_models.h"
#include "assets/course_light.h"
#include "assets/track.h"
#include "race/effects/weather.h"
#include "race/race_state.h"

namespace tarvex {

namespace {

// The brightest channel value the lightning flash lifts a colour to: 255.99
// in 13 fraction bits.
constexpr s32 kChannelMax = 256 * 8192 - 1;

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
  const bool flash = Course != COURSE_EMERALD && TintOn();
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

}  // namespace tarvex
