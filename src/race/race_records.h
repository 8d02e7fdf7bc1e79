// Race records: lap and race times of the results, course and character
// records, finish counters and what a win opens.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Per player: the three lap times and their sum, in ticks of 1/60 s.
extern s32 ResultLapTimes[4][3];
extern s32 ResultTotals[4];
// 1 when the player beat a course record in the race just run.
extern s32 CourseRecordFlags[4];
// [0..3] 1 when the player beat a record of its character; [4] 1 when
// racer 0 finished a single race in places 1-3.
extern s32 CharacterRecordFlags[5];
// 1 after a single race when every character and every emerald is had.
extern s32 AllComplete;

// A time strictly below the record replaces it and flags the player's
// course record (A) or character record (B); 1 when it did.
s32 CheckBestTimeA(s32 player, s32 time, s32* record);
s32 CheckBestTimeB(s32 player, s32 time, s32* record);

// The race just run into the result tables, the records of the save block,
// the finish counters and, after a single-race win, the courses and the
// character it opens.
void UpdateRaceRecords();

}  // namespace tarvex
