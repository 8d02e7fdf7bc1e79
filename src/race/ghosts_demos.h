// Ghosts and demos: recorded pad streams, their files and the best times.
#pragma once

#include "platform/types.h"

namespace tarvex {

inline constexpr s32 DemoPadWords = 32768;
inline constexpr s32 GhostSampleMax = 5632;

extern s32 DemoIndex;
extern s32 DemoPlayPos;
extern s32 DemoStride;
extern s32 DemoFrameCount;
extern u16 DemoPads[DemoPadWords];
extern s32 SavedDifficulty;

extern s32 GhostPresent;
extern s32 GhostCharacter;
extern s32 GhostSampleCount;
extern u16 GhostSamples[GhostSampleMax];
// By ghost folder (normal, reverse), course 1-5 and character.
extern s32 GhostFound[2][5][10];
extern u32 GhostTotalTimes[2][5][10];
extern u32 GhostBestLaps[2][5][10];

void LoadGhostRecords();
// 1 when a ghost was found for the chosen course and character.
s32 LoadGhost();
s32 SaveGhost();
// 1 when a demo was loaded.
s32 LoadNextDemo();
// Writes the race just ended as the course's own demo; 0 when it could not.
s32 SaveDemo();

}  // namespace tarvex
