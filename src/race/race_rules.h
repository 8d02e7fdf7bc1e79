// Race rules: track zones, laps, item boxes, places and the end of a race.
#pragma once

#include "race/race_state.h"

namespace tarvex {

void CheckRaceEnd();
void CheckTrackZone(Racer* racer);
void UpdateOffTrackState(Racer* racer);
void UpdateLapCounter(Racer* racer);
void ApplyItemBox(Racer* racer);
void UpdateRacePositions(s32 count);

}  // namespace tarvex
