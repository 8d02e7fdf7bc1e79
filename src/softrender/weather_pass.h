// The software drawer of the weather: each view's share of the rain drops or
// snow flakes (race/effects/weather.h) as sprites in its depth buckets.
#pragma once

#include "platform/types.h"

namespace tarvex {

// The view's weather particles, while weather falls in this race.
void PXL_DrawWeather(s32 view);
// The view's weather particles as sprites in its buckets: its WeatherSplit
// range, all of them in a network game.
void PXL_DrawWeatherParticles(s32 view);

}  // namespace tarvex
