#include "devices/sound.h"

#include "shell/unbuilt.h"

namespace tarvex {

void InitDirectSound() { Unbuilt("InitDirectSound"); }
void CloseDirectSound() { Unbuilt("CloseDirectSound"); }

// No slot is loaded yet, so nothing plays.
s32 PlaySFX(s32 id) {
  Unbuilt("PlaySFX", {id});
  return 0;
}

s32 PlaySFXEx(s32 id, s32 attenuation, s32 pitch) {
  Unbuilt("PlaySFXEx", {id, attenuation, pitch});
  return 0;
}

void StopSFX(s32 id) { Unbuilt("StopSFX", {id}); }
s32 IsSFXPlaying(s32 /*id*/) { return UnbuiltResult("IsSFXPlaying", 0); }
void StopLoopedSFX() { Unbuilt("StopLoopedSFX"); }
void SetSFXVolume() { Unbuilt("SetSFXVolume"); }
void LoadReplayJingle() { Unbuilt("LoadReplayJingle"); }

}  // namespace tarvex
