// The CD auto-run suppression of the start-up, undone by every way the game
// ends (the shut-down, WinMain's returns, a Direct3D restart that fails).
#pragma once

#include "platform/types.h"

namespace tarvex {

// The remembered registry value "NoDriveTypeAutoRun" (4 bytes).
extern u8 SavedAutoRun[4];

void DisableCDAutoRun();
// The shut-down's step: writes SavedAutoRun back.
void RestoreCDAutoRun();
// The other ends of the process: writes SavedAutoRun back only when the
// start-up changed the user's value and nothing has written it back since.
void RestoreChangedCDAutoRun();

}  // namespace tarvex
