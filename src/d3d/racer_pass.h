// The racer pass of one race view: each racer's shadow, sprites, trail and
// model, then the name markers of network play.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct Racer;

// Racers 0 to count - 1 of Players.
void D3D_DrawRacers(s32 count);
// The ground shadow under a racer.
void D3D_DrawRacerShadow(Racer* racer);
// The afterimage trail of racer `racerIndex`.
void D3D_DrawRacerTrail(s32 racerIndex);
// A marker with the player's name over every other network player's racer.
void D3D_DrawPlayerMarkers();

}  // namespace tarvex
