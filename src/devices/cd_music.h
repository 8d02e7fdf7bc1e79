// Music from the audio tracks.
#pragma once

#include "platform/types.h"

namespace tarvex {

extern s32 CDMusicState;

// The device id, 0 when it cannot be opened.
s32 OpenCDDevice();
void CloseCDDevice();
void StopCD();
void ChooseCourseTrack();
void UpdateCDMusic();

}  // namespace tarvex
