// The ten character models with their limbs, animation frames and gouraud
// tables, loaded once at start-up.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct CharacterModel {
  s32 firstVertex;
  s32 vertexCount;
  s32 firstPolygon;
  s32 polygonCount;
  s32 firstLimb;
  s32 limbCount;
  s32 firstFrame;
  s32 frameCount;
  s32 radius;
  s32 shadowSize;
  s32 limbLift;
};

inline constexpr int CharacterModelMax = 10;
extern CharacterModel CharacterModels[CharacterModelMax];

extern s32 MODELCOUNT;
extern s32 MODELLIMBCOUNT;
extern s32 MODELVERTEXCOUNT;
extern s32 MODELPOLYGONCOUNT;
extern s32 MODELFRAMECOUNT;

void LoadCharacterModels();
void LoadCharacterAnimations();
void LoadCharacterGouraudTables();
// Tints every model's gouraud colours by the course light.
void TintCharacterGouraudTables(s32 r, s32 g, s32 b);

}  // namespace tarvex
