// The race's function keys and the screen grab.
#pragma once

#include "platform/types.h"

namespace tarvex {

// 1 while a hot key is held and after a race or screen start; a key acts
// only while 0.
extern s32 HotKeyHeld;
extern s32 GrabLatch;
extern s32 ShowMiniMap;

void HandleRaceFunctionKeys();
// Software renderer, with the back buffer locked: writes a screen grab when
// its key was pressed.
void GrabScreen();

}  // namespace tarvex
