/*
 * Overwrites the page and corner coordinates of the listed polygons directly in the shared
 * ModelPolygons array, so racers of the same type share whichever patch was applied last.
 */
#include "race/racers/face_patch.h"

#include "assets/character_models.h"
#include "assets/texture_pages.h"

namespace tarvex {

s32 FacePatchCoordinate(s32 texel) {
  // Texel 24 gives 0x180000, while 11 gives 0xBFFFF, one step short of 12.
  const u32 whole = static_cast<u32>(texel) << 16;
  return static_cast<s32>((texel & 1) != 0 ? whole + 65535u : whole);
}

void ApplyFacePatch(Racer* racer, const FacePatch* list) {
  // Characters without a face have null lists and keep their polygons unchanged.
  if (racer == nullptr || list == nullptr) return;
  if (racer->type < 0 || racer->type >= CharacterModelMax) return;
  const CharacterModel& model = CharacterModels[racer->type];
  for (const FacePatch* p = list; p->polygon != -1; ++p) {
    if (p->polygon < 0 || p->polygon >= model.polygonCount) continue;
    // Summed in 64 bits so that a large firstPolygon cannot wrap past the bounds check below.
    const s64 index = static_cast<s64>(model.firstPolygon) + p->polygon;
    if (model.firstPolygon < 0 || index >= MODELPOLYGONCOUNT || index >= ModelPolygonMax) continue;
    TrackPolygon& polygon = ModelPolygons[index];
    polygon.page = static_cast<u8>(TPageRole[p->pageSelect != 0 ? TPSLOT_PLAYER1 : TPSLOT_PLAYER0]);
    for (int k = 0; k < 4; ++k) {
      polygon.uv[k].u = FacePatchCoordinate(p->uv[2 * k]);
      polygon.uv[k].v = FacePatchCoordinate(p->uv[2 * k + 1]);
    }
  }
}

}  // namespace tarvex
