// Racer control from pad words, racer-racer collision, homing attacks and the
// computer drivers.
#pragma once

#include "race/race_state.h"
#include "race/racer_effects.h"

namespace tarvex {

// The spring that wobbles the magnet aura (and its twin for the second
// multiplayer racer): angle and speed.
extern s32 AuraSwing;
extern s32 AuraSwingSpeed;
extern s32 AuraSwing2;
extern s32 AuraSwingSpeed2;

// One homing attack: frames left (0 = free), the locked racer and the
// particle that draws it (slot n drives Particles[60 + n]).
struct HomingAttack {
  s32 timer;
  Racer* target;
  Particle* sprite;
};
inline constexpr int HomingAttackCount = 4;
// The slot cursor is FrameCounters[13].
extern HomingAttack HomingAttacks[HomingAttackCount];

void UpdateRacerControl(Racer* racer, u16 pad);
void CollideRacers(s32 a, s32 b);
void UpdateHomingAttacks();
void UpdateComputerRival();
void UpdateComputerRacers();

}  // namespace tarvex
