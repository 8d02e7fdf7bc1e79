// The integer helpers the race steps and the scene drawers share: the exact
// square root, the conversion of a direction to a 12-bit angle, the table
// sine and cosine at each scale and rounding, and the step toward zero.
#pragma once

#include "platform/types.h"
#include "base/tables.h"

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

// The table sine and cosine of a 12-bit angle (only its low 12 bits count),
// 16384 = 1.0.
inline s32 TableSin(s64 angle) { return SinTable[angle & 4095]; }
inline s32 TableCos(s64 angle) { return SinTable[(angle & 4095) + 1024]; }
// The same shifted right by `shift` bits, so rounded toward minus infinity
// (shift 2: 4096 = 1.0).
inline s32 TableSinShifted(s64 angle, int shift) { return TableSin(angle) >> shift; }
inline s32 TableCosShifted(s64 angle, int shift) { return TableCos(angle) >> shift; }
// The same divided by `divisor`, so rounded toward zero (divisor 4: 4096 =
// 1.0).
inline s32 TableSinDivided(s64 angle, s32 divisor) { return TableSin(angle) / divisor; }
inline s32 TableCosDivided(s64 angle, s32 divisor) { return TableCos(angle) / divisor; }

// Takes index n of a ring of count nodes (a racing line, a driver's
// section) into 0 .. count - 1; 0 for an empty ring.
inline s32 WrapNode(s32 n, s32 count) {
  if (count <= 0) return 0;
  n %= count;
  return n < 0 ? n + count : n;
}

// Moves `at` toward `target` by `step` without passing it.
constexpr s32 StepToward(s32 at, s32 target, s32 step) {
  if (at < target) return at + step < target ? at + step : target;
  if (at > target) return at - step > target ? at - step : target;
  return at;
}

// Moves value by step toward 0, stopping at 0.
inline s64 TowardZero(s64 value, s64 step) {
  if (value > 0) return value > step ? value - step : 0;
  if (value < 0) return value < -step ? value + step : 0;
  return 0;
}

}  // namespace tarvex
