/*
 * Returns what UnbuiltResult gives for the credits' name and result 1.
 */
#include "frontend/screens.h"

#include "shell/unbuilt.h"

namespace tarvex {

s32 CreditsScreen() { return UnbuiltResult("CreditsScreen", 1); }

}  // namespace tarvex
