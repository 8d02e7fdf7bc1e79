#include "frontend/screens.h"

#include "devices/input.h"
#include "platform/timer.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/unbuilt.h"

namespace tarvex {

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
void InitHudGlyphTable() { Unbuilt("InitHudGlyphTable"); }

}  // namespace tarvex
