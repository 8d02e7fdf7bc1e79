/*
 * Starts the three key flags at 1; the handlers pass their names to Unbuilt.
 */
#include "shell/function_keys.h"

#include "shell/unbuilt.h"

namespace tarvex {

s32 HotKeyHeld = 1;
s32 GrabLatch = 1;
s32 ShowMiniMap = 1;

void HandleRaceFunctionKeys() { Unbuilt("HandleRaceFunctionKeys"); }
void GrabScreen() { Unbuilt("GrabScreen"); }

}  // namespace tarvex
