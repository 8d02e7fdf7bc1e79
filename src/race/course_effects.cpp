#include "race/course_effects.h"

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

void InitWeather() { Unbuilt("InitWeather"); }
void UpdateWeather() { Unbuilt("UpdateWeather"); }
void StepGroundEffects() { Unbuilt("StepGroundEffects"); }
void SpawnGroundEffect(s32 view) { Unbuilt("SpawnGroundEffect", {view}); }

void UpdateCourseObjects() { Unbuilt("UpdateCourseObjects"); }
void AnimateCourseObjects() { Unbuilt("AnimateCourseObjects"); }

void UpdateAmbientParticles() { Unbuilt("UpdateAmbientParticles"); }

}  // namespace tarvex
