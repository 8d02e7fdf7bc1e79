/*
 * Holds the state of the ground effects in parallel arrays, where one index stands for one effect.
 */
#include "race/courses/course_effects.h"

namespace tarvex {

s32 GroundEffectLife[GroundEffectCount];
s32 GroundEffectCursor = 0;
GroundEffectQuad GroundEffects[GroundEffectCount];
s32 GroundEffectFrame[GroundEffectCount];
s32 GroundEffectTarget[GroundEffectCount];
s32 GroundEffectOwner[GroundEffectCount];

}  // namespace tarvex
