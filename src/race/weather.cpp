#include "race/weather.h"

#include "shell/unbuilt.h"

namespace tarvex {

s32 LightningFrames = 0;

void PXL_DrawWeather(s32 view) { Unbuilt("PXL_DrawWeather", {view}); }

}  // namespace tarvex
