#include "race/race_rules.h"

#include "shell/unbuilt.h"

namespace tarvex {

s32 RaceOrder[5];

void CheckRaceEnd() { Unbuilt("CheckRaceEnd"); }
void CheckTrackZone(Racer* racer) { Unbuilt("CheckTrackZone", {racer - Players}); }
void UpdateOffTrackState(Racer* racer) { Unbuilt("UpdateOffTrackState", {racer - Players}); }
void UpdateLapCounter(Racer* racer) { Unbuilt("UpdateLapCounter", {racer - Players}); }
void ApplyItemBox(Racer* racer) { Unbuilt("ApplyItemBox", {racer - Players}); }
void UpdateRacePositions(s32 count) { Unbuilt("UpdateRacePositions", {count}); }
void AdvanceLapTimers() { Unbuilt("AdvanceLapTimers"); }

}  // namespace tarvex
