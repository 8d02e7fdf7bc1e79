// What a loaded sound-effect slot's buffer reports: status, volume,
// frequency, pan and play position. A slot without a buffer (its sound did
// not load) fails the test that asks and reports zero, rather than ending
// the whole test process.
#pragma once

#include <gtest/gtest.h>

#include "devices/sound.h"
#include "platform/dsound.h"

namespace tarvex::testing {

inline bool SlotHasBuffer(s32 id) {
  if (SoundBuffer[id] != nullptr) return true;
  ADD_FAILURE() << "sound slot " << id << " has no buffer";
  return false;
}
inline DWORD Status(s32 id) {
  DWORD status = 0;
  if (SlotHasBuffer(id)) SoundBuffer[id]->GetStatus(&status);
  return status;
}
inline LONG Volume(s32 id) {
  LONG v = 0;
  if (SlotHasBuffer(id)) SoundBuffer[id]->GetVolume(&v);
  return v;
}
inline DWORD Frequency(s32 id) {
  DWORD f = 0;
  if (SlotHasBuffer(id)) SoundBuffer[id]->GetFrequency(&f);
  return f;
}
inline LONG Pan(s32 id) {
  LONG pan = 0;
  if (SlotHasBuffer(id)) SoundBuffer[id]->GetPan(&pan);
  return pan;
}
inline DWORD Position(s32 id) {
  DWORD play = 0, write = 0;
  if (SlotHasBuffer(id)) SoundBuffer[id]->GetCurrentPosition(&play, &write);
  return play;
}

}  // namespace tarvex::testing
