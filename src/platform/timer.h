// timeGetTime: milliseconds on a monotonic clock, wrapping at 2^32.
#pragma once

#include "platform/win32.h"

namespace tarvex {

DWORD timeGetTime();

// Test interface: replaces the clock with a function (null restores the real
// one).
using TimeSource = DWORD (*)();
void SetTimeSource(TimeSource source);

}  // namespace tarvex
