// The joining screen's pads: which device each joining player takes.
#pragma once

#include "devices/input.h"

namespace tarvex {

// 1 when the address is the pad word of racer 0, 1, 2 or 3.
s32 IsPadAssigned(const PadWord* word);
// n players have joined so far (0 to 4): the first unassigned device
// pressing A or C joins as player n. The new count.
s32 JoinPlayerPad(s32 n);

}  // namespace tarvex
