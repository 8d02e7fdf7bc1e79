// The one way the game plays a sound effect.
#pragma once

#include "platform/types.h"

namespace tarvex {

// id < 0x10000 plays once; 0x10000 | id plays looped with the attenuation and
// pitch.
void PlaySoundEffect(s32 id, s32 direction, s32 attenuation, s32 pitch);
// The racers' pending sounds and looped sounds, once per simulated frame.
void UpdateAmbientSounds();
// Stops the flight loop when no player flies.
void UpdateFlightSound();

}  // namespace tarvex
