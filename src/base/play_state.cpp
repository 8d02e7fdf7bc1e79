/*
 * Defines the play state, starting as a live single race of five racers and one view, with no
 * course.
 */
#include "base/play_state.h"

namespace tarvex {

s32 GameMode = MODE_SINGLE;
s32 SubMode = SUB_RACE;
s32 Course = COURSE_NONE;
s32 PlayState = PLAY_LIVE;
s32 ViewCount = 1;
s32 PlayerCount = 1;
s32 RacerCount = 5;
s32 Weather = 0;
s32 TimeOfDay = 0;
s32 MirrorMode = 0;
s32 ChosenCharacter[5] = {0, 1, 2, 3, 4};

s32 RaceCountdown = 0;
s32 EndSequenceFrames = 0;

}  // namespace tarvex
