#include "race/racer_effects.h"

namespace tarvex {

Particle Particles[ParticleCount];
GroundMarkHead GroundMarkHeads[5][GroundMarksPerRacer];
TrackVertex GroundMarkQuads[5][GroundMarksPerRacer][4];

}  // namespace tarvex
