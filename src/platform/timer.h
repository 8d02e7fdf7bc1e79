// timeGetTime: milliseconds on a monotonic clock, wrapping at 2^32; Sleep.
#pragma once

#include "platform/win32.h"

namespace tarvex {

DWORD timeGetTime();

// Suspends the calling thread for about the given milliseconds (never less).
// With a test clock installed it returns at once: time then moves only as the
// test's clock says, so a wait on that clock cannot be shortened by sleeping,
// and a test never waits for real time. On the frame clock (below) a sleep
// of the thread that reads it returns at once with the clock moved on by
// the time slept.
void Sleep(DWORD milliseconds);

// Test interface: replaces the clock with a function (null restores the real
// one). It goes before the frame clock.
using TimeSource = DWORD (*)();
void SetTimeSource(TimeSource source);

// The frame clock (TARVEX_CLOCK=frames): from StartFrameClock on, time moves
// by exactly a thirtieth of a second at each read of the window messages
// (AdvanceFrameClock, called by PeekMessageA), starting at
// FrameClockStartMs, and stands still in between; so a run takes the same
// times whatever the machine's speed. A wait on the clock still ends at
// once: a Sleep moves it on by the time slept, and a busy wait (more than
// FrameClockIdleReadings readings without a message read between) moves it
// on by a millisecond at each further reading. A read never takes the clock
// back: after a wait that went past the next thirtieth, that read starts
// where the wait ended. Only the thread that started the clock moves it;
// others read it as it stands. StopFrameClock returns to the real clock.
inline constexpr DWORD FrameClockStartMs = 1000000;
inline constexpr u32 FrameClockIdleReadings = 1000;
void StartFrameClock();
void StopFrameClock();
bool FrameClockRunning();
void AdvanceFrameClock();

}  // namespace tarvex
