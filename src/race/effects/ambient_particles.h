// The ambient particles: a pool of 64 free-floating sprites that belong to
// the place rather than to the racers. The island has flocks swinging about
// their centres and a drift of floating sprites, the factory its vents
// blowing puffs in turn, the emerald course sparkles trailing the players,
// and the title screen its twinkling sparks. The city and the ruin have none.
//
// Positions are in 1/256 world unit with y up (the track geometry's frame);
// a racer's 20.12 position (y down) becomes x >> 4, (-y) >> 4, z >> 4 here.
// Every draw but the island drifters' seven words comes from the cosmetic
// generator rand(), so none of this changes how a racer moves.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct AmbientParticle {
  s32 x, y, z;
  s32 targetX, targetY, targetZ;  // the flock centre a flock member swings about
  s32 velX, velY, velZ;           // per frame
  s32 gravity;                    // added to velY each frame (island drifters)
  u16 flags;                      // POLY_SPRITE, plus POLY_ADDITIVE or POLY_HALFBLEND
  s16 life;                       // frames left; 0 is neither moved nor drawn
  s16 halfWidth, halfHeight;      // world units
  s16 cellOffset;                 // texel column of the current cell from baseU
  s16 cellLimit;                  // cellOffset returns to 0 on reaching it
  s16 cellCountdown;              // frames to the next cell
  s16 cellPeriod;                 // frames a cell (the factory puffs' age)
  u8 baseU, baseV;                // the first cell's texel on the page
  u8 u, v;                        // the cell drawn this frame
  u8 page;
  s16 cellSize;                   // a cell's width and height in texels
  s16 active;                     // 0: not drawn
};

inline constexpr int AmbientParticleCount = 64;
extern AmbientParticle AmbientParticles[AmbientParticleCount];
// The title sparks' next slot; on the island the number of flock members,
// which fill slots 0 .. AmbientCursor - 1.
extern s32 AmbientCursor;
// The factory puffs' next slot.
extern s32 FactoryCursor;

// The island's six flock centres (world units).
struct AmbientPoint {
  s32 x, y, z;
};
inline constexpr int IslandFlockCount = 6;
inline constexpr AmbientPoint IslandFlocks[IslandFlockCount] = {
    {-6921, 847, 2731}, {-321, 620, 4500}, {8558, 942, 8689},
    {5946, 580, -2515}, {3114, 838, 44},   {-4507, 813, -4079}};

// The factory's five vents: where each blows from and its blow per frame
// (world units). Each blows for 30 frames in turn.
struct FactoryVent {
  s32 x, y, z;
  s32 vx, vy, vz;
};
inline constexpr int FactoryVentCount = 5;
inline constexpr FactoryVent FactoryVents[FactoryVentCount] = {
    {-5572, 521, -499, -40, 0, 0},   {-4576, 400, 1035, 0, 0, -40}, {-10037, 150, 102, 0, 40, 0},
    {-5575, 521, -69, -40, 0, 0},    {-4152, 400, 1035, 0, 0, -40}};

// Level start: empties the pool and sets up the course's particles.
void InitAmbientParticles();
// Every race frame: the course's particles move on.
void UpdateAmbientParticles();
// The title screen: the pool set up for its sparks, and each frame two new
// sparks and the sparks' cells.
void InitTitleParticles();
void UpdateTitleParticles();
// One flock member about the centre (cx, cy, cz), colour row c (0-3).
void SpawnAmbientParticle(AmbientParticle* p, s32 colour, s32 cx, s32 cy, s32 cz);

}  // namespace tarvex
