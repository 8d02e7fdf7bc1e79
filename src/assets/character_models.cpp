#include "assets/character_models.h"

#include "shell/unbuilt.h"

namespace tarvex {

CharacterModel CharacterModels[CharacterModelMax];

s32 MODELCOUNT = 0;
s32 MODELLIMBCOUNT = 0;
s32 MODELVERTEXCOUNT = 0;
s32 MODELPOLYGONCOUNT = 0;
s32 MODELFRAMECOUNT = 0;

void LoadCharacterModels() { Unbuilt("LoadCharacterModels"); }
void LoadCharacterAnimations() { Unbuilt("LoadCharacterAnimations"); }
void LoadCharacterGouraudTables() { Unbuilt("LoadCharacterGouraudTables"); }
void TintCharacterGouraudTables(s32 r, s32 g, s32 b) {
  Unbuilt("TintCharacterGouraudTables", {r, g, b});
}

}  // namespace tarvex
