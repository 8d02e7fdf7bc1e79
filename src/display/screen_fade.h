// The fade state every screen, the race and both renderers share; the
// software renderer's StepScreenFade (softrender/screen_fade.h) moves it on.
#pragma once

#include "platform/types.h"

namespace tarvex {

extern s32 FadeState;  // 0 idle, 1 fading in, 2 fading out
extern s32 FadeLevel;  // -256 black .. 0 the full picture
extern s32 FadeStep;   // fade units per step

}  // namespace tarvex
