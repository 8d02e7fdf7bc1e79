// The two 3D scenes of the front end (the title scene and the menu scene)
// and the palettes their pictures are shown with at 8 bits per pixel. The
// loaders themselves, InitTitleStuff and InitOptionStuff, are declared with
// the screens (frontend/screens.h).
#pragma once

#include <array>

#include "platform/types.h"
#include "raster/builtin_palettes.h"  // TitlePalette, OptionsPalette

namespace tarvex {

// The files of the menu scene's software pages 0 to 16.
inline constexpr int OptionScenePageCount = 17;
extern const char* const OptionPages[OptionScenePageCount];

// Makes every object of the loaded scene a static model: type 2, pivot
// (0, 0, 768), no turn, its position at the pivot.
void MakeSceneObjectsStatic();

}  // namespace tarvex
