#include "d3d/racer_pass.h"

#include "shell/unbuilt.h"

namespace tarvex {

void D3D_DrawRacers(s32 count) { Unbuilt("D3D_DrawRacers", {count}); }
void D3D_DrawRacerShadow(Racer*) { Unbuilt("D3D_DrawRacerShadow"); }
void D3D_DrawRacerTrail(s32 racerIndex) { Unbuilt("D3D_DrawRacerTrail", {racerIndex}); }
void D3D_DrawPlayerMarkers() { Unbuilt("D3D_DrawPlayerMarkers"); }

}  // namespace tarvex
