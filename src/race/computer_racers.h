// The computer drivers' shared state: difficulty speed, start values, the
// derived carrot constants and the catch-up constants of the course. The
// drivers themselves arrive with the computer racers.
#pragma once

#include "race/race_state.h"

namespace tarvex {

// Players[0..4].
extern Racer* RacerTable[5];
extern u16 AIBaseSpeed;
extern u16 AISpeed;
extern s16 AIStartDelay;   // 90 frames at set-up
extern s32 AIStartNode;
// Derived from AISpeed at set-up (s = AISpeed + 128).
extern s32 CarrotUp;       // 4500 * s / 256
extern s32 CarrotBrake;    // 750 * s / 256
extern s32 CarrotLead;     // 550 * s / 256
extern s32 CarrotMax;      // 96 * s
extern s32 SwerveOffset;   // 48 at set-up
extern s32 SwerveCount;    // 12 at set-up
extern s32 TagRange;       // tag mode
// Per course, set at level start.
extern s32 CatchUpRange;
extern s32 GapLow;
extern s32 GapHigh;
extern s32 GapDivisor;

}  // namespace tarvex
