#include "devices/sound.h"

#include "shell/unbuilt.h"

namespace tarvex {

void InitDirectSound() { Unbuilt("InitDirectSound"); }
void CloseDirectSound() { Unbuilt("CloseDirectSound"); }
void PlaySFX(s32 id) { Unbuilt("PlaySFX", {id}); }
void StopLoopedSFX() { Unbuilt("StopLoopedSFX"); }
void SetSFXVolume() { Unbuilt("SetSFXVolume"); }
void LoadReplayJingle() { Unbuilt("LoadReplayJingle"); }

}  // namespace tarvex
