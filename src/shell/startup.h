// Start-up and shut-down: the steps of WinMain up to the outer loop, the
// second start-up block, the CD auto-run suppression, the display-mode choice
// and the one-shot shut-down.
#pragma once

#include "platform/win32.h"

namespace tarvex {

// The remembered registry value "NoDriveTypeAutoRun" (4 bytes).
extern u8 SavedAutoRun[4];
extern s32 ShutDownDone;
extern s32 InSwitchDriverScreen;
extern s32 SwitchSavedViewSize;
extern s32 StartSeconds;
extern HWND hWndGame;
// 1 when the chosen Direct3D device blends with alpha.
extern s32 d3d_alpha;

void DisableCDAutoRun();
void RestoreCDAutoRun();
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
