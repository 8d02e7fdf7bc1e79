// The Direct3D drawer of the weather (race/effects/weather.h).
#pragma once

#include "platform/types.h"

namespace tarvex {

// The view's weather particles as quads in the effects page's draw bucket.
void D3D_DrawWeather(s32 view);

}  // namespace tarvex
