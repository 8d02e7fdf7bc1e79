// What a loaded sound-effect slot's buffer reports: status, volume,
// frequency, pan and play position.
#pragma once

#include "devices/sound.h"
#include "platform/dsound.h"

namespace tarvex::testing {

inline DWORD Status(s32 id) {
  DWORD status = 0;
  SoundBuffer[id]->GetStatus(&status);
  return status;
}
inline LONG Volume(s32 id) {
  LONG v = 0;
  SoundBuffer[id]->GetVolume(&v);
  return v;
}
inline DWORD Frequency(s32 id) {
  DWORD f = 0;
  SoundBuffer[id]->GetFrequency(&f);
  return f;
}
inline LONG Pan(s32 id) {
  LONG pan = 0;
  SoundBuffer[id]->GetPan(&pan);
  return pan;
}
inline DWORD Position(s32 id) {
  DWORD play = 0, write = 0;
  SoundBuffer[id]->GetCurrentPosition(&play, &write);
  return play;
}

}  // namespace tarvex::testing
