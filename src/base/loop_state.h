// What the loops keep for the rooms below them to read: the frame clock of
// the race and screen loops, the pause menu's state, and the live race's
// results kept over its replay. The loops (shell/loops.h) set them.
#pragma once

#include "platform/win32.h"

namespace tarvex {

extern DWORD FrameStartTime;
// The frames a second the last pacing wait measured.
extern s32 MeasuredFPS;
extern s32 SkipFrames;
// +1 a presented frame of any screen or race; never cleared by a screen
// (AnimFrame, race/race_state.h, is the counter every screen entry clears).
extern s32 FrameCount;
// The live race's three lap times, total, racer 0's lap and place, kept for
// the results after its replay.
extern s32 ReplayResult[6];
// 0 no ghost comparison, 1 the ghost was not beaten, 2 it was beaten.
extern s32 GhostVerdict;

// Pause menu.
extern s32 Paused;
extern s32 PauseCursor;      // 0 continue, 1 restart, 2 leave; -1 leaving a demo
extern s32 PauseMoveLatch;
extern s32 PauseMenuLocked;
extern s32 PauseConfirmLatch;

}  // namespace tarvex
