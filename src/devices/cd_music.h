// Music from the audio tracks of the CD. The game never asks the drive what
// it plays: it remembers the track it started and when, and estimates the
// end from the table of track lengths.
#pragma once

#include "devices/cd_tracks.h"
#include "platform/types.h"

namespace tarvex {

// Tracks: 2 title, 3 race intro, 4 podium, 5 menus, 6-11 course music with
// vocals, 12-17 without, 18 ending, 19 and 20 emerald tally, 21 results.
inline constexpr s32 CD_PODIUM = 4;
inline constexpr int CourseTrackCount = 8;

// The race music state: 0 waiting for the intro point, 1 intro or podium
// track playing, 2 start the course track, 3 course track playing.
extern s32 CDMusicState;
// The open CD-audio device, 0 when none could be opened (music stays silent).
extern s32 CDDeviceId;
// 1 after a successful play command; cleared at the start of every PlayCD.
extern s32 CDPlaying;
// The track estimated to be playing.
extern s32 CDCurrentTrack;
// timeGetTime of the last successful play command.
extern u32 CDStartTime;
// The course track by course id (0xFFFF: none).
extern const s32 CourseCDTrack[CourseTrackCount];
// The course track of the current race.
extern s32 RaceCDTrack;

// The device id, 0 when it cannot be opened.
s32 OpenCDDevice();
void CloseCDDevice();
void StopCD();
// Starts a track: 1 when started, an MCI error when refused, or the track
// itself when music is off or the device is not open.
s32 PlayCD(s32 track);
// The estimated current track: one further once the started track's length
// has passed (never past 21).
s32 GetCDTrack();
// The race loop's per-frame music step.
void UpdateCDMusic();
// StopCD when music is switched off.
void StopCDIfMusicOff();
// An empty hook; it does nothing.
void ReturnArgumentStub();

}  // namespace tarvex
