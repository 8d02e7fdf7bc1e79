// timeGetTime: milliseconds on a monotonic clock, wrapping at 2^32; Sleep.
#pragma once

#include "platform/win32.h"

namespace tarvex {

DWORD timeGetTime();

// Suspends the calling thread for about the given milliseconds (never less).
// With a test clock installed it returns at once: time then moves only as the
// test's clock says, so a wait on that clock cannot be shortened by sleeping,
// and a test never waits for real time.
void Sleep(DWORD milliseconds);

// Test interface: replaces the clock with a function (null restores the real
// one).
using TimeSource = DWORD (*)();
void SetTimeSource(TimeSource source);

}  // namespace tarvex
