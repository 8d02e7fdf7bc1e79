// Sound effects in their slots.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Sound ids 0-63 address the slots; a slot without a loaded sound plays
// nothing.
inline constexpr int SoundSlotCount = 64;
// The slot of the replay jingle.
inline constexpr s32 SFX_REPLAY_JINGLE = 56;

void InitDirectSound();
void CloseDirectSound();
// Plays a loaded sound once from its start; 0 when the slot is not loaded.
s32 PlaySFX(s32 id);
// Plays a loaded sound looped; attenuation 256 keeps the volume, pitch 0 the
// frequency. 0 when the slot is not loaded.
s32 PlaySFXEx(s32 id, s32 attenuation, s32 pitch);
// Stops a sound and rewinds it.
void StopSFX(s32 id);
// 1 while the sound's play cursor is not at its start.
s32 IsSFXPlaying(s32 id);
// Stops the four looped sounds: 11, 5, 17 and 6.
void StopLoopedSFX();
// Applies GameSettings.SFXVolume as the master volume of every slot.
void SetSFXVolume();
// Puts a freshly chosen replay jingle into its slot.
void LoadReplayJingle();

}  // namespace tarvex
