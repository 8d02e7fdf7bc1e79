// The racer pass of the software renderer: every racer of the race turned
// into draw-list records of the current view (its item icon, magnet aura,
// trail, surface sprite, shadow and limb model, and in network play the name
// labels over the other players), and the single character model that the
// front-end screens draw at a place of their choosing.
//
// Every emitter returns at once when the pool is full and links a record
// only into a bucket from 0 to DrawDistance, so a full pool loses the rest
// of the view's racer parts and nothing lands outside the bucket array.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct Racer;

// The racer pass over Players[0 .. count - 1] for the current view.
void PXL_DrawRacers(s32 count);

// One element of one racer each.
// The item card `height` (20.12) above the racer, cell item - 1 of the
// item icons on the effects page.
void PXL_DrawRacerItemIcon(Racer* racer, s32 height, s32 item);
// The magnet aura: blinking in its last 59 frames, a fixed cell while the
// timer is negative, else the animated cell of AuraPhase.
void PXL_DrawRacerStatusSprite(Racer* racer, s32 yOffset, s32 timer, s32 size);
// The small card of the racer's character type over the racer.
void PXL_DrawRacerSurfaceSprite(Racer* racer, s32 yOffset, s32 type);
// The square under the racer lying in the floor plane.
void PXL_DrawRacerShadow(Racer* racer);
// The ribbon through the trail points of racer `racerIndex`.
void PXL_DrawRacerTrail(s32 racerIndex);
// The racer's character model, limb by limb, in its current animation
// frame. Builds the racer's body and limb matrices once per frame (until
// ClearRacerMatrixCache) and writes each limb's `drawn` flag.
void PXL_DrawRacerModel(Racer* racer);
// The icon and name over every other player of a network game.
void PXL_DrawRacerNames();
// The racer's character model in its current animation frame at the
// camera-space point (x, y, z) (world units, y up), turned by three 12-bit
// angles, with `bias` added to every bucket index. No culling, detail
// level, cache, lighting or plane test: the screens light the model.
void PXL_DrawRacerAt(s32 x, s32 y, s32 z, s32 angleA, s32 angleB, s32 angleC, Racer* racer, s32 bias);

}  // namespace tarvex
