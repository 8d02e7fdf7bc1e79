#include "race/racer_effects.h"

namespace tarvex {

Particle Particles[ParticleCount];
GroundMarkHead GroundMarkHeads[5][GroundMarksPerRacer];

}  // namespace tarvex
