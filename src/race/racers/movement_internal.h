// Small helpers shared by the movement files: the turned-back angle and the
// level bit of a racer.
#pragma once

#include <algorithm>

#include "assets/file_formats.h"
#include "platform/types.h"
#include "race/race_state.h"
#include "race/ground/terrain.h"
#include "race/race_math.h"
#include "base/tables.h"

namespace tarvex::movement_detail {

// The angle turned back: -angle & 4095.
inline s32 Neg12(s64 angle) { return static_cast<s32>(-angle & 4095); }

inline s64 Abs(s64 v) { return v < 0 ? -v : v; }

// The racer's level as a mask bit, kept to 16 bits.
inline u16 LevelBit(s32 level) { return static_cast<u16>(1u << (level & 31)); }

// Face reaction n: the racer's face shows state 3 for n frames.
inline void FaceReaction(Racer* racer, u16 frames) {
  racer->blinkTimer = frames;
  racer->faceState = 3;
}

}  // namespace tarvex::movement_detail
