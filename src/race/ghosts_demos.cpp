#include "race/ghosts_demos.h"

#include "shell/unbuilt.h"

namespace tarvex {

s32 DemoIndex = -1;
s32 DemoPlayPos = 0;
s32 DemoStride = DemoPadWords;
s32 DemoFrameCount = 0;
u16 DemoPads[DemoPadWords];
s32 SavedDifficulty = 1;

s32 GhostPresent = 0;
s32 GhostCharacter = 0;
s32 GhostSampleCount = 0;
u16 GhostSamples[GhostSampleMax];
s32 GhostFound[2][5][10];
u32 GhostTotalTimes[2][5][10];
u32 GhostBestLaps[2][5][10];

void LoadGhostRecords() { Unbuilt("LoadGhostRecords"); }
s32 LoadGhost() { return UnbuiltResult("LoadGhost", 0); }
s32 SaveGhost() { return UnbuiltResult("SaveGhost", 1); }
s32 LoadNextDemo() { return UnbuiltResult("LoadNextDemo", 0); }
s32 SaveDemo() { return UnbuiltResult("SaveDemo", 0); }

}  // namespace tarvex
