#include "devices/cd_music.h"

#include "shell/unbuilt.h"

namespace tarvex {

s32 CDMusicState = 0;
s32 CDDeviceId = 0;

s32 OpenCDDevice() { return UnbuiltResult("OpenCDDevice", 0); }
void CloseCDDevice() { Unbuilt("CloseCDDevice"); }
void StopCD() { Unbuilt("StopCD"); }

// No device is open, so the track is not started.
s32 PlayCD(s32 track) {
  Unbuilt("PlayCD", {track});
  return track;
}

void ChooseCourseTrack() { Unbuilt("ChooseCourseTrack"); }
void UpdateCDMusic() { Unbuilt("UpdateCDMusic"); }

}  // namespace tarvex
