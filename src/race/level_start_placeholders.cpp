// Stand-ins, until the racer record and the terrain block are built, for the
// race-start steps the level start calls.
#include "race/course_light.h"
#include "race/race_state.h"
#include "race/terrain.h"
#include "shell/unbuilt.h"

namespace tarvex {

s32 LightningFrames = 0;

void ResetRacer(Racer* racer, s32 character) { Unbuilt("ResetRacer", {racer - Players, character}); }
void ResetRaceState() { Unbuilt("ResetRaceState"); }
void InitRaceStartState() { Unbuilt("InitRaceStartState"); }
void InitCollisionPointers() { Unbuilt("InitCollisionPointers"); }

}  // namespace tarvex
