// The processor clock estimate taken once at start-up by timing the game's
// random generator.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Estimated clock rate in Hz.
extern s32 CPUSPEED;

void CalculateClockSpeed();

// The clock rate for an average of `avgMilliseconds` per million calls of the
// generator: 28,220,000,000 / avg (170 ms is 166 MHz). A machine too fast for
// the quotient to fit in 32 bits, or with an average of 0, counts as the
// fastest: 0x7FFFFFFF.
s32 ClockSpeedFromAverage(s32 avgMilliseconds);

}  // namespace tarvex
