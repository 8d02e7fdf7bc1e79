// Racer animation and face blinking.
#pragma once

#include "race/race_state.h"

namespace tarvex {

void SelectRacerAnimation(Racer* racer);
void UpdateBlinkTimers(Racer* racers, s32 count);

}  // namespace tarvex
