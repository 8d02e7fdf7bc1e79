/*
 * Defines the particle pool and the footprint arrays, whose heads and corners share racer and mark
 * indices; the flame functions only pass their names to Unbuilt.
 */
#include "race/racer_effects.h"

#include "shell/unbuilt.h"

namespace tarvex {

Particle Particles[ParticleCount];
GroundMarkHead GroundMarkHeads[5][GroundMarksPerRacer];
TrackVertex GroundMarkQuads[5][GroundMarksPerRacer][4];

void AnimateJetFlameChar5(Racer*) { Unbuilt("AnimateJetFlameChar5"); }
void AnimateJetFlameChar7(Racer*) { Unbuilt("AnimateJetFlameChar7"); }
void AnimateJetFlameChar8(Racer*) { Unbuilt("AnimateJetFlameChar8"); }

}  // namespace tarvex
