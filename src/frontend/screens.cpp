#include "frontend/screens.h"

#include "shell/unbuilt.h"

namespace tarvex {

s32 OptionsScreen() { return UnbuiltResult("OptionsScreen", SCREEN_BACK); }
s32 LoadSaveScreen() { return UnbuiltResult("LoadSaveScreen", SCREEN_BACK); }
s32 TimeRankingScreen() { return UnbuiltResult("TimeRankingScreen", SCREEN_BACK); }
s32 CreditsScreen() { return UnbuiltResult("CreditsScreen", 1); }

}  // namespace tarvex
