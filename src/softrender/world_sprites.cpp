// Camera-facing sprites of the world pass: the rings of the sections, the
// rings flying toward a magnet, and the effect particles.
#include <cstdlib>

#include "display/framework.h"
#include "race/cameras/cameras.h"
#include "race/items/collectables.h"
#include "race/race_state.h"
#include "race/effects/racer_effects.h"
#include "softrender/draw_list.h"
#include "softrender/world_pass.h"
#include "softrender/world_pass_internal.h"

namespace tarvex {

using namespace world_pass;

namespace {

// The screen rectangle of a square of half size h around a camera-space
// point at depth z >= 1.
struct WorldSpriteRect {
  s32 left, top, right, bottom;
};

WorldSpriteRect SpriteAround(const ViewSpacePoint& c, s32 h) {
  return {ProjectColumn(c.x - h, c.z), ProjectRow(c.y + h, c.z), ProjectColumn(c.x + h, c.z),
          ProjectRow(c.y - h, c.z)};
}

void SetSpriteCorners(DrawPoly* out, const WorldSpriteRect& r, s32 u0, s32 v0, s32 u1, s32 v1) {
  SetSpriteCard(out, r.left, r.top, r.right, r.bottom, u0, v0, u1, v1);
}

// A 24.8 point with y stored pointing down, in world units with y up.
ViewSpacePoint FixedPointInCameraSpace(s32 x, s32 y, s32 z) {
  return ToCameraSpace(CameraMatrix, CameraPos, x >> 8, static_cast<s32>((-s64{y}) >> 8), z >> 8);
}

}  // namespace

void PXL_DrawWorldSprite(s32 x, s32 y, s32 z) {
  DrawPoly* out = NextDrawPoly();
  if (out == nullptr) return;
  const ViewSpacePoint c = ToCameraSpace(CameraMatrix, CameraPos, x, y, z);
  if (c.z < 1) return;
  const s32 bucket = c.z >> 3;
  if (!BucketDrawn(bucket)) return;
  const WorldSpriteRect r = SpriteAround(c, 12);
  if (r.left == r.right || r.top == r.bottom) return;
  if (SpriteOffView(r.left, r.top, r.right, r.bottom)) return;
  // The ring's animation cell: column EffectCycle16 of the top row of 16 x
  // 16 cells, a quarter texel inside each edge.
  const s32 cellU = EffectCycle16 << 20;
  SetSpriteCorners(out, r, cellU + 0x4000, 0x4000, cellU + 0xFC000, 0xFC000);
  out->flags = POLY_SPRITE;
  out->tpage = EffectsPage();
  LinkDrawPoly(bucket);
}

void PXL_DrawPointSprites(HomingCollectable* list) {
  for (int i = 0; i < HomingCollectableCount; ++i) {
    const HomingCollectable& ring = list[i];
    if (ring.life == 0) continue;
    PXL_DrawWorldSprite(ring.x >> 8, static_cast<s32>((-s64{ring.y}) >> 8), ring.z >> 8);
  }
}

void PXL_DrawAnimSprites(Particle* pool) {
  // The widest a particle may be on screen, per world unit of its half size.
  const s64 cap = ViewCount >= 3 ? s64{ViewWidth} * 4 / SWIDTH : s64{ScreenScale} * 4;
  for (int i = 0; i < ParticleCount; ++i) {
    DrawPoly* out = NextDrawPoly();
    if (out == nullptr) return;
    const Particle& p = pool[i];
    if (p.life <= 0) continue;
    const ViewSpacePoint c = FixedPointInCameraSpace(p.x, p.y, p.z);
    if (c.z < 1) continue;
    const s32 bucket = c.z >> 3;
    if (!BucketDrawn(bucket)) continue;
    const s32 h = p.halfSize;
    const WorldSpriteRect r = SpriteAround(c, h);
    if (r.left == r.right || r.top == r.bottom) continue;
    if (std::llabs(s64{r.left} - r.right) > h * cap) continue;
    if (SpriteOffView(r.left, r.top, r.right, r.bottom)) continue;
    // The animation cell: frame is a texel offset, frameStep texels apart;
    // a step of 0 stays on the first cell.
    const s32 cell = p.frameStep != 0 ? p.frame / p.frameStep : 0;
    const s32 u0 = static_cast<s32>((p.firstU + s64{cell} * p.cellSize) * 65536);
    const s32 v0 = p.rowV << 16;
    const s32 size = p.cellSize * 65536 - 1;
    SetSpriteCorners(out, r, u0, v0, u0 + size, v0 + size);
    out->flags = static_cast<u16>(p.flags | POLY_SPRITE);
    out->tpage = p.page;
    LinkDrawPoly(bucket);
  }
}

}  // namespace tarvex
