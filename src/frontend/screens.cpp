#include "frontend/screens.h"

#include "devices/input.h"
#include "platform/timer.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/unbuilt.h"

namespace tarvex {

SwitchDDRecord SwitchDD = {};

namespace {

// What the title does when nobody touches a key: it reads the window's
// messages and the pads at most 30 times a second (so the window's close
// button and Alt+F4 end the game) until 45 seconds have passed.
void WaitOnTheTitle() {
  const DWORD start = timeGetTime();
  while (timeGetTime() - start <= 45000) {
    const DWORD frame = timeGetTime();
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE);
    GetPads();
    while (timeGetTime() - frame < 33) Sleep(1);
  }
}

}  // namespace

// Until the screens are built, the logos pass at once, the title shows
// nothing for 45 seconds and then asks for the attract demo, and the mode
// menu goes back to the title; so a run goes round the logos, the title and
// the demos until the window is closed.
s32 OrviLogoScreen() { return UnbuiltResult("OrviLogoScreen", 1); }
s32 QuillhavenLogoScreen() { return UnbuiltResult("QuillhavenLogoScreen", 1); }
s32 TitleScreen() {
  const s32 result = UnbuiltResult("TitleScreen", 2);
  WaitOnTheTitle();
  return result;
}
s32 ModeSelectScreen() { return UnbuiltResult("ModeSelectScreen", SCREEN_BACK); }
s32 TimeAttackModeSelectScreen() { return UnbuiltResult("TimeAttackModeSelectScreen", SCREEN_BACK); }
s32 MultiPlayerScreen() { return UnbuiltResult("MultiPlayerScreen", SCREEN_BACK); }
s32 MultiPlayerModeSelectScreen() { return UnbuiltResult("MultiPlayerModeSelectScreen", SCREEN_BACK); }
s32 CharacterSelectScreen() { return UnbuiltResult("CharacterSelectScreen", SCREEN_BACK); }
s32 CourseSelectScreen() { return UnbuiltResult("CourseSelectScreen", SCREEN_BACK); }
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
