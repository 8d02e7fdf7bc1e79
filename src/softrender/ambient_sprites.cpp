// The software drawer of the ambient particles: one screen-aligned sprite
// record a particle, linked into the current view's buckets.
#include "softrender/ambient_sprites.h"

#include <cstdlib>

#include "assets/level_state.h"
#include "display/framework.h"
#include "race/effects/ambient_particles.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "softrender/draw_list.h"

namespace tarvex {

namespace {

// The widest a sprite may be on screen, per world unit of its half width:
// five times the view's share of the game view (its height with two views
// side by side, else its width). A game view not yet sized counts as the
// whole screen.
s64 SizeCap() {
  const bool sideBySide = ViewCount == 2 && SplitSideBySide == 1;
  const s64 view = sideBySide ? ViewHeight : ViewWidth;
  s64 game = sideBySide ? GameViewHeight : GameViewWidth;
  if (game <= 0) game = sideBySide ? SHEIGHT : SWIDTH;
  return game > 0 ? view * 5 / game : 5;
}

}  // namespace

void PXL_DrawAmbientParticles() {
  const s64 cap = SizeCap();
  for (const AmbientParticle& p : AmbientParticles) {
    DrawPoly* out = NextDrawPoly();
    if (out == nullptr) return;
    if (p.active == 0 || p.life == 0) continue;
    const ViewSpacePoint c = ToCameraSpace(CameraMatrix, CameraPos, p.x >> 8, p.y >> 8, p.z >> 8);
    if (c.z < 1) continue;
    const s32 bucket = PointBucket(c.z, 24);
    if (bucket > DrawDistance) continue;
    const s32 w = p.halfWidth, h = p.halfHeight;
    const s32 left = ProjectColumn(c.x - w, c.z), right = ProjectColumn(c.x + w, c.z);
    const s32 top = ProjectRow(c.y + h, c.z), bottom = ProjectRow(c.y - h, c.z);
    if (left == right || top == bottom) continue;
    // Too close to the eye.
    if (std::llabs(s64{left} - right) > w * cap) continue;
    if (SpriteOffView(left, top, right, bottom)) continue;
    const s32 u0 = p.u << 16, v0 = p.v << 16, size = (p.cellSize << 16) - 1;
    SetSpriteCard(out, left, top, right, bottom, u0, v0, u0 + size, v0 + size);
    out->tpage = p.page;
    // Far particles are drawn half transparent.
    out->flags = static_cast<u16>(p.flags | (bucket > DepthBand[4] ? POLY_HALFBLEND : 0));
    LinkDrawPoly(bucket);
  }
}

}  // namespace tarvex
