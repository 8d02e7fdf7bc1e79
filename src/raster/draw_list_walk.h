// The walk of the current view's depth buckets, far to near, handing every
// polygon record to the slot its flag word selects.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Draws buckets first, first - 1, ... down to last (both included).
void PXL_RenderDrawList(s32 first, s32 last);

}  // namespace tarvex
