// The racers' light: each frame a racer's model takes the gouraud block that
// faces the course's light from its heading, brightened by the lightning
// flash; the front-end screens light their models from the heading alone.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct Racer;

// A racer's model vertex colours for this frame: the gouraud block facing
// the course's light source from the racer's heading, brightened by the
// lightning flash (not on the emerald course).
void LightCharacter(const Racer* racer);
// The model vertex colours from the racer's heading alone, for the
// front-end screens.
void ApplyCharacterGouraud(const Racer* racer);

}  // namespace tarvex
