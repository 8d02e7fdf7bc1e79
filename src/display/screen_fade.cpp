/*
 * Starts the shared fade idle, at the full picture, 16 units a step.
 */
#include "display/screen_fade.h"

namespace tarvex {

s32 FadeState = 0;
s32 FadeLevel = 0;
s32 FadeStep = 16;

}  // namespace tarvex
