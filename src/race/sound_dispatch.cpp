#include "race/sound_dispatch.h"

#include "shell/unbuilt.h"

namespace tarvex {

void PlaySoundEffect(s32 id, s32 direction, s32 attenuation, s32 pitch) {
  Unbuilt("PlaySoundEffect", {id, direction, attenuation, pitch});
}
void UpdateAmbientSounds() { Unbuilt("UpdateAmbientSounds"); }
void UpdateFlightSound() { Unbuilt("UpdateFlightSound"); }

}  // namespace tarvex
