// The CD auto-run suppression: while the game runs, the user's registry
// value "NoDriveTypeAutoRun" is set to switch auto-run off, and the user's own
// value is written back at the end.
#include "base/cd_autorun.h"

#include <cstdlib>

#include "platform/registry.h"

namespace tarvex {

u8 SavedAutoRun[4] = {0x95, 0, 0, 0};

namespace {

const char* const AutoRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
const char* const AutoRunValue = "NoDriveTypeAutoRun";

// Set once the start-up wrote 0xFF over the user's auto-run value; cleared
// when a value has been written back. The shut-down writes the remembered
// value back (0x95 when the user had none); however else the program ends
// after the change (WinMain's own returns, a call of exit anywhere), the
// user's value is written back all the same, so it is never lost. Ctrl+C
// and the termination signals take the shut-down's path (they ask the
// window to close).
bool AutoRunChanged = false;

void RestoreAutoRunAtExit() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(RestoreChangedCDAutoRun);
}

}  // namespace

void DisableCDAutoRun() {
  RestoreAutoRunAtExit();
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, AutoRunKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  DWORD size = 4;
  DWORD type = 0;
  if (RegQueryValueExA(key, AutoRunValue, nullptr, &type, SavedAutoRun, &size) != ERROR_SUCCESS) {
    SavedAutoRun[0] = 0x95;
    SavedAutoRun[1] = SavedAutoRun[2] = SavedAutoRun[3] = 0;
  } else {
    static const BYTE Off[4] = {0xFF, 0, 0, 0};
    AutoRunChanged = true;
    RegSetValueExA(key, AutoRunValue, 0, REG_BINARY, Off, 4);
  }
  RegFlushKey(key);
  RegCloseKey(key);
}

// Writes the remembered value, also when the value was absent at start-up
// (SavedAutoRun then holds 0x95).
void RestoreCDAutoRun() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, AutoRunKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  RegSetValueExA(key, AutoRunValue, 0, REG_BINARY, SavedAutoRun, 4);
  RegFlushKey(key);
  RegCloseKey(key);
  AutoRunChanged = false;
}

void RestoreChangedCDAutoRun() {
  if (AutoRunChanged) RestoreCDAutoRun();
}

}  // namespace tarvex
