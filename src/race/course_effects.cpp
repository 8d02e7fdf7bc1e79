#include "race/course_effects.h"

#include "race/texture_animation.h"
#include "shell/unbuilt.h"

namespace tarvex {

void UpdateCollectables() { Unbuilt("UpdateCollectables"); }
void UpdateMagnetCollectables() { Unbuilt("UpdateMagnetCollectables"); }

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

// The scenery of each course is not built yet; its texture animations and
// switched surfaces are, and run at the places of the course set-up and
// update that call them.
void InitCourseObjects() {
  Unbuilt("InitCourseObjects");
  InitCourseTextureAnimations();
}
void UpdateCourseObjects() {
  Unbuilt("UpdateCourseObjects");
  UpdateCourseTextureAnimations();
}
void AnimateCourseObjects() { Unbuilt("AnimateCourseObjects"); }

void InitAmbientParticles() { Unbuilt("InitAmbientParticles"); }
void UpdateAmbientParticles() { Unbuilt("UpdateAmbientParticles"); }
void PXL_DrawAmbientParticles() { Unbuilt("PXL_DrawAmbientParticles"); }

}  // namespace tarvex
