#include "d3d/sprites.h"

#include "shell/unbuilt.h"

namespace tarvex {

void D3D_DrawWorldSprite(s32, s32, s32) { Unbuilt("D3D_DrawWorldSprite"); }
void D3D_DrawPointSprites(HomingCollectable*) { Unbuilt("D3D_DrawPointSprites"); }
void D3D_DrawRacerItemIcon(Racer*, s32, s32) { Unbuilt("D3D_DrawRacerItemIcon"); }
void D3D_DrawRacerStatusSprite(Racer*, s32, s32, s32) { Unbuilt("D3D_DrawRacerStatusSprite"); }
void D3D_DrawRacerSurfaceSprite(Racer*, s32, s32) { Unbuilt("D3D_DrawRacerSurfaceSprite"); }
void D3D_DrawAnimSprites(Particle*) { Unbuilt("D3D_DrawAnimSprites"); }

}  // namespace tarvex
