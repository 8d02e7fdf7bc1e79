// Weather, lightning, ground effects and the course light. The weather
// itself arrives with its own code; the lightning flash count is kept here
// so the race start can clear it.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Frames of lightning flash left; 0 = none.
extern s32 LightningFrames;

// Software: the view's weather particles as sprites in its buckets.
void PXL_DrawWeather(s32 view);

}  // namespace tarvex
