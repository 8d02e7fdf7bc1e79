// The integer helpers the race steps share: the exact square root and the
// conversion of a direction to a 12-bit angle.
#pragma once

#include "platform/types.h"

namespace tarvex {

// The floor of the square root, exact for every 64-bit value.
u32 IntegerSquareRoot(u64 value);
// The same for a signed value; 0 for a value at or below 0.
inline s64 IntSqrt(s64 value) { return value > 0 ? IntegerSquareRoot(static_cast<u64>(value)) : 0; }

// The direction of (first, second) as an angle of 4096 steps a turn:
// atan2(first, second) x 4096 x 1/(2 pi) in double precision, truncated
// toward zero; Atan2Angle12 keeps its low 12 bits.
s32 Atan2Angle(s64 first, s64 second);
inline s32 Atan2Angle12(s64 first, s64 second) { return Atan2Angle(first, second) & 4095; }

}  // namespace tarvex
