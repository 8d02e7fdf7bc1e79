// The game's mode and play state as every room reads them: which game and
// course run, how many racers, players and views, the weather, the time of
// day and the mirror, and where the race stands in its start countdown and
// its end sequence. The screens and the race set them; the loaders, the
// input and the audio read them.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Game flow.
extern s32 GameMode;   // 0 single, 1 multiplayer/network, 2 time attack, 3 rival intro, 4 rival race
extern s32 SubMode;
extern s32 Course;     // 0 none, 1 island, 2 city, 3 factory, 4 ruin, 5 emerald
extern s32 PlayState;  // 0 live, 1 attract demo, 2 replay
extern s32 ViewCount;
extern s32 PlayerCount;
extern s32 RacerCount;
extern s32 Weather;    // 0 clear, 1 rain, 2 snow
extern s32 TimeOfDay;
extern s32 MirrorMode;
extern s32 ChosenCharacter[5];

extern s32 RaceCountdown;     // start countdown in frames; 0 once the race runs
extern s32 EndSequenceFrames; // 0 while racing, then frames of the end sequence

}  // namespace tarvex
