#include "d3d/sprites.h"

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "d3d/buckets.h"
#include "d3d/quad_append.h"
#include "d3d/tex_coords.h"
#include "d3d/texture_pages.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "race/cameras/cameras.h"
#include "race/effects/racer_effects.h"
#include "race/items/collectables.h"
#include "race/race_state.h"
#include "scene/projection.h"
#include "scene/racer_points.h"
#include "base/startup_state.h"

namespace tarvex {

using d3d_quads::AppendQuad;
using d3d_quads::PageReady;

namespace {

// Sprites are lit a little below full white, as the scene's faces are.
constexpr D3DCOLOR kSpriteRGB = 0x00E0E0E0u;

// What tells one sprite emitter from another: its half size in world units,
// how far it is pulled toward the camera in front of the model it belongs
// to, the bias taken off the far distance for its depth, its page and texels.
// Fields left out of an initialiser take these defaults.
struct SpriteLook {
  s32 halfWidth = 0, halfHeight = 0;
  s32 pull = 0;
  s32 bias = 0;
  bool rhwFromDepth = false;  // rhw = 1 / sz instead of 1 / pulled depth
  s32 page = 0;
  float tu0 = 0, tv0 = 0, tu1 = 0, tv1 = 0;
  s32 nearAlpha = 255;
};

// The depth fade of the scene (faces fade out between 0.7 and 0.9 of the
// far distance and vanish beyond it; nearer ones keep their own alpha).
s32 DepthFadeAlpha(float sz, s32 nearAlpha) {
  return static_cast<s32>(D3D_DepthFadeAlpha(sz, static_cast<u32>(nearAlpha)));
}

// The texture coordinates of a w x h cell at texel (u, v), each edge inside
// its texel, so that exactly the cell's texels are sampled; false when the
// cell reaches past the page.
bool CellCoords(s32 u, s32 v, s32 w, s32 h, SpriteLook& look) {
  if (w < 1 || h < 1 || u < 0 || v < 0 || u + w > 256 || v + h > 256) return false;
  look.tu0 = TexCoordTable[u];
  look.tu1 = TexCoordTable[u + w - 1];
  look.tv0 = TexCoordTable[v];
  look.tv1 = TexCoordTable[v + h - 1];
  return true;
}

s32 SpriteEffectsPage() { return TPageRole[TPSLOT_EFFECTS]; }

// Projects the sprite around camera-space point c and appends it to its
// page's bucket unless it is behind the camera, beyond the far distance,
// off the view or on a page that cannot be drawn.
void EmitSprite(const ViewSpacePoint& c, const SpriteLook& look) {
  if (c.z < 1 || c.z > FarClipZ) return;
  const s32 left = ProjectColumn(c.x - look.halfWidth, c.z);
  const s32 right = ProjectColumn(c.x + look.halfWidth, c.z);
  const s32 top = ProjectRow(c.y + look.halfHeight, c.z);
  const s32 bottom = ProjectRow(c.y - look.halfHeight, c.z);
  const s32 z = c.z - look.pull;
  if (z < 1) return;
  if (left > ViewClipRight || right < ViewClipLeft || top > ViewClipBottom || bottom < ViewClipTop) return;
  if (!PageReady(look.page)) return;

  const float sz = static_cast<float>(z) / (FarClipZf - static_cast<float>(look.bias));
  const float rhw = look.rhwFromDepth ? 1.0f / sz : 1.0f / static_cast<float>(z);
  const D3DCOLOR colour = static_cast<D3DCOLOR>(DepthFadeAlpha(sz, look.nearAlpha)) << 24 | kSpriteRGB;
  auto corner = [&](s32 x, s32 y, float tu, float tv) {
    D3DTLVERTEX v = {};
    v.sx = static_cast<float>(x);
    v.sy = static_cast<float>(y);
    v.sz = sz;
    v.rhw = rhw;
    v.color = colour;
    v.tu = tu;
    v.tv = tv;
    return v;
  };
  const D3DTLVERTEX corners[4] = {corner(left, top, look.tu0, look.tv0), corner(right, top, look.tu1, look.tv0),
                                  corner(right, bottom, look.tu1, look.tv1),
                                  corner(left, bottom, look.tu0, look.tv1)};
  AppendQuad(look.page, corners);
}

// A racer sprite: centred `height` (20.12) above the racer's position.
ViewSpacePoint RacerSpritePoint(const Racer& racer, s32 height) {
  return racer_pass::RacerPointInCameraSpace(racer.x, s64{racer.y} + height, racer.z);
}

// A point stored in 1/256 world unit with y pointing down.
ViewSpacePoint SpriteFixedPoint(s32 x, s32 y, s32 z) {
  return ToCameraSpace(CameraMatrix, CameraPos, x >> 8, static_cast<s32>((-s64{y}) >> 8), z >> 8);
}

}  // namespace

void D3D_DrawWorldSprite(s32 x, s32 y, s32 z) {
  // The ring's animation: column EffectCycle16 of the top row of 16 x 16
  // cells.
  const float tu0 = static_cast<float>(EffectCycle16) * 0.0625f;
  const SpriteLook look = {.halfWidth = 12,
                           .halfHeight = 12,
                           .pull = 0,
                           .bias = 0,
                           .rhwFromDepth = true,
                           .page = SpriteEffectsPage(),
                           .tu0 = tu0,
                           .tv0 = 0.0f,
                           .tu1 = tu0 + 0.0625f,
                           .tv1 = 0.0625f,
                           .nearAlpha = 255};
  EmitSprite(ToCameraSpace(CameraMatrix, CameraPos, x, y, z), look);
}

void D3D_DrawPointSprites(HomingCollectable* list) {
  for (int i = 0; i < HomingCollectableCount; ++i) {
    const HomingCollectable& ring = list[i];
    if (ring.life == 0) continue;
    D3D_DrawWorldSprite(ring.x >> 8, static_cast<s32>((-s64{ring.y}) >> 8), ring.z >> 8);
  }
}

void D3D_DrawRacerItemIcon(Racer* racer, s32 height, s32 item) {
  // 64 x 32 cells, four to a row from v 144.
  const s64 n = s64{item} - 1;
  SpriteLook look = {.halfWidth = 32, .halfHeight = 16, .pull = 72, .bias = 72, .page = SpriteEffectsPage()};
  if (!CellCoords(static_cast<s32>((n & 3) * 64), static_cast<s32>(144 + (n / 4) * 32), 64, 32, look)) return;
  EmitSprite(RacerSpritePoint(*racer, height), look);
}

void D3D_DrawRacerStatusSprite(Racer* racer, s32 height, s32 count, s32 size) {
  // The aura blinks through the last 59 frames of a timed magnet.
  if (count >= 1 && count <= 59 && FrameCounters[1] != 0) return;
  SpriteLook look = {.halfWidth = 48 - size, .halfHeight = 48 + size, .pull = 72, .bias = 24};
  s32 u, v;
  if (count < 0) {
    // A magnet kept until lost: the fixed cell.
    look.page = SpriteEffectsPage();
    u = 128, v = 176;
    look.nearAlpha = 128;
  } else {
    look.page = TPageRole[TPSLOT_MISC];
    u = (AuraPhase & 3) * 64, v = (AuraPhase / 4) * 64;
    look.nearAlpha = 96;
  }
  if (d3d_alpha == 0) look.nearAlpha = 255;
  if (!CellCoords(u, v, 64, 64, look)) return;
  EmitSprite(RacerSpritePoint(*racer, height), look);
}

void D3D_DrawRacerSurfaceSprite(Racer* racer, s32 height, s32 type) {
  SpriteLook look = {.halfWidth = 40, .halfHeight = 40, .pull = 24, .bias = 24, .page = SpriteEffectsPage()};
  const s32 u = type == 9 ? 192 : 96 + 48 * type;
  const s32 v = type == 9 ? 96 : 48;
  if (!CellCoords(u, v, 48, 48, look)) return;
  EmitSprite(RacerSpritePoint(*racer, height), look);
}

void D3D_DrawAnimSprites(Particle* pool) {
  for (int i = 0; i < ParticleCount; ++i) {
    const Particle& p = pool[i];
    if (p.life <= 0) continue;
    SpriteLook look = {.halfWidth = p.halfSize, .halfHeight = p.halfSize, .pull = 72, .bias = 72, .page = p.page};
    if ((p.flags & POLY_HALFBLEND) != 0) {
      look.nearAlpha = 128;
    } else if ((p.flags & POLY_ADDITIVE) != 0) {
      look.nearAlpha = 192;
    }
    // The animation cell: frame is a texel offset, frameStep texels from one
    // cell to the next; a step of 0 stays on the first cell. The sparks'
    // row of the effects page holds its Direct3D cells 64 texels further on.
    const s64 cell = p.frameStep != 0 ? p.frame / p.frameStep : 0;
    s64 u = p.firstU + cell * p.cellSize;
    if (p.firstU == 0 && p.rowV == 96 && p.page == SpriteEffectsPage()) u += 64;
    if (u < 0 || u > 255) continue;
    if (!CellCoords(static_cast<s32>(u), p.rowV, p.cellSize, p.cellSize, look)) continue;
    EmitSprite(SpriteFixedPoint(p.x, p.y, p.z), look);
  }
}

}  // namespace tarvex
