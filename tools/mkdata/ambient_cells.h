// The cells the ambient particles draw from that no other page painter
// draws: the factory vents' puffs.
#pragma once

#include "canvas.h"

namespace tarvex::mkdata {

// A puff growing and thinning over twelve 32 x 32 cells: frame a at
// (64 + 32 (a % 6), 128 + 32 (a / 6)) of the factory's object page.
void PaintVentPuffs(Canvas& page);

}  // namespace tarvex::mkdata
