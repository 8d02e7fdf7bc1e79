// The landmark of each course: the track object the results screen shows
// turning on its stage, and the divisor its model is drawn with there.
// Shared by the results screen and the sample-data generator, which builds
// the object those numbers name.
#pragma once

#include "base/play_state.h"
#include "platform/types.h"

namespace tarvex {

// By course 1-5 (index course - 1).
inline constexpr s32 LandmarkObject[CourseCount] = {596, 1006, 946, 864, 848};
inline constexpr s32 LandmarkDivisor[CourseCount] = {7, 12, 5, 4, 10};

}  // namespace tarvex
