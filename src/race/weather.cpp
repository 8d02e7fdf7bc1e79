#include "race/weather.h"

#include "shell/unbuilt.h"

namespace tarvex {

s32 LightningFrames = 0;
s32 LightningLight[3] = {0, 0, 0};

void PXL_DrawWeather(s32 view) { Unbuilt("PXL_DrawWeather", {view}); }

}  // namespace tarvex
