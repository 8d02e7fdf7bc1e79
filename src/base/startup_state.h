// What the start-up settles for the rooms below the shell to read: the game
// window, whether the chosen Direct3D device blends with alpha, and the
// renderer choice screen's state.
#pragma once

#include "platform/win32.h"

namespace tarvex {

extern HWND hWndGame;
// 1 when the chosen Direct3D device blends with alpha.
extern s32 d3d_alpha;
// 1 while the renderer choice screen runs, and the view size it keeps.
extern s32 InSwitchDriverScreen;
extern s32 SwitchSavedViewSize;

}  // namespace tarvex
