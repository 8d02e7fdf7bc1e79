#include "frontend/screens.h"

#include <cstdlib>

#include "devices/input.h"
#include "platform/timer.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/unbuilt.h"

namespace tarvex {

SwitchDDRecord SwitchDD = {};

namespace {

// Test interface of the title placeholder: with the environment variable
// TARVEX_TEST_TITLE_HOLD_MS set to a number of milliseconds, the title stays
// up that long before it ends the game, reading the window's messages and
// the pads every frame as a screen does. A test can then end the game from
// outside while a screen runs (a window close, a signal).
void HoldTitleForTest() {
  const char* value = std::getenv("TARVEX_TEST_TITLE_HOLD_MS");
  const long hold = value != nullptr ? std::strtol(value, nullptr, 10) : 0;
  if (hold <= 0) return;
  const DWORD start = timeGetTime();
  while (timeGetTime() - start < static_cast<DWORD>(hold)) {
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    GetPads();
    Sleep(10);
  }
}

}  // namespace

// Until the screens are built, the logos pass at once and the title ends the
// game, so a run goes start-up, logos, title, shut-down.
s32 OrviLogoScreen() { return UnbuiltResult("OrviLogoScreen", 1); }
s32 QuillhavenLogoScreen() { return UnbuiltResult("QuillhavenLogoScreen", 1); }
s32 TitleScreen() {
  const s32 result = UnbuiltResult("TitleScreen", SCREEN_QUIT);
  HoldTitleForTest();
  return result;
}
s32 OptionsScreen() { return UnbuiltResult("OptionsScreen", SCREEN_BACK); }
s32 LoadSaveScreen() { return UnbuiltResult("LoadSaveScreen", SCREEN_BACK); }
s32 TimeRankingScreen() { return UnbuiltResult("TimeRankingScreen", SCREEN_BACK); }
s32 ResultsScreen(s32 layout) {
  Unbuilt("ResultsScreen", {layout});
  return UnbuiltResult("ResultsScreen", 2);
}
s32 EmeraldTallyScreen() { return UnbuiltResult("EmeraldTallyScreen", 1); }
s32 CreditsScreen() { return UnbuiltResult("CreditsScreen", 1); }
// The renderer choice keeps the view size for start-up to put back, as the
// screen itself will; until it is built the renderer stays as examined.
s32 SwitchDriverScreen() {
  SwitchSavedViewSize = GameSettings.ViewSize;
  return UnbuiltResult("SwitchDriverScreen", 0);
}
void ReleaseSwitchDD() { Unbuilt("ReleaseSwitchDD"); }

void InitTitleStuff() { Unbuilt("InitTitleStuff"); }
void InitOptionStuff() { Unbuilt("InitOptionStuff"); }
void InitHudGlyphTable() { Unbuilt("InitHudGlyphTable"); }

}  // namespace tarvex
