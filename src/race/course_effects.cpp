#include "race/course_effects.h"

#include "shell/unbuilt.h"

namespace tarvex {

s32 GroundEffectLife[GroundEffectCount];
s32 GroundEffectCursor = 0;
GroundEffectQuad GroundEffects[GroundEffectCount];
s32 GroundEffectFrame[GroundEffectCount];
s32 GroundEffectOwner[GroundEffectCount];

void InitWeather() { Unbuilt("InitWeather"); }
void UpdateWeather() { Unbuilt("UpdateWeather"); }
void StepGroundEffects() { Unbuilt("StepGroundEffects"); }
void SpawnGroundEffect(s32 view) { Unbuilt("SpawnGroundEffect", {view}); }

void InitAmbientParticles() { Unbuilt("InitAmbientParticles"); }
void UpdateAmbientParticles() { Unbuilt("UpdateAmbientParticles"); }
void PXL_DrawAmbientParticles() { Unbuilt("PXL_DrawAmbientParticles"); }

}  // namespace tarvex
