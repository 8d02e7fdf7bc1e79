/*
 * Drives the MCI cdaudio device and steps a race's music from frame to frame. PlayCD notes the
 * track and its start time, GetCDTrack weighs that time against the length table, and
 * UpdateCDMusic changes state on the estimate. OpenCDDevice only returns the device id: its caller
 * has to put it in CDDeviceId, which the other commands read.
 */
#include "devices/cd_music.h"

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <iterator>

#include "platform/disc_tracks.h"
#include "platform/mci.h"
#include "platform/timer.h"
#include "base/play_state.h"
#include "base/debug_log.h"
#include "base/settings.h"

namespace tarvex {

s32 CDMusicState = 0;
s32 CDDeviceId = 0;
s32 CDPlaying = 0;
s32 CDCurrentTrack = 0;
u32 CDStartTime = 0;
s32 RaceCDTrack = 0;

const s32 CourseCDTrack[CourseTrackCount] = {0xFFFF, 6, 7, 9, 8, 10, 11, 12};

namespace {

// The tracks asked for whose sound file is missing, each logged once while
// the device is open.
std::bitset<DiscMaxTracks + 1> SilentTracksLogged;

// A track without a sound file plays as silence: the player who wonders
// why learns it from the log, the first time the track is asked for.
void NoteSilentTrack(s32 track) {
  // The range test comes first because the bitset's index operator checks no bounds.
  if (track < 1 || track > DiscMaxTracks || SilentTracksLogged[track]) return;
  if (DiscTrackHasSound(track)) return;
  SilentTracksLogged[track] = true;
  DebugLog("PlayCD: no music\\track%02i.ogg, .flac or .wav: track %i is silent\n", static_cast<int>(track),
           static_cast<int>(track));
}

}  // namespace

s32 OpenCDDevice() {
  DebugLog("OpenCDDevice\n");
  SilentTracksLogged.reset();
  MCI_OPEN_PARMSA open{};
  open.lpstrDeviceType = "cdaudio";
  if (mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_SHAREABLE,
                      reinterpret_cast<DWORD_PTR>(&open)) != 0) {
    return 0;
  }
  return static_cast<s32>(open.wDeviceID);
}

void CloseCDDevice() {
  DebugLog("CloseCDDevice\n");
  MCI_GENERIC_PARMS close{};
  mciSendCommandA(static_cast<MCIDEVICEID>(CDDeviceId), MCI_CLOSE, 0,
                  reinterpret_cast<DWORD_PTR>(&close));
}

// CDPlaying, CDCurrentTrack and CDStartTime stay as they are, so GetCDTrack goes on estimating
// after a stop.
void StopCD() {
  MCI_GENERIC_PARMS stop{};
  mciSendCommandA(static_cast<MCIDEVICEID>(CDDeviceId), MCI_STOP, 0,
                  reinterpret_cast<DWORD_PTR>(&stop));
}

s32 PlayCD(s32 track) {
  CDPlaying = 0;
  if (GameSettings.CDMusic == 0 || CDDeviceId == 0) return track;
  DebugLog("PlayCD(%i)\n", track);
  const auto device = static_cast<MCIDEVICEID>(CDDeviceId);
  MCI_SET_PARMS set{};
  // MCI_PLAY takes dwFrom as a packed track number only in this format, so it is set before the
  // play command.
  set.dwTimeFormat = MCI_FORMAT_TMSF;
  MCIERROR error =
      mciSendCommandA(device, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set));
  if (error != 0) return static_cast<s32>(error);
  MCI_PLAY_PARMS play{};
  play.dwFrom = MCI_MAKE_TMSF(static_cast<DWORD>(track), 0, 0, 0);
  error = mciSendCommandA(device, MCI_PLAY, MCI_NOTIFY | MCI_FROM,
                          reinterpret_cast<DWORD_PTR>(&play));
  if (error != 0) return static_cast<s32>(error);
  // Reached only when the play was accepted; a refused one leaves the earlier track and time for
  // GetCDTrack.
  CDStartTime = timeGetTime();
  CDCurrentTrack = track;
  CDPlaying = 1;
  NoteSilentTrack(track);
  return 1;
}

s32 GetCDTrack() {
  const s64 elapsed = std::abs(static_cast<s64>(WrapSub(static_cast<s32>(timeGetTime()),
                                                        static_cast<s32>(CDStartTime))));
  // A track outside the table counts as ended.
  const s32 length = CDCurrentTrack >= 0 && CDCurrentTrack < CDTrackCount
                         ? CDTrackLengthMs[CDCurrentTrack]
                         : 0;
  // Track 3 lasts 6993 ms: at 6993 the answer is still 3, at 6994 it is 4. The step is stored, so
  // asking for the track can change it.
  if (elapsed > length && CDCurrentTrack < 21) CDCurrentTrack += 1;
  return CDCurrentTrack;
}

// The tests are separate ifs, so one frame can pass from state 1 through 2 to 3.
void UpdateCDMusic() {
  if (CDMusicState == 0 && EndSequenceFrames == 0 && RaceCountdown == 157) {
    PlayCD(3);
    CDMusicState = 1;
  }
  if (CDMusicState == 1) {
    const s32 started = EndSequenceFrames == 0 ? 3 : CD_PODIUM;
    if (GetCDTrack() != started) CDMusicState = 2;
  }
  if (CDMusicState == 2) {
    if (EndSequenceFrames != 0) {
      StopCD();
    } else {
      PlayCD(RaceCDTrack);
    }
    CDMusicState = 3;
  }
  // Once the estimate leaves the course track, state 2 starts it again on the next frame, which
  // loops the music. During the end sequence state 3 simply holds.
  if (CDMusicState == 3 && EndSequenceFrames == 0 && GetCDTrack() != RaceCDTrack) {
    CDMusicState = 2;
  }
}

void StopCDIfMusicOff() {
  if (GameSettings.CDMusic == 0) StopCD();
}

void ReturnArgumentStub() {}

}  // namespace tarvex
