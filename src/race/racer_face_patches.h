// The face a character shows (eyes open or shut, mouth closed or open),
// put onto its model before the model is drawn.
#pragma once

#include "race/race_state.h"

namespace tarvex {

// Before a racer's character is drawn: its face patches for faceState.
void ApplyRacerFacePatches(Racer* racer);

}  // namespace tarvex
