// The face patch: rewrites the texture page and coordinates of listed
// polygons of a racer's character model (its eyes and mouth).
#pragma once

#include "race/racers/face_patch_lists.h"
#include "race/race_state.h"

namespace tarvex {

// Applies a patch list (ended by polygon -1) to the model of the racer's
// character. A record naming a polygon the model does not have is skipped.
void ApplyFacePatch(Racer* racer, const FacePatch* list);

// A patch coordinate in 16.16: an odd texel number lies on the far side of
// its texel, as the model loader places file coordinates.
s32 FacePatchCoordinate(s32 texel);

}  // namespace tarvex
