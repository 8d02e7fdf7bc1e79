#include "frontend/hud.h"

#include "shell/unbuilt.h"

namespace tarvex {

void PXL_DrawRaceHud(Racer*) { Unbuilt("PXL_DrawRaceHud"); }
void PXL_UpdateWrongWay(Racer*) { Unbuilt("PXL_UpdateWrongWay"); }
void PXL_DrawPauseMenu() { Unbuilt("PXL_DrawPauseMenu"); }
void D3D_DrawRaceHud(s32 view) { Unbuilt("D3D_DrawRaceHud", {view}); }
void D3D_DrawPauseMenu() { Unbuilt("D3D_DrawPauseMenu"); }

}  // namespace tarvex
