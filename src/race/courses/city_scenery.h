// The city course's own machinery: two loose pieces that fly off when a
// racer breaks a wall (bouncing three times, then falling through the
// ground out of sight), and a three-reel slot machine that spins up, stops
// its reels one after another on symbols drawn from the game's generator,
// pauses and spins again for the whole race (and on the results screen).
//
// All of it is the drawing's: no racer reads a piece or a reel, and their
// random draws come from the game's generator, never the race tables.
#pragma once

#include "assets/track.h"
#include "platform/types.h"

namespace tarvex {

// One loose piece in flight. Velocities are per frame, x and z in 20.12,
// y in whole units; spins are per-frame angle increments; the position is
// 20.12.
struct CityPiece {
  s32 active;   // 1 once kicked
  s32 velX, velY, velZ;
  s32 spinX, spinY, spinZ;
  s32 posX, posZ;
  s32 bounces;  // 0..3
};
extern CityPiece CityPieces[2];
// Piece 0 flies from a wall broken at x > 0, piece 1 from any other.
inline constexpr s32 CityPieceObjects[2] = {1005, 892};
inline constexpr s32 CityKickSound = 24;

// The slot machine: the three reel polygons (null where the course lacks
// one), each reel's strip scroll, chosen stop and speed (16.16 texels), the
// frames since the spin began and the reels stopped (bit i for reel i; 8
// is the pause between spins).
extern TrackPolygon* ReelPoly[3];
extern s32 ReelPos[3];
extern s32 ReelStop[3];
extern s32 ReelSpeed[3];
extern s32 ReelFrame;
extern s32 ReelsStopped;

inline constexpr s32 SlotMachineObject = 696;
inline constexpr s32 SlotMachineFirstReel = 119;  // polygons 119..121
inline constexpr s32 SlotMachinePage = 8;
// The strip of symbols, one every 32 texels down u 64..95.99 of the page.
inline constexpr s32 ReelStripLength = 0xE00000;  // 224.0
inline constexpr s32 ReelSymbolSize = 0x200000;   // 32.0
inline constexpr s32 ReelStripLeft = 64;
inline constexpr s32 ReelsPaused = 8;

// One frame of the slot machine.
void UpdateCityReels();
// The slot machine and the course's texture rows 3-6, for the results
// screen.
void StepCityTextures();

}  // namespace tarvex
