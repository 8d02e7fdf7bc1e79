// Level start and view reset: loading a course and bringing every race step
// to its start, the draw distance, and the sky pictures.
#pragma once

#include "platform/types.h"

namespace tarvex {

extern s32 DrawDistanceFar;
extern s32 DrawDistanceFarAlt;
extern s32 DrawDistanceNear;
extern s32 SkyObject;
// 1 when the race was started in multiplayer (GameMode 1).
extern s32 MultiplayerRace;

// The sky pictures, allocated with std::malloc on first use.
extern void* ParallaxBuffer;
extern void* ParallaxBuffer2;

void InitLevel();
void ResetView();
void BuildTileUVTable();
void SetDrawDistance(s32 distance);

}  // namespace tarvex
