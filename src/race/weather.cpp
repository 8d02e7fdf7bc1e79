#include "race/weather.h"

namespace tarvex {

s32 LightningFrames = 0;

}  // namespace tarvex
