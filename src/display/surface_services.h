// The framework's services on its surfaces: presenting the Direct3D frame,
// clearing through the viewport, restoring lost surfaces, and pausing
// presentation around message boxes. D3DAppShowBackBuffer is declared with
// the framework (display/framework.h).
#pragma once

#include "display/framework.h"

namespace tarvex {

// Clears target and Z-buffer through the viewport while ZEnable is set; the
// argument is not used. 0 outside the created state.
s32 D3DAppClearBackBuffer(DWORD flags);
// Restores lost buffers and texture surfaces, announcing each; 0 when a
// restore failed.
s32 CheckForLostSurfaces();
// Pauses (1) or resumes (0) presentation; always 1.
s32 D3DAppSetPaused(s32 pause);
s32 AppPause(s32 pause);

}  // namespace tarvex
