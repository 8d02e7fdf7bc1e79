// The weather in the software renderer: each view's share of the rain drops
// or snow flakes as camera-facing sprites in its depth buckets.
#include "softrender/weather_pass.h"

#include <algorithm>
#include <cstdlib>

#include "display/framework.h"
#include "base/network_mode.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "race/effects/weather.h"
#include "softrender/draw_list.h"
#include "softrender/world_pass_internal.h"

namespace tarvex {

using namespace world_pass;

void PXL_DrawWeather(s32 view) {
  if (!WeatherFalls() || Weather == 0) return;
  PXL_DrawWeatherParticles(view);
}

void PXL_DrawWeatherParticles(s32 view) {
  s32 first = 0, end = WeatherParticleCount;
  if (!NetworkGame()) {
    if (view < 0 || view > 3) return;
    first = std::max<s32>(WeatherSplit[view], 0);
    end = std::min<s32>(WeatherSplit[view + 1], WeatherParticleCount);
  }
  // The widest a sprite may be on screen, per world unit of its half width.
  const s64 cap = ViewCount < 3 ? s64{ScreenScale} * 4 : s64{ViewWidth} * 4 / (SWIDTH > 0 ? SWIDTH : 1);
  for (s32 i = first; i < end; ++i) {
    DrawPoly* out = NextDrawPoly();
    if (out == nullptr) return;
    WeatherParticle& p = WeatherParticles[i];
    p.onScreen = 0;
    if (p.y < 0) continue;
    const ViewSpacePoint c = ToCameraSpace(CameraMatrix, CameraPos, p.x >> 8, p.y >> 8, p.z >> 8);
    if (c.z <= 0) continue;
    const s64 bucket = c.z / 8 + 32;
    if (!BucketDrawn(bucket)) continue;
    const s32 left = ProjectColumn(c.x - p.halfWidth, c.z), right = ProjectColumn(c.x + p.halfWidth, c.z);
    const s32 top = ProjectRow(c.y + p.halfHeight, c.z), bottom = ProjectRow(c.y - p.halfHeight, c.z);
    if (left == right || top == bottom) continue;
    p.onScreen = 1;
    if (std::llabs(s64{right} - left) > cap * p.halfWidth) continue;
    if (SpriteOffView(left, top, right, bottom)) continue;
    SetSpriteCard(out, left, top, right, bottom, p.u << 16, p.v << 16, (p.u + p.cellWidth - 1) << 16,
                  (p.v + p.cellHeight - 1) << 16);
    out->flags = p.flags;
    out->tpage = p.page;
    LinkDrawPoly(static_cast<s32>(bucket));
  }
}

}  // namespace tarvex
