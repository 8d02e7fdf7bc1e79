#include "devices/input.h"

#include "shell/settings.h"
#include "shell/unbuilt.h"

namespace tarvex {

u8 KeyState[256];
PadWord MenuPad = 0;
PadWord PlayerPad[4];

void InitDefaultKeyMap() {
  // Start, left, right, up, down, A, B, L, R, X for each keyboard player.
  static constexpr s32 Defaults[KeyMapEntries] = {28, 203, 205, 200, 208, 57, 30, 44, 45, 2,
                                                  15, 79,  81,  76,  80,  82, 78, 49, 50, 3};
  for (int i = 0; i < KeyMapEntries; ++i) KeyMap[i] = Defaults[i];
}

HRESULT InitDirectInput() { return UnbuiltResult("InitDirectInput", 0); }
void CloseDirectInput() { Unbuilt("CloseDirectInput"); }
s32 SavePadTypes() { return UnbuiltResult("SavePadTypes", 1); }
void GetPads() { Unbuilt("GetPads"); }
void ReadRacePads() { Unbuilt("ReadRacePads"); }

}  // namespace tarvex
