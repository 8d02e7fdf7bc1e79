// Race rules: track zones, laps, item boxes, places and the end of a race.
#pragma once

#include "race/race_state.h"

namespace tarvex {

// Racer index by place; RaceOrder[0] is the leader.
extern s32 RaceOrder[5];

void CheckRaceEnd();
void CheckTrackZone(Racer* racer);
void UpdateOffTrackState(Racer* racer);
void UpdateLapCounter(Racer* racer);
void ApplyItemBox(Racer* racer);
void UpdateRacePositions(s32 count);
void AdvanceLapTimers();

}  // namespace tarvex
