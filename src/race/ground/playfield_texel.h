// Solid ground or water under a point of the course, from the playfield
// map: what the race rules, the ground effects and the factory debris ask.
#pragma once

#include "platform/types.h"

namespace tarvex {

// 1 when the playfield texel under world position (x, z), in whole world
// units, is solid ground; 0 when it is water, off the playfield, or in a
// tile the course has no picture of. Read from CourseMap and the
// playfield's solid mask (assets/playfield_data.h), the same under every
// renderer and colour depth. A map entry naming a tile past the picture's
// 120 is logged once per tile number and level start.
s32 IsPlayfieldTexel(float x, float z);

// Forgets which tile numbers were logged (each level start).
void ResetPlayfieldTexelChecks();

}  // namespace tarvex
