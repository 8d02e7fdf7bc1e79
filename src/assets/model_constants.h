// The fixed constants of the ten character models that no model file holds:
// the bounding radius, the shadow's half size and the limb lift. The model
// loader copies them into the model records; the sample-data generator poses
// its figures so that their feet meet the ground at the lift.
#pragma once

#include "assets/file_formats.h"
#include "platform/types.h"

namespace tarvex {

struct ModelConstants {
  s32 radius;      // world units, for culling the race model
  s32 shadowSize;  // half size of the racer's shadow square
  s32 limbLift;    // added, x 16, to every limb's y translation of a pose
};

// By model number, in the order of CharacterFiles.
inline constexpr ModelConstants CharacterModelConstants[CharacterModelFileCount] = {
    {114, 22, 35}, {80, 16, 30},  {106, 26, 36}, {118, 33, 35}, {194, 34, 10},
    {114, 22, 35}, {106, 20, 35}, {105, 19, 35}, {165, 30, 35}, {128, 24, 35},
};

}  // namespace tarvex
