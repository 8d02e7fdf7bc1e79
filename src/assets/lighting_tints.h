// The course light on the track's vertex colours and the character gouraud
// tables, the racers' per-frame light, and the sea reflection of the
// software sky picture.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct Racer;

// Tints every track vertex colour by a light colour of 0-255 a channel:
// each channel moves by (c - 128) / 8 units (none at all for black) plus
// half a unit, clamped to 0-255.99; Direct3D's colours are lifted 96 units
// besides. Nothing at 8 bits per pixel.
void TintTrackGourauds(s32 r, s32 g, s32 b);
// The same over every model gouraud colour (declared with the models in
// character_models.h), the delta of a channel being c / 8 - 16.
void TintCharacterGouraudTables(s32 r, s32 g, s32 b);

// A racer's model vertex colours for this frame: the gouraud block facing
// the course's light source from the racer's heading, brightened by the
// lightning flash (not on the emerald course).
void LightCharacter(const Racer* racer);
// The model vertex colours from the racer's heading alone, for the
// front-end screens.
void ApplyCharacterGouraud(const Racer* racer);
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
