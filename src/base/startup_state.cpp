/*
 * Defines the start-up globals; d3d_alpha assumes blending until set otherwise.
 */
#include "base/startup_state.h"

namespace tarvex {

HWND hWndGame = nullptr;
s32 d3d_alpha = 1;
s32 InSwitchDriverScreen = 0;
s32 SwitchSavedViewSize = 0;

}  // namespace tarvex
