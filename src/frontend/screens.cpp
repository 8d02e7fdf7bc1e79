#include "frontend/screens.h"

#include "shell/unbuilt.h"

namespace tarvex {

s32 OptionsScreen() { return UnbuiltResult("OptionsScreen", SCREEN_BACK); }
s32 ResultsScreen(s32 layout) {
  Unbuilt("ResultsScreen", {layout});
  return UnbuiltResult("ResultsScreen", 2);
}
s32 EmeraldTallyScreen() { return UnbuiltResult("EmeraldTallyScreen", 1); }
s32 CreditsScreen() { return UnbuiltResult("CreditsScreen", 1); }
void InitHudGlyphTable() { Unbuilt("InitHudGlyphTable"); }

}  // namespace tarvex
