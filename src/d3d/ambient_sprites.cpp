// The Direct3D drawer of the ambient particles: one screen-aligned quad a
// particle in its page's draw bucket, with no fade and no size limit.
#include "d3d/ambient_sprites.h"

#include "assets/level_state.h"
#include "d3d/screen_sprite.h"
#include "d3d/texture_pages.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "race/cameras/cameras.h"
#include "race/effects/ambient_particles.h"
#include "scene/projection.h"

namespace tarvex {

using d3d_quads::PageReady;

namespace {

// The particles are lit a little below full white; additive sparkles are
// three quarters opaque and half-blended puffs half.
D3DCOLOR AmbientColour(u16 flags) {
  u32 alpha = 0xFF;
  if ((flags & POLY_ADDITIVE) != 0) {
    alpha = 0xC0;
  } else if ((flags & POLY_HALFBLEND) != 0) {
    alpha = 0x80;
  }
  return alpha << 24 | 0x00E0E0E0u;
}

}  // namespace

void D3D_DrawAmbientParticles() {
  for (const AmbientParticle& p : AmbientParticles) {
    if (p.active == 0 || p.life == 0) continue;
    if (!PageReady(p.page)) continue;
    const ViewSpacePoint c = ToCameraSpace(CameraMatrix, CameraPos, p.x >> 8, p.y >> 8, p.z >> 8);
    if (c.z < 1 || c.z > FarClipZ) continue;
    const s32 w = p.halfWidth, h = p.halfHeight;
    const s32 left = ProjectColumn(c.x - w, c.z), right = ProjectColumn(c.x + w, c.z);
    const s32 top = ProjectRow(c.y + h, c.z), bottom = ProjectRow(c.y - h, c.z);
    if (SpriteOffView(left, top, right, bottom)) continue;
    const float z = static_cast<float>(c.z);
    d3d_quads::AppendScreenSprite(p.page, {left, top, right, bottom, z / FarClipZf, 1.0f / z, AmbientColour(p.flags),
                                           p.u, p.v, p.cellSize, p.cellSize});
  }
}

}  // namespace tarvex
