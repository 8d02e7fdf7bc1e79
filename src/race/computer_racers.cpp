/*
 * Storage for the computer drivers' shared values; RacerTable's pointers are null and GapDivisor
 * is 0 until set.
 */
#include "race/computer_racers.h"

namespace tarvex {

Racer* RacerTable[5];
u16 AIBaseSpeed = 0;
u16 AISpeed = 0;
s16 AIStartDelay = 0;
s32 AIStartNode = 0;
s32 CarrotUp = 0;
s32 CarrotBrake = 0;
s32 CarrotLead = 0;
s32 CarrotMax = 0;
s32 SwerveOffset = 0;
s32 SwerveCount = 0;
s32 TagRange = 0;
s32 CatchUpRange = 0;
s32 GapLow = 0;
s32 GapHigh = 0;
s32 GapDivisor = 0;

}  // namespace tarvex
