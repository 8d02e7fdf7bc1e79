/*
 * Defines the loop and pause globals; MeasuredFPS reads 15 until a pacing wait sets it.
 */
#include "base/loop_state.h"

namespace tarvex {

DWORD FrameStartTime = 0;
s32 MeasuredFPS = 15;
s32 SkipFrames = 0;
s32 FrameCount = 0;
s32 ReplayResult[6];
s32 GhostVerdict = 0;

s32 Paused = 0;
s32 PauseCursor = 0;
s32 PauseMoveLatch = 0;
s32 PauseMenuLocked = 0;
s32 PauseConfirmLatch = 0;

}  // namespace tarvex
