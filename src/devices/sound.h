// Sound effects in their slots.
#pragma once

#include "platform/types.h"

namespace tarvex {

void InitDirectSound();
void CloseDirectSound();
void PlaySFX(s32 id);
void StopLoopedSFX();
// Applies GameSettings.SFXVolume as the master volume of every slot.
void SetSFXVolume();
void LoadReplayJingle();

}  // namespace tarvex
