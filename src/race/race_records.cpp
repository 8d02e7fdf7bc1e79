#include "race/race_records.h"

#include "shell/unbuilt.h"

namespace tarvex {

u32 ResultLapTimes[5][3];
u32 ResultTotals[5];

void UpdateRaceRecords() { Unbuilt("UpdateRaceRecords"); }

}  // namespace tarvex
