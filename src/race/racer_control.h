// Racer control from pad words, racer-racer collision, homing attacks and the
// computer drivers.
#pragma once

#include "race/race_state.h"

namespace tarvex {

void UpdateRacerControl(Racer* racer, u16 pad);
void CollideRacers(s32 a, s32 b);
void UpdateHomingAttacks();
void UpdateComputerRival();
void UpdateComputerRacers();

}  // namespace tarvex
