#include "race/weather.h"

namespace tarvex {

s32 LightningFrames = 0;
s32 LightningLight[3] = {0, 0, 0};

}  // namespace tarvex
