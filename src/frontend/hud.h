// The race HUD of each local view and the pause and replay overlay, in both
// renderers.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct Racer;

// Software: the HUD of the view whose racer is given, drawn at once into the
// locked back buffer.
void PXL_DrawRaceHud(Racer* racer);
// Software: the wrong-way watch and banner of one racer.
void PXL_UpdateWrongWay(Racer* racer);
// Software: the pause menu or the replay label over the game view.
void PXL_DrawPauseMenu();
// Direct3D: the HUD of view `view`, showing Players[view].
void D3D_DrawRaceHud(s32 view);
// Direct3D: the pause menu or the replay label over the game view.
void D3D_DrawPauseMenu();

}  // namespace tarvex
