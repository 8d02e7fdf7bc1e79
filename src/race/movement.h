// The movement step of one racer over the collision grid.
#pragma once

#include "race/race_state.h"

namespace tarvex {

void MoveCharacter(Racer* racer);
// Racer control inside a channel section, in place of free control.
void SteerInChannel(Racer* racer, u16 pad);

}  // namespace tarvex
