// The weather in the Direct3D renderer: each view's share of the rain drops
// or snow flakes as quads in the effects page's draw bucket.
#include "d3d/weather_particles.h"

#include <algorithm>

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "d3d/buckets.h"
#include "d3d/screen_sprite.h"
#include "d3d/texture_pages.h"
#include "display/framework.h"
#include "base/network_mode.h"
#include "race/cameras/cameras.h"
#include "race/effects/weather.h"
#include "race/race_state.h"
#include "scene/projection.h"

namespace tarvex {

using d3d_quads::PageReady;

namespace {

// Drops and flakes are lit a little below full white and are at most three
// quarters opaque.
constexpr D3DCOLOR kWeatherRGB = 0x00E0E0E0u;
constexpr u32 kWeatherAlpha = 192;

}  // namespace

void D3D_DrawWeather(s32 view) {
  if (!WeatherFalls() || Weather == 0) return;
  D3D_DrawWeatherParticles(view);
}

void D3D_DrawWeatherParticles(s32 view) {
  const s32 effects = TPageRole[TPSLOT_EFFECTS];
  if (!PageReady(effects)) return;
  s32 first = 0, end = WeatherParticleCount;
  if (!NetworkGame()) {
    if (view < 0 || view > 3) return;
    first = std::max<s32>(WeatherSplit[view], 0);
    end = std::min<s32>(WeatherSplit[view + 1], WeatherParticleCount);
  }
  for (s32 i = first; i < end; ++i) {
    WeatherParticle& p = WeatherParticles[i];
    p.onScreen = 0;
    if (p.y < 0) continue;
    const ViewSpacePoint c = ToCameraSpace(CameraMatrix, CameraPos, p.x >> 8, p.y >> 8, p.z >> 8);
    if (c.z <= 0 || c.z > FarClipZ) continue;
    const s32 left = ProjectColumn(c.x - p.halfWidth, c.z), right = ProjectColumn(c.x + p.halfWidth, c.z);
    const s32 top = ProjectRow(c.y + p.halfHeight, c.z), bottom = ProjectRow(c.y - p.halfHeight, c.z);
    // Every particle in front of the camera counts as on screen here, so
    // only those behind it or past the far distance are recycled.
    p.onScreen = 1;
    if (SpriteOffView(left, top, right, bottom)) continue;
    const float d = static_cast<float>(c.z);
    const float sz = d / FarClipZf;
    const D3DCOLOR colour = D3D_DepthFadeAlpha(sz, kWeatherAlpha) << 24 | kWeatherRGB;
    d3d_quads::AppendScreenSprite(p.page, {left, top, right, bottom, sz, 1.0f / d, colour, p.u, p.v, p.cellWidth,
                                           p.cellHeight});
  }
}

}  // namespace tarvex
