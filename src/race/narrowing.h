// The race steps' narrowing stores: a wider value kept in a 16- or 32-bit
// field keeps its low bits, two's complement.
#pragma once

#include "platform/types.h"

namespace tarvex::narrowing {

inline s16 S16(s32 v) { return static_cast<s16>(v); }
inline s32 S32(s64 v) { return static_cast<s32>(v); }

}  // namespace tarvex::narrowing
