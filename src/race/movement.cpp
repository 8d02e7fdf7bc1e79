#include "race/movement.h"

#include "shell/unbuilt.h"

namespace tarvex {

void MoveCharacter(Racer* racer) { Unbuilt("MoveCharacter", {racer - Players}); }

}  // namespace tarvex
