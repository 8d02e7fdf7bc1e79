// The display and detail hot keys of the race and of the screens, read from
// the keyboard state by scan code, and the screen grab of the software
// renderer. The changes go straight into GameSettings and are saved with it.
#pragma once

#include <vector>

#include "platform/types.h"

namespace tarvex {

// Scan codes of the function keys.
inline constexpr int KEY_F1 = 59;
inline constexpr int KEY_F2 = 60;
inline constexpr int KEY_F3 = 61;
inline constexpr int KEY_F4 = 62;
inline constexpr int KEY_F6 = 64;
inline constexpr int KEY_F7 = 65;
inline constexpr int KEY_F8 = 66;
inline constexpr int KEY_F9 = 67;
inline constexpr int KEY_F10 = 68;
inline constexpr int KEY_F11 = 87;
inline constexpr int KEY_F12 = 88;

// 1 while a hot key is held and after a race or screen start; a key acts
// only while 0.
extern s32 HotKeyHeld;
// The mini-map switch of the current race.
extern s32 ShowMiniMap;
// 1 while the grab key is held; the number of the next grab file (from 1).
extern s32 GrabLatch;
extern s32 GrabCount;

// The race's hot keys, once a frame: draw distance (F1, F2), view size (F11,
// F12), interlace (F10), translucency (F7), subdivision (F6), mini-map (F3),
// gouraud (F4) and frame skip (F9). A held key acts once.
void HandleRaceFunctionKeys();
// The screens' subset: view size (F11, F12) and interlace (F10).
void HandleViewportKeys();
// Software renderer, with the back buffer locked: each press of F8 writes
// the screen to the next file "grab<n>.raw" in the working folder.
void GrabScreen();

// The screen at `pixels` (SHEIGHT rows of SWIDTH pixels, TWIDTH pixels from
// one row to the next, at SBPP bits per pixel) as three bytes R, G, B a
// pixel, rows from the top: the body of a grab file. At 8 bits the colours
// are BasePalette's.
std::vector<u8> ScreenToRGB(const void* pixels);

// Everything the hot keys call, as a table of function pointers; it holds
// the game's own functions until something swaps an entry (the tests put
// recorders in it). An entry is named after the function it holds. The
// shell, which sits above the level start's sky reload, fills the game's
// table.
struct FunctionKeySteps {
  void (*SetDrawDistance)(s32 distance);
  void (*SetViewportSize)();
  void (*StoreGameViewport)();
  void (*SetViewportLayout)();
  void (*ReloadParallax)();
  void (*ResetView)();
  void (*ResetPolygonFunctionPointers)();
};
extern const FunctionKeySteps GameFunctionKeySteps;
extern FunctionKeySteps KeySteps;

}  // namespace tarvex
