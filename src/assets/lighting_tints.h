// The course light on the track's vertex colours and the character gouraud
// tables. (The racers' per-frame light is race/racers/racer_light.h's, the
// sea reflection of the software sky raster/sky_reflection.h's.)
#pragma once

#include "platform/types.h"

namespace tarvex {

// Tints every track vertex colour by a light colour of 0-255 a channel:
// each channel moves by (c - 128) / 8 units (none at all for black) plus
// half a unit, clamped to 0-255.99; Direct3D's colours are lifted 96 units
// besides. Nothing at 8 bits per pixel.
void TintTrackGourauds(s32 r, s32 g, s32 b);
// The same over every model gouraud colour (declared with the models in
// character_models.h), the delta of a channel being c / 8 - 16.
void TintCharacterGouraudTables(s32 r, s32 g, s32 b);

}  // namespace tarvex
