// DirectSound as the game uses it: the device list, one sound object, and
// secondary buffers of PCM samples that play once or looped with their own
// frequency, pan and volume. Built on OpenAL Soft: a buffer is an OpenAL
// source with one OpenAL buffer holding a copy of the samples.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/byte_order.h"
#include "platform/com.h"
#include "platform/mmio.h"
#include "platform/win32.h"

namespace tarvex {

// Device guids are only handed around by address here (the type is
// DirectDraw's, platform/ddraw.h).
using LPGUID = GUID*;

// Results.
inline constexpr HRESULT DS_OK = 0;
inline constexpr HRESULT DSERR_GENERIC = E_FAIL;
inline constexpr HRESULT DSERR_OUTOFMEMORY = E_OUTOFMEMORY;
inline constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
inline constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
inline constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
inline constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);

// Cooperative levels (every level behaves the same here).
inline constexpr DWORD DSSCL_NORMAL = 1;

// Buffer capabilities. Frequency, pan and volume can always be changed here;
// a primary buffer cannot be made.
inline constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001u;
inline constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020u;
inline constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040u;
inline constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080u;

inline constexpr DWORD DSBPLAY_LOOPING = 0x00000001u;
inline constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002u;
inline constexpr DWORD DSBSTATUS_PLAYING = 0x00000001u;
inline constexpr DWORD DSBSTATUS_LOOPING = 0x00000004u;

// Volume and pan in hundredths of a decibel; frequency in Hz (0 restores
// the buffer's own rate).
inline constexpr LONG DSBVOLUME_MIN = -10000;
inline constexpr LONG DSBVOLUME_MAX = 0;
inline constexpr LONG DSBPAN_LEFT = -10000;
inline constexpr LONG DSBPAN_CENTER = 0;
inline constexpr LONG DSBPAN_RIGHT = 10000;
inline constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
inline constexpr DWORD DSBFREQUENCY_MIN = 100;
inline constexpr DWORD DSBFREQUENCY_MAX = 100000;
// Buffer sizes in bytes.
inline constexpr DWORD DSBSIZE_MIN = 4;
inline constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFFu;

// What a new buffer is: dwSize must be sizeof(DSBUFFERDESC); the format
// must be PCM, 8 or 16 bits, 1 or 2 channels, a block of channels × bits / 8
// bytes and a rate from DSBFREQUENCY_MIN to DSBFREQUENCY_MAX.
struct DSBUFFERDESC {
  DWORD dwSize;
  DWORD dwFlags;
  DWORD dwBufferBytes;
  DWORD dwReserved;
  WAVEFORMATEX* lpwfxFormat;
};

// A secondary buffer. Play continues from the current position (only the
// looping choice changes when it already plays); Stop keeps the position;
// a buffer that plays once and reaches its end stops with the position back
// at 0. Lock hands out the buffer's own bytes; Unlock hands them to the
// mixer. Calls on a buffer whose sound object was released do nothing.
class IDirectSoundBuffer {
 public:
  virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
  virtual HRESULT GetFrequency(DWORD* frequency) = 0;
  virtual HRESULT GetPan(LONG* pan) = 0;
  virtual HRESULT GetStatus(DWORD* status) = 0;
  virtual HRESULT GetVolume(LONG* volume) = 0;
  // A range of `bytes` bytes from `offset`, as two parts when it runs past
  // the end of the buffer (the second from the start).
  virtual HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2,
                       DWORD* bytes2, DWORD flags) = 0;
  virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
  virtual HRESULT Restore() = 0;
  virtual HRESULT SetCurrentPosition(DWORD position) = 0;
  virtual HRESULT SetFrequency(DWORD frequency) = 0;
  virtual HRESULT SetPan(LONG pan) = 0;
  virtual HRESULT SetVolume(LONG volume) = 0;
  virtual HRESULT Stop() = 0;
  virtual HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;
  // Frees the buffer; it must not be used again. Returns 0.
  virtual u32 Release() = 0;

 protected:
  virtual ~IDirectSoundBuffer() = default;
};
using LPDIRECTSOUNDBUFFER = IDirectSoundBuffer*;

// The sound object: one output device. Releasing it silences and empties the
// buffers it made that are still alive (they must still be released).
class IDirectSound {
 public:
  virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, LPDIRECTSOUNDBUFFER* buffer,
                                    void* outer) = 0;
  virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
  virtual u32 Release() = 0;

 protected:
  virtual ~IDirectSound() = default;
};
using LPDIRECTSOUND = IDirectSound*;

// Called once per device: the primary device first with a null guid, then
// each output device OpenAL offers. TRUE goes on to the next.
using LPDSENUMCALLBACKA = BOOL (*)(LPGUID guid, const char* description, const char* module,
                                   void* context);
HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context);
// Opens the device of an enumerated guid (null: the primary device).
// DSERR_NODRIVER when it cannot be opened, and *ds is then null.
HRESULT DirectSoundCreate(const GUID* guid, LPDIRECTSOUND* ds, void* outer);

// The first `size` bytes of a buffer as OpenAL is to be given them. A buffer
// holds its samples as a wave file does, 16-bit ones little-endian; OpenAL
// reads 16-bit samples in the host's order. So on a big-endian host
// (`host`) the two bytes of each 16-bit sample are swapped into `scratch`,
// which is returned; otherwise (and for 8-bit samples) `bytes` itself.
const u8* SamplesForOpenAl(const u8* bytes, std::size_t size, u16 bitsPerSample, ByteOrder host,
                           std::vector<u8>& scratch);

}  // namespace tarvex
