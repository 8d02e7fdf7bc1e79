// The race HUD's pictures: the HUD page (general\icon00.raw) and the HUD
// cells of the composite icon page (general\icon01.raw).
#pragma once

#include "canvas.h"

namespace tarvex::mkdata {

// The HUD page: place panels, win and lose panels, the top-three banner,
// the rival-race panels, the start signs, the wrong-way banner, the replay
// label and the pause panel, title and items; each cell a flat colour of
// its own with its word, and the colour key only outside the cells.
Canvas HudPage();

// Draws the icon page's per-character and counter cells: the character
// icons (16 x 16 and 24 x 24) and mini-map dots in each character's
// colours, and the balloon, attack, homing and token icons.
void DrawHudIconCells(Canvas& page);

}  // namespace tarvex::mkdata
