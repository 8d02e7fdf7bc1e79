// Race records: lap and race times of the results, course and character
// records.
#pragma once

#include "platform/types.h"

namespace tarvex {

extern u32 ResultLapTimes[5][3];
extern u32 ResultTotals[5];

void UpdateRaceRecords();

}  // namespace tarvex
