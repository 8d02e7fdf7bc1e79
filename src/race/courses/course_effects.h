// What moves on the course besides the racers: collectables, racer effects
// and particles, weather and ground effects, course scenery and ambient
// particles.
#pragma once

#include "race/effects/ambient_particles.h"
#include "race/race_state.h"
#include "race/effects/racer_effects.h"

namespace tarvex {

void UpdateCollectables();
void UpdateMagnetCollectables();

// UpdateRacerEffects, UpdateGroundMarks, UpdateParticles and
// SpawnTrackSparkles: race/effects/racer_effects.h.

// The ground effects: frames left in each of the 16 slots (0 free) and the
// round-robin cursor of the next spawn.
inline constexpr int GroundEffectCount = 16;
extern s32 GroundEffectLife[GroundEffectCount];
extern s32 GroundEffectCursor;
// Each effect's square (corners x, y, z in world units; y is not written and
// is drawn as 0), its animation frame, the frame at which a settling snow
// flake stops, and the view that spawned it.
struct GroundEffectQuad {
  struct Corner {
    s32 x, y, z;
  };
  Corner corner[4];
};
extern GroundEffectQuad GroundEffects[GroundEffectCount];
extern s32 GroundEffectFrame[GroundEffectCount];
extern s32 GroundEffectTarget[GroundEffectCount];
extern s32 GroundEffectOwner[GroundEffectCount];

void InitWeather();
void UpdateWeather();
void StepGroundEffects();
void SpawnGroundEffect(s32 view);

void InitCourseObjects();
void UpdateCourseObjects();
void AnimateCourseObjects();

// InitAmbientParticles and UpdateAmbientParticles: race/effects/ambient_particles.h;
// their drawers: softrender/ambient_sprites.h and d3d/ambient_sprites.h.

}  // namespace tarvex
