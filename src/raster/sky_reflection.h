// The sea reflection of the software sky picture: a darkened, blue-tinted
// copy of the picture that the sky members draw below the horizon.
#pragma once

#include "platform/types.h"

namespace tarvex {

// 1 when ParallaxBuffer2 holds the reflection of the sky picture; 0 when it
// could not be allocated (the sea is then drawn from the sky picture itself).
extern s32 ParallaxReflectionReady;
// The reflection's per-row scale (15 and 16 bits per pixel).
inline constexpr int ParallaxReflectionRowMax = 256;
extern float ParallaxReflectionRows[ParallaxReflectionRowMax];

// Builds the reflection of the software sky picture into ParallaxBuffer2: at
// 15 and 16 bits a darkened, blue-tinted copy; at 8 bits through
// PXL_BuildParallaxReflection8.
void PXL_BuildParallaxReflection();
// The 8-bit reflection: each sky pixel's palette colour with red lowered by
// 64 and green by 32, mapped back through InverseColourMap.
void PXL_BuildParallaxReflection8();

}  // namespace tarvex
