// The Direct3D drawer of the weather (race/effects/weather.h).
#pragma once

#include "platform/types.h"

namespace tarvex {

// The view's weather particles, where weather falls in this race.
void D3D_DrawWeather(s32 view);
// The view's share of the rain drops or snow flakes (all of them in a
// network game) as quads in their page's draw bucket, fading out with
// distance; marks each particle on or off screen for the next update.
void D3D_DrawWeatherParticles(s32 view);

}  // namespace tarvex
