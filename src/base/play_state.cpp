#include "base/play_state.h"

namespace tarvex {

s32 GameMode = 0;
s32 SubMode = 0;
s32 Course = 0;
s32 PlayState = 0;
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
