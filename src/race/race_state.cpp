#include "race/race_state.h"

#include "shell/unbuilt.h"

namespace tarvex {

Racer Players[6];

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

s32 RaceEndReason = 0;
s32 EndSequenceFrames = 0;
s32 RaceCountdown = 0;
s32 GoTimer = 0;
s32 RacePhase = 0;
s32 TokenCount = 0;
s32 EmeraldTaken = 0;

s32 AnimFrame = 0;
s32 EffectCycle16 = 0;
s32 EffectPhase = 0;
s32 CyclePhase[3] = {0, 0, 0};

s32 RandomWordPtr = 0;
s32 RandomByteIndex = 0;

void EndRaceFrame(s32 simulate) {
  Unbuilt("EndRaceFrame", {simulate});
}

}  // namespace tarvex
