// The cells the ambient particles draw from that no other page painter
// draws: the factory vents' puffs and the title screen's sparks.
#pragma once

#include "canvas.h"

namespace tarvex::mkdata {

// A puff growing and thinning over twelve 32 x 32 cells: frame a at
// (64 + 32 (a % 6), 128 + 32 (a / 6)) of the factory's object page.
void PaintVentPuffs(Canvas& page);

// A spark flaring and dying over four 16 x 16 cells at (u + 16 a, 176) of
// the title page, twice: at u 128 on black for the software renderer, which
// adds its sparks to the picture, and at u 192 on the colour key for
// Direct3D, which blends them.
void PaintTitleSparks(Canvas& page);

}  // namespace tarvex::mkdata
