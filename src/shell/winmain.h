// The process entry of the game: start-up, the outer loop over screens and
// races, and the one-shot shut-down.
#pragma once

#include "platform/win32.h"

namespace tarvex {

// A distinct instance handle for the program's own module.
HINSTANCE GameInstance();

// Returns 0 in every case (a start-up failure, or the window gone after a
// failed present); ShutDown never returns.
s32 WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, char* lpCmdLine, s32 nCmdShow);

LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tarvex
