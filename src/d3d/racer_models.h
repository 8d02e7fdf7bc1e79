// Meshes drawn with their own transforms: a racer's animated model in a race
// view, a racer's model or a track object at a camera-space position.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct Racer;
struct TrackObject;

// One racer's animated character model in the current race view.
void D3D_DrawRacerModel(Racer* racer);
// A racer's character model in its current animation frame at a camera-space
// position (world units, z the depth), turned by three 12-bit angles.
void D3D_DrawRacerAt(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ, Racer* racer);
// A track object's mesh at a camera-space position, turned by three 12-bit
// angles; divisor 0 draws at full size, n > 0 divides every coordinate by n.
void D3D_DrawModelAt(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ, TrackObject* object,
                     s32 divisor);

}  // namespace tarvex
