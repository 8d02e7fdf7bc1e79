// The racer pass of the software renderer: the racers' models, shadows,
// trails and markers into the current view's buckets.
#pragma once

#include "platform/types.h"

namespace tarvex {

// The racer pass over Players[0 .. count - 1] for the current view.
void PXL_DrawRacers(s32 count);

}  // namespace tarvex
