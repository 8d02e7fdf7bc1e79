#include "frontend/screens.h"

#include "shell/unbuilt.h"

namespace tarvex {

s32 OptionsScreen() { return UnbuiltResult("OptionsScreen", SCREEN_BACK); }

}  // namespace tarvex
