/*
 * Gives the level-start globals their initial values and forwards each entry point to Unbuilt by
 * name, SetDrawDistance with its distance; nothing here changes the globals.
 */
#include "assets/level_start.h"

#include "shell/unbuilt.h"

namespace tarvex {

s32 DrawDistanceFar = 1023;
s32 DrawDistanceFarAlt = 639;
s32 DrawDistanceNear = 255;
s32 SkyObject = -1;
s32 MultiplayerRace = 0;

void* ParallaxBuffer = nullptr;
void* ParallaxBuffer2 = nullptr;

void InitLevel() { Unbuilt("InitLevel"); }
void ResetView() { Unbuilt("ResetView"); }
void BuildTileUVTable() { Unbuilt("BuildTileUVTable"); }
void SetDrawDistance(s32 distance) { Unbuilt("SetDrawDistance", {distance}); }

}  // namespace tarvex
