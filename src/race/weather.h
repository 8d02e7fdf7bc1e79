// Weather, lightning, ground effects and the course light. The weather
// itself arrives with its own code; the lightning flash count is kept here
// so the race start can clear it.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Frames of lightning flash left; 0 = none.
extern s32 LightningFrames;
// The flash's light per channel (red, green, blue): its colour x 8192 + 4096,
// added to lit vertex colours while LightningFrames is not 0.
extern s32 LightningLight[3];

// Software: the view's weather particles as sprites in its buckets.
void PXL_DrawWeather(s32 view);

}  // namespace tarvex
