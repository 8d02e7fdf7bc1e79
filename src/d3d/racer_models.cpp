#include "d3d/racer_models.h"

#include "shell/unbuilt.h"

namespace tarvex {

void D3D_DrawRacerModel(Racer*) { Unbuilt("D3D_DrawRacerModel"); }
void D3D_DrawRacerAt(s32, s32, s32, s32, s32, s32, Racer*) { Unbuilt("D3D_DrawRacerAt"); }
void D3D_DrawModelAt(s32, s32, s32, s32, s32, s32, TrackObject*, s32) {
  Unbuilt("D3D_DrawModelAt");
}

}  // namespace tarvex
