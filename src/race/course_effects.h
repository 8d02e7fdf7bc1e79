// What moves on the course besides the racers: collectables, racer effects
// and particles, weather and ground effects, course scenery and ambient
// particles.
#pragma once

#include "race/race_state.h"

namespace tarvex {

void UpdateCollectables();
void UpdateMagnetCollectables();

void UpdateRacerEffects(Racer* racer, s32 first);
void UpdateGroundMarks();
void UpdateParticles();
void SpawnTrackSparkles();

void InitWeather();
void UpdateWeather();
void StepGroundEffects();
void SpawnGroundEffect(s32 view);

void UpdateCourseObjects();
void AnimateCourseObjects();

void UpdateAmbientParticles();

}  // namespace tarvex
