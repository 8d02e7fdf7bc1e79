#include "race/course_effects.h"

#include "shell/unbuilt.h"

namespace tarvex {

void UpdateRacerEffects(Racer* racer, s32 first) {
  Unbuilt("UpdateRacerEffects", {racer - Players, first});
}
void UpdateGroundMarks() { Unbuilt("UpdateGroundMarks"); }
void UpdateParticles() { Unbuilt("UpdateParticles"); }
void SpawnTrackSparkles() { Unbuilt("SpawnTrackSparkles"); }

s32 GroundEffectLife[GroundEffectCount];
s32 GroundEffectCursor = 0;
GroundEffectQuad GroundEffects[GroundEffectCount];
s32 GroundEffectFrame[GroundEffectCount];
s32 GroundEffectOwner[GroundEffectCount];

void InitWeather() { Unbuilt("InitWeather"); }
void UpdateWeather() { Unbuilt("UpdateWeather"); }
void StepGroundEffects() { Unbuilt("StepGroundEffects"); }
void SpawnGroundEffect(s32 view) { Unbuilt("SpawnGroundEffect", {view}); }

void InitCourseObjects() { Unbuilt("InitCourseObjects"); }
void UpdateCourseObjects() { Unbuilt("UpdateCourseObjects"); }
void AnimateCourseObjects() { Unbuilt("AnimateCourseObjects"); }

void InitAmbientParticles() { Unbuilt("InitAmbientParticles"); }
void UpdateAmbientParticles() { Unbuilt("UpdateAmbientParticles"); }
void PXL_DrawAmbientParticles() { Unbuilt("PXL_DrawAmbientParticles"); }

}  // namespace tarvex
