// The MCI "cdaudio" device: a disc of audio tracks that plays from a track
// on through the following ones until stopped or the disc ends. The disc is
// a table of track lengths; a track's sound comes from the file
// music\trackNN.ogg (or .flac, or .wav) of the game folder, decoded with
// libsndfile and streamed through the shared OpenAL output at the file's
// own sample rate (OpenAL resamples it; where the rate changes from one
// track to the next, the next one starts a few milliseconds late). A track
// lasts its length from the table whatever its file holds: a shorter file
// is followed by silence, a longer one is cut, and a track without a file
// is silence. The position runs on timeGetTime, so it agrees with any estimate
// made from the same clock; without an audio device the disc still plays,
// silently.
#pragma once

#include <string>
#include <vector>

#include "platform/disc_tracks.h"
#include "platform/win32.h"

namespace tarvex {

using MCIDEVICEID = UINT;
using MCIERROR = DWORD;
using DWORD_PTR = std::uintptr_t;

// Commands.
inline constexpr UINT MCI_OPEN = 0x0803;
inline constexpr UINT MCI_CLOSE = 0x0804;
inline constexpr UINT MCI_PLAY = 0x0806;
inline constexpr UINT MCI_STOP = 0x0808;
inline constexpr UINT MCI_SET = 0x080D;
inline constexpr UINT MCI_STATUS = 0x0814;

// Flags. A notification is never sent (there is no window to send it to).
inline constexpr DWORD MCI_NOTIFY = 0x00000001u;
inline constexpr DWORD MCI_WAIT = 0x00000002u;
inline constexpr DWORD MCI_FROM = 0x00000004u;
inline constexpr DWORD MCI_TO = 0x00000008u;
inline constexpr DWORD MCI_TRACK = 0x00000010u;
inline constexpr DWORD MCI_OPEN_SHAREABLE = 0x00000100u;
inline constexpr DWORD MCI_OPEN_TYPE = 0x00002000u;
inline constexpr DWORD MCI_SET_TIME_FORMAT = 0x00000400u;
inline constexpr DWORD MCI_STATUS_ITEM = 0x00000100u;

// Status items.
inline constexpr DWORD MCI_STATUS_LENGTH = 1;
inline constexpr DWORD MCI_STATUS_POSITION = 2;
inline constexpr DWORD MCI_STATUS_NUMBER_OF_TRACKS = 3;
inline constexpr DWORD MCI_STATUS_MODE = 4;
inline constexpr DWORD MCI_STATUS_MEDIA_PRESENT = 5;
inline constexpr DWORD MCI_STATUS_TIME_FORMAT = 6;
inline constexpr DWORD MCI_STATUS_READY = 7;
inline constexpr DWORD MCI_STATUS_CURRENT_TRACK = 8;
inline constexpr DWORD MCI_MODE_STOP = 525;
inline constexpr DWORD MCI_MODE_PLAY = 526;

// Time formats: milliseconds from the disc's start; minute, second and
// frame (75 a second) from the disc's start; track, minute, second and frame
// within the track.
inline constexpr DWORD MCI_FORMAT_MILLISECONDS = 0;
inline constexpr DWORD MCI_FORMAT_MSF = 2;
inline constexpr DWORD MCI_FORMAT_TMSF = 10;

constexpr DWORD MCI_MAKE_TMSF(DWORD t, DWORD m, DWORD s, DWORD f) {
  return (t & 0xFF) | (m & 0xFF) << 8 | (s & 0xFF) << 16 | (f & 0xFF) << 24;
}
constexpr DWORD MCI_TMSF_TRACK(DWORD v) { return v & 0xFF; }
constexpr DWORD MCI_TMSF_MINUTE(DWORD v) { return (v >> 8) & 0xFF; }
constexpr DWORD MCI_TMSF_SECOND(DWORD v) { return (v >> 16) & 0xFF; }
constexpr DWORD MCI_TMSF_FRAME(DWORD v) { return (v >> 24) & 0xFF; }
constexpr DWORD MCI_MAKE_MSF(DWORD m, DWORD s, DWORD f) {
  return (m & 0xFF) | (s & 0xFF) << 8 | (f & 0xFF) << 16;
}

// Errors (every result other than 0 is one).
inline constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
inline constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
inline constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = 263;
inline constexpr MCIERROR MCIERR_DEVICE_OPEN = 265;
inline constexpr MCIERROR MCIERR_MISSING_PARAMETER = 273;
inline constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = 274;
inline constexpr MCIERROR MCIERR_OUTOFRANGE = 282;
inline constexpr MCIERROR MCIERR_BAD_TIME_FORMAT = 293;
inline constexpr MCIERROR MCIERR_NULL_PARAMETER_BLOCK = 297;

// The parameter blocks, passed by address in the last argument.
struct MCI_GENERIC_PARMS {
  DWORD_PTR dwCallback;
};
struct MCI_OPEN_PARMSA {
  DWORD_PTR dwCallback;
  MCIDEVICEID wDeviceID;  // set by MCI_OPEN
  const char* lpstrDeviceType;
  const char* lpstrElementName;
  const char* lpstrAlias;
};
struct MCI_PLAY_PARMS {
  DWORD_PTR dwCallback;
  DWORD dwFrom;
  DWORD dwTo;
};
struct MCI_SET_PARMS {
  DWORD_PTR dwCallback;
  DWORD dwTimeFormat;
  DWORD dwAudio;
};
struct MCI_STATUS_PARMS {
  DWORD_PTR dwCallback;
  DWORD_PTR dwReturn;
  DWORD dwItem;
  DWORD dwTrack;
};

// MCI_OPEN (device 0, MCI_OPEN_TYPE with the type "cdaudio") gives the
// device id; MCI_SET sets the time format; MCI_PLAY plays from MCI_FROM (or
// the current position) to MCI_TO (or the disc's end), replacing what
// played; MCI_STOP keeps the position; MCI_STATUS answers the items above
// in dwReturn (a track's length in MSF under the TMSF format); MCI_CLOSE.
MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR param);

// Whether the game folder holds a sound file of the track (music\trackNN
// with one of the extensions, in any case) that opens as sound. A track
// without one plays as silence.
bool DiscTrackHasSound(int track);

// --- the disc ----------------------------------------------------------------
// Test interface: the disc in the drive, as its track lengths in ms from
// track 1 on (a length of 0 marks a data track, which cannot be played);
// null restores the game's own disc. Stops the disc when it plays.
void SetDiscTracks(const DWORD* lengthsMs, int count);

// Test interface: the music handed to the sound output since the last call,
// oldest first. One entry per stretch of one track that one play command
// queued at one rate: the rate the buffers were given and their frames (two
// 16-bit channels each).
struct QueuedMusic {
  int track;
  int rate;
  s64 frames;
};
std::vector<QueuedMusic> TakeQueuedMusic();

}  // namespace tarvex
