// What a level start sets and the renderers read: the draw distance and its
// depth bands, the sky pictures and their size, the texture coordinates of
// the playfield tiles, the kind of race and the course's best laps. The
// level start itself (shell/level_start.h) and the view reset before a scene
// (frontend/view_reset.h) run the subsystems that fill them.
#pragma once

#include "platform/types.h"

namespace tarvex {

extern s32 DrawDistanceFar;
extern s32 DrawDistanceFarAlt;
extern s32 DrawDistanceNear;
extern s32 SkyObject;

// The sky pictures, allocated with std::malloc on first use.
extern void* ParallaxBuffer;
extern void* ParallaxBuffer2;

// The size in pixels the sky picture is scaled to; the pitch is twice the
// width.
extern s32 ParallaxWidth;
extern s32 ParallaxHeight;
extern s32 ParallaxPitch;

// The far limit in depth-bucket units (camera depth / 8), the same in camera
// depth, and as a float.
extern s32 DrawDistance;
extern s32 FarClipZ;
extern float FarClipZf;
// The software renderer's 16 depth bands and 1 / (8 x band).
inline constexpr int DepthBandCount = 16;
extern s32 DepthBand[DepthBandCount];
extern float DepthBandScale[DepthBandCount];

// The playfield tiles' texture coordinates for the Direct3D playfield: tile
// i (column i & 7, row (i >> 3) & 7 of an 8 x 8 grid) has four corners of
// (u, v); entries 64-127 repeat 0-63.
inline constexpr int TileUVCount = 128;
extern float TileUVs[TileUVCount][8];

// 1 when the race being started is a multiplayer or network race.
extern s32 MultiplayerRace;
// The current course's best lap over all characters and by character, from
// the live save block's record rows for the kind of race.
extern s32 CourseBestLap;
extern s32 CourseBestLapByType[10];

// d in bucket units, at most 1023.
void SetDrawDistance(s32 distance);
void BuildTileUVTable();

}  // namespace tarvex
