/*
 * Hands both movement steps to Unbuilt by name.
 */
#include "race/movement.h"

#include "shell/unbuilt.h"

namespace tarvex {

// The subtraction yields an index only if racer points into Players.
void MoveCharacter(Racer* racer) { Unbuilt("MoveCharacter", {racer - Players}); }
void SteerInChannel(Racer* racer, u16 pad) { Unbuilt("SteerInChannel", {racer - Players, pad}); }

}  // namespace tarvex
