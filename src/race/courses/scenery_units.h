// Units the courses' scenery code shares: 16.16 texel coordinates on a
// texture page, and angles of 4096 steps a turn.
#pragma once

#include "platform/types.h"

namespace tarvex::scenery {

// 16.16 texel coordinates.
constexpr s32 Texels(s32 whole) { return whole << 16; }
constexpr s32 kJustBelow32 = 0x1FFFFF;  // 31.99

// `angle` turned by `spin`, kept in 0 to 4095.
inline s16 Turn(s16 angle, s32 spin) { return static_cast<s16>(WrapAdd(angle, spin) & 4095); }

}  // namespace tarvex::scenery
