// Start-up and shut-down: the steps of WinMain up to the outer loop, the
// second start-up block, the display-mode choice and the one-shot shut-down.
// The CD auto-run suppression is base/cd_autorun.h's.
#pragma once

#include "base/cd_autorun.h"
#include "base/startup_state.h"
#include "platform/win32.h"

namespace tarvex {

extern s32 ShutDownDone;
extern s32 StartSeconds;

// WinMain's start-up in the pieces that the headless race runner shares with
// the game, in this order:
// The framework record cleared, the machine examined, and in Direct3D mode
// d3d_alpha from the chosen device; "d3d_alpha=..." logged.
void ExamineMachineAtStartUp();
// myglobs from the arguments, the window class and the screen-sized popup
// game window (hWndGame), shown and focused with the cursor hidden, the
// accelerators loaded and the framework's globals cleared for the window.
// 0 when the class or the window cannot be made (the window's failure is
// shown in a message box), else 1.
s32 CreateGameWindow(HINSTANCE hInstance, HINSTANCE hPrevInstance, char* lpCmdLine, s32 nCmdShow);
// The first start-up block: the default key map (with loadKeys, the keys
// file over it), the generator seeded from the clock, the race random cursors
// reset, sound and input.
void InitTarvex_A(HINSTANCE hInstance, s32 loadKeys);
// After the renderer choice: the display mode from the settings
// (ChooseDisplayMode), the framework, the screen size, the second start-up
// block, the views, the 8-bit palette, COM and the network events. 0 when
// the framework cannot be made, else 1.
s32 StartDisplay(s32 settingsLoaded, char* lpCmdLine);

void ChooseDisplayMode(s32 settingsLoaded);
s32 IsDisplayModeListed(s32 width, s32 height, s32 bpp);
void InitTarvex_B();
// At 8 bits per pixel: the start-up palette's tables and the DirectDraw
// palette object on the front buffer; a failure is logged and start-up goes on.
void CreateStartupPalette();
void DetectLanguage();
// Run the full release once, then end the process with exit code 0.
[[noreturn]] void ShutDown();
// Alt+F4: the short release inside the renderer choice screen, else ShutDown.
[[noreturn]] void QuitTarvex();
void FreeTextures();
void FreeTrackArrays();

}  // namespace tarvex
