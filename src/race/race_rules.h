// Race rules: track zones, laps, item boxes, places and the end of a race.
#pragma once

#include "race/race_state.h"

namespace tarvex {

// The item an item box gives, by place (row place - 1) and draw 0..19:
// 1 speed boost, 2/3/4 five, ten or twenty rings, 5 magnet until lost,
// 6 magnet for 30 seconds.
extern const u8 ItemTable[5][20];
// The item kinds a racer can hold: 0 none, 1 to 6 as above.
inline constexpr s16 ItemKindMax = 6;
// How each character (by type) meets water: 0 sinks, 1 stays on the
// surface, 2 skims it while fast, 3 ignores it.
extern const s16 CharacterWaterClass[10];

// Racer index by place; RaceOrder[0] is the leader.
extern s32 RaceOrder[5];

// Once per unpaused race frame: the end reasons, the end sequence's clock
// and the random cursors' restart at countdown 60.
void CheckRaceEnd();
// Water and snow under the racer; UpdateOffTrackState follows it.
void CheckTrackZone(Racer* racer);
void UpdateOffTrackState(Racer* racer);
// The lap line: laps, records of the laps, the finish.
void UpdateLapCounter(Racer* racer);
// The lap number (1-3) that last matched a lap record, 0 if none.
s32 UpdateLapRecords(Racer* racer);
// The item a box has just given, its effect, the icon and the magnet aura.
void ApplyItemBox(Racer* racer);
// One racer's progress per call, and the places every `count` frames.
void UpdateRacePositions(s32 count);
// The lap clocks of racers 0-4.
void AdvanceLapTimers();

}  // namespace tarvex
