// The movement step of one racer over the collision grid.
#pragma once

#include "race/race_state.h"

namespace tarvex {

void MoveCharacter(Racer* racer);

}  // namespace tarvex
