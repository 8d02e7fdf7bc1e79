// The palette entry of 8-bit display modes, and the device contexts the game
// asks for only to read the system palette.
#pragma once

#include "platform/types.h"
#include "platform/win32.h"

namespace tarvex {

struct PALETTEENTRY {
  u8 peRed;
  u8 peGreen;
  u8 peBlue;
  u8 peFlags;
};

struct DeviceContextObject;
using HDC = DeviceContextObject*;

// Nothing is drawn through device contexts here: the screen (a null window)
// and every live window give the one context of the screen; a dead window
// gives null. ReleaseDC answers 1 for that context, else 0.
HDC GetDC(HWND hwnd);
s32 ReleaseDC(HWND hwnd, HDC hdc);

// The system palette has 256 entries: the twenty static colours at 0-9 and
// 246 to 255 and black between, with flags 0 (what a palettised screen shows
// before a program sets colours of its own). Copies entries start to
// start + count - 1 (those past 255 are not copied) and returns how many it
// copied; with no entries to fill, returns 256; 0 for an unknown context.
UINT GetSystemPaletteEntries(HDC hdc, UINT start, UINT count, PALETTEENTRY* entries);

}  // namespace tarvex
