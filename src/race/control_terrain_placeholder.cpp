// The collision floors' launch words, until the terrain block's floor
// records can be read here.
#include "race/racer_control.h"
#include "shell/unbuilt.h"

namespace tarvex {

s32 FloorLaunchWord(s32 /*floorIndex*/) { return UnbuiltResult("FloorLaunchWord", 0); }

}  // namespace tarvex
