// The island course's own machinery: two objects that turn about their
// pivots in fixed steps, one step a frame, and the texture rows the results
// screen keeps moving after the race.
#pragma once

#include "platform/types.h"

namespace tarvex {

// The rotY of the two turning objects (600 and 499): 0 at level start, then
// 819, 1638, 2457, 3276, 0, ... one value a frame.
extern s32 IslandSpinAngle;
inline constexpr s32 IslandSpinStep = 819;
inline constexpr s32 IslandSpinners[2] = {600, 499};
// The object two of whose polygons show their texture turned half a turn.
inline constexpr s32 IslandTurnedObject = 426;
inline constexpr s32 IslandTurnedPolygons[2] = {12, 54};

// The course's texture rows 1 and 2, for the results screen.
void StepIslandTextures();

}  // namespace tarvex
