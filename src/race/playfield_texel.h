// Solid ground or water under a point of the course, from the playfield
// map: what the race rules, the ground effects and the factory debris ask.
#pragma once

#include "platform/types.h"

namespace tarvex {

// 1 when the playfield texel under world position (x, z), in whole world
// units, is solid ground; 0 when it is water or off the playfield. Read
// from CourseMap and the playfield's solid mask (assets/playfield_data.h),
// the same under every renderer and colour depth.
s32 IsPlayfieldTexel(float x, float z);

}  // namespace tarvex
