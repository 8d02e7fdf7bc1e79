// Music from the audio tracks.
#pragma once

#include "platform/types.h"

namespace tarvex {

// The race music state: 0 waiting for the intro point, 1 intro or podium
// track playing, 2 start the course track, 3 course track playing.
extern s32 CDMusicState;
// The open CD-audio device, 0 when none could be opened (music stays silent).
extern s32 CDDeviceId;

// The device id, 0 when it cannot be opened.
s32 OpenCDDevice();
void CloseCDDevice();
void StopCD();
// Starts a track: 1 when started, an MCI error when refused, or the track
// itself when music is off or the device is not open.
s32 PlayCD(s32 track);
// Picks the race's course track by course and the music options.
void ChooseCourseTrack();
// The race loop's per-frame music step.
void UpdateCDMusic();

}  // namespace tarvex
