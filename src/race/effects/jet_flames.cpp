// The exhaust flames of characters 5, 7 and 8: fixed quads of their models
// whose texture coordinates are moved over four flicker cells of the
// character page, and down the flame picture as the racer speeds up.
//
// The scroll is relative: each character's last v base is kept, and the
// polygons keep theirs, for as long as the loaded models live.
#include <algorithm>

#include "assets/character_models.h"
#include "race/effects/racer_effects.h"

namespace tarvex {

s32 JetFlameV[3] = {96 * 65536, 96 * 65536, 96 * 65536};

namespace {

// The flame polygons of a jet character's model.
struct FlameQuads {
  s32 model;
  s32 first;
  s32 count;
};
constexpr FlameQuads kFlames[3] = {{5, 48, 4}, {7, 28, 4}, {8, 56, 8}};

// The flame polygons of jet character k (0-2), or null when its model does
// not hold them all.
TrackPolygon* FlamePolygons(int k) {
  const FlameQuads& f = kFlames[k];
  const CharacterModel& m = CharacterModels[f.model];
  const s64 first = s64{m.firstPolygon} + f.first;
  const s64 loaded = std::clamp<s32>(MODELPOLYGONCOUNT, 0, ModelPolygonMax);
  if (m.firstPolygon < 0 || m.polygonCount < f.first + f.count || first + f.count > loaded) return nullptr;
  return &ModelPolygons[first];
}

// Four flicker cells, 8 texels wide, from u 128.
s32 FlickerU() { return ((AnimFrame & 3) * 8 + 128) * 65536; }

void ScrollFlame(int k, s32 vNew) {
  TrackPolygon* polygons = FlamePolygons(k);
  if (polygons == nullptr) return;
  ScrollQuadUVs(polygons, kFlames[k].count, FlickerU(), JetFlameV[k], vNew);
  JetFlameV[k] = vNew;
}

// In the race: the flame's v base rises from 96 by up to 32 texels with
// the forward speed (a longer flame), by half on every third frame.
void RaceFlame(int k, const Racer* racer) {
  if (racer == nullptr) return;
  s32 b = std::clamp(racer->speedFwd >> 11, 0, 32);
  if (FrameCounters[2] == 0) b /= 2;
  ScrollFlame(k, racer->speedFwd > 0 ? (96 - b) * 65536 : 96 * 65536);
}

}  // namespace

void ScrollQuadUVs(TrackPolygon* first, s32 count, s32 uBase, s32 vOld, s32 vNew) {
  if (first == nullptr) return;
  for (s32 n = 0; n < count; ++n) {
    for (PolygonUV& c : first[n].uv) {
      c.u = WrapAdd(c.u & 0x7FFFF, uBase);
      c.v = WrapAdd(WrapSub(c.v, vOld), vNew);
    }
  }
}

void AnimateJetFlameChar5(Racer* racer) { RaceFlame(0, racer); }
void AnimateJetFlameChar7(Racer* racer) { RaceFlame(1, racer); }
void AnimateJetFlameChar8(Racer* racer) { RaceFlame(2, racer); }

void RestJetFlames() {
  for (int k = 0; k < 3; ++k) ScrollQuadUVs(FlamePolygons(k), kFlames[k].count, 160 * 65536, 0, 0);
}

void AnimateJetFlames(Racer* racer) {
  if (racer == nullptr) return;
  const int k = racer->type == 5 ? 0 : racer->type == 7 ? 1 : racer->type == 8 ? 2 : -1;
  if (k < 0) return;
  ScrollFlame(k, (AnimFrame % 3 == 0 ? 80 : 64) * 65536);
}

}  // namespace tarvex
