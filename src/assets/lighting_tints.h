// The course light on the track's vertex colours, and the sea reflection of
// the software sky picture.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Tints every track vertex colour by a light colour of 0-255 a channel.
void TintTrackGourauds(s32 r, s32 g, s32 b);
// Builds the reflection of the software sky picture into ParallaxBuffer2.
void PXL_BuildParallaxReflection();

}  // namespace tarvex
