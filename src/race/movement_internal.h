// Small helpers shared by the movement files: table reads, the grid cell of
// a point and the level bit of a racer.
#pragma once

#include <algorithm>

#include "assets/file_formats.h"
#include "platform/types.h"
#include "race/race_state.h"
#include "race/terrain.h"
#include "shell/tables.h"

namespace tarvex::movement_detail {

// Full-scale sine and cosine (16384 = 1) of a 12-bit angle; any int reads
// its angle modulo 4096.
inline s64 Sin(s64 angle) { return SinTable[angle & 4095]; }
inline s64 Cos(s64 angle) { return SinTable[(angle & 4095) + 1024]; }
// The angle turned back: -angle & 4095.
inline s32 Neg12(s64 angle) { return static_cast<s32>(-angle & 4095); }

inline s64 Abs(s64 v) { return v < 0 ? -v : v; }

// The start of the cell list under the point (20.12), the cell index kept
// inside the grid.
inline s32 CellListStart(s32 x, s32 z) {
  const s32 cx = std::clamp(((x >> 12) - GridOriginX) / GridCellX, 0, CollGridSide - 1);
  const s32 cz = std::clamp(((z >> 12) - GridOriginZ) / GridCellZ, 0, CollGridSide - 1);
  return CollGridAt(cx, cz);
}

// The racer's level as a mask bit, kept to 16 bits.
inline u16 LevelBit(s32 level) { return static_cast<u16>(1u << (level & 31)); }

// Face reaction n: the racer's face shows state 3 for n frames.
inline void FaceReaction(Racer* racer, u16 frames) {
  racer->blinkTimer = frames;
  racer->faceState = 3;
}

}  // namespace tarvex::movement_detail
