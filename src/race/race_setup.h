// Race set-up: the start grid, the rival introduction and rival race, the
// podium after a race, and the weather and time of day of the next race.
#pragma once

#include "base/play_state.h"
#include "platform/types.h"

namespace tarvex {

// The grid point of racers 0-4 in the start list.
inline constexpr s32 StartOrder[5] = {7, 6, 8, 5, 9};

// A course's start level and 12-bit start heading, by course id 0-5.
struct CourseStartEntry {
  s32 level;
  s32 heading;
};
inline constexpr int CourseStartCount = CourseCount + 1;
extern const CourseStartEntry CourseStart[CourseStartCount];

// The rival of the introduction that follows a single race, by course id
// (courses 1-4; -1 on the others, which keep racer 1's character).
extern const s32 RivalCharacter[CourseStartCount];

// Points of the start list (PathList[4]): 0-4 the podium places 1-5, 5-9 the
// grid, 10 the reverse time-attack start.
inline constexpr int StartListPoints = 11;

// Before a live race: the next time of day, the race count, and the weather
// from the weather setting. Demos and replays keep theirs.
void ChooseWeather();
// The rival's introduction after a single race (GameMode 3).
void InitRivalRace();
// The podium scene after a race.
void InitPodium();
// The start of the rival race (GameMode 4) after the introduction.
void ResetRaceStart();
// The racers' places on the start grid, and their start states.
void SetStartGrid();
void InitRacerStates();

}  // namespace tarvex
