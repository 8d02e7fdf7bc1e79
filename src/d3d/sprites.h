// Camera-facing sprites: the world's rings, the homing collectables, the
// racers' icon, aura and surface sprites, and the effect particles.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct HomingCollectable;
struct Particle;
struct Racer;

// A ring sprite at a world point (world units, y up).
void D3D_DrawWorldSprite(s32 x, s32 y, s32 z);
// The 32 homing collectables whose life is not 0.
void D3D_DrawPointSprites(HomingCollectable* list);
// The icon of item `item` (from 1) above a racer; height is a 20.12 offset
// added to the racer's y.
void D3D_DrawRacerItemIcon(Racer* racer, s32 height, s32 item);
// The magnet aura: count is the magnet timer (-1 kept until lost), size the
// aura's size change in world units.
void D3D_DrawRacerStatusSprite(Racer* racer, s32 height, s32 count, s32 size);
// The character sprite of a racer of character type 0, 1, 2 or 9.
void D3D_DrawRacerSurfaceSprite(Racer* racer, s32 height, s32 type);
// Every used entry of the 64-entry particle pool.
void D3D_DrawAnimSprites(Particle* pool);

}  // namespace tarvex
