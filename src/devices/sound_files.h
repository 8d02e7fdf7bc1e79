// The sound files of the game: the effect files loaded into their slots at
// start-up and the replay jingles. Shared by the sound code and the
// sample-data generator, which writes a sound for each.
#pragma once

#include "platform/types.h"

namespace tarvex {

// The effect files loaded at start-up, in loading order, with their slots.
struct SoundEffectFile {
  s32 id;
  const char* file;
};
inline constexpr int SoundEffectCount = 42;
extern const SoundEffectFile SoundEffectList[SoundEffectCount];

// The number of jingles, sound\sfx\replay1.wav to replay6.wav.
inline constexpr int ReplayJingleCount = 6;
// The game path of replay jingle n (0 to 5): "sound\sfx\replay<n+1>.wav".
void ReplayJingleFile(s32 n, char (&path)[32]);

}  // namespace tarvex
