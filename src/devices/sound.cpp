/*
 * Loads wave files into DirectSound buffers, one per numbered slot, and plays, loops, stops and
 * scales them by slot. InitDirectSound creates the device and sends each listed effect through
 * LoadSFX, which reads the file with WavLoad, creates and fills a buffer and marks the slot
 * loaded. The play and stop calls reach a buffer only through LoadedBuffer, so an empty or invalid
 * slot gives 0. SFXMasterVolume is shared: SetSFXVolume derives it from the settings, and
 * PlaySFXEx scales from it.
 */
#include "devices/sound.h"

#include <cstdlib>
#include <cstring>

#include "devices/cd_music.h"
#include "base/play_state.h"
#include "base/debug_log.h"
#include "base/settings.h"
#include "base/startup_state.h"
#include "base/tables.h"
#include "platform/little_endian.h"

namespace tarvex {

LPDIRECTSOUND lpDS = nullptr;
LPDIRECTSOUNDBUFFER SoundBuffer[SoundSlotCount];
s32 SoundLoaded[SoundSlotCount];
s32 SoundFrequency[SoundSlotCount];
s32 SFXMasterVolume = 0;
s32 LastReplayJingle = 0;
LPGUID SoundDeviceGuid[SoundDeviceMax];
s32 SoundDeviceCount = 0;
s32 sfx_count = 0;
s32 wav_memory = 0;

namespace {

bool ValidSlot(s32 id) { return id >= 0 && id < SoundSlotCount; }

// A slot that plays: loaded, with a buffer.
LPDIRECTSOUNDBUFFER LoadedBuffer(s32 id) {
  if (!ValidSlot(id) || SoundLoaded[id] == 0) return nullptr;
  return SoundBuffer[id];
}


}  // namespace

BOOL EnumSoundDeviceCallback(LPGUID guid, const char* /*description*/, const char* /*module*/,
                             void* /*context*/) {
  // The GUID pointer itself is kept, not a copy. Devices beyond the table are passed over while
  // the enumeration runs on.
  if (SoundDeviceCount < SoundDeviceMax) SoundDeviceGuid[SoundDeviceCount++] = guid;
  return TRUE;
}

void InitDirectSound() {
  for (s32& loaded : SoundLoaded) loaded = 0;
  sfx_count = 0;
  SoundDeviceCount = 0;
  wav_memory = 0;
  SFXMasterVolume = 0;
  DirectSoundEnumerateA(EnumSoundDeviceCallback, nullptr);
  // Cleared first because success is judged by this pointer, not by the result of
  // DirectSoundCreate.
  lpDS = nullptr;
  DirectSoundCreate(SoundDeviceCount > 0 ? SoundDeviceGuid[0] : nullptr, &lpDS, nullptr);
  if (lpDS != nullptr) {
    lpDS->SetCooperativeLevel(hWndGame, DSSCL_NORMAL);
    for (const SoundEffectFile& effect : SoundEffectList) LoadSFX(effect.file, effect.id);
    // The effects were loaded at master volume 0, which is DirectSound's full volume, so the
    // player's setting is applied once the buffers exist.
    SetSFXVolume();
  }
  DebugLog("sfx_count=%i\n", sfx_count);
  DebugLog("wav_memory=%i\n", wav_memory);
}

void CloseDirectSound() {
  if (lpDS != nullptr) {
    // The buffers belong to the device object and are released before it.
    for (LPDIRECTSOUNDBUFFER& buffer : SoundBuffer) {
      if (buffer != nullptr) buffer->Release();
      buffer = nullptr;
    }
    lpDS->Release();
    lpDS = nullptr;
  }
  // No slot plays once its buffer is gone.
  for (s32& loaded : SoundLoaded) loaded = 0;
  StopCD();
}

s32 CreateSFXBuffer(LPDIRECTSOUND ds, LPDIRECTSOUNDBUFFER* buffer, DWORD bytes,
                    const WAVEFORMATEX* format) {
  // Only the basic fields are copied and cbSize stays 0, so extra format bytes from the file are
  // not passed on.
  WAVEFORMATEX pcm{};
  pcm.wFormatTag = format->wFormatTag;
  pcm.nChannels = format->nChannels;
  pcm.nSamplesPerSec = format->nSamplesPerSec;
  pcm.nAvgBytesPerSec = format->nAvgBytesPerSec;
  pcm.nBlockAlign = format->nBlockAlign;
  pcm.wBitsPerSample = format->wBitsPerSample;
  DSBUFFERDESC desc{};
  desc.dwSize = sizeof desc;
  // SetFrequency, SetPan and SetVolume work only on a buffer created with these flags.
  desc.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
  desc.dwBufferBytes = bytes;
  desc.lpwfxFormat = &pcm;
  if (ds->CreateSoundBuffer(&desc, buffer, nullptr) != DS_OK) {
    *buffer = nullptr;
    return 0;
  }
  return 1;
}

s32 FillSFXBuffer(LPDIRECTSOUNDBUFFER buffer, DWORD offset, const u8* data, DWORD bytes) {
  void* part1 = nullptr;
  void* part2 = nullptr;
  DWORD bytes1 = 0;
  DWORD bytes2 = 0;
  HRESULT result = buffer->Lock(offset, bytes, &part1, &bytes1, &part2, &bytes2, 0);
  // A lost buffer has to be restored before it can be locked; the lock is retried once.
  if (result == DSERR_BUFFERLOST) {
    buffer->Restore();
    result = buffer->Lock(offset, bytes, &part1, &bytes1, &part2, &bytes2, 0);
  }
  if (result != DS_OK) return 0;
  // The buffer keeps the file's bytes as they are (16-bit samples
  // little-endian); DirectSound hands them to OpenAL in the host's order.
  std::memcpy(part1, data, bytes1);
  // Lock hands out a second part only when the range wraps past the buffer's end; it takes the
  // data that follows the first part.
  if (part2 != nullptr) std::memcpy(part2, data + bytes1, bytes2);
  buffer->Unlock(part1, bytes1, part2, bytes2);
  return 1;
}

// The slot must be empty: its pointer is overwritten without a release, which is why
// LoadReplayJingle releases the old buffer first. On a failed load SoundLoaded is not set and the
// slot stays silent.
void LoadSFX(const char* file, s32 id) {
  DebugLog("LoadSFX(%s,%i)\n", file, id);
  if (lpDS == nullptr || !ValidSlot(id)) return;
  DWORD size = 0;
  WAVEFORMATEX* format = nullptr;
  u8* data = nullptr;
  if (WavLoad(file, &size, &format, &data) != 0) return;
  if (CreateSFXBuffer(lpDS, &SoundBuffer[id], size, format) == 0) {
    FreeWaveBlock(format);
    FreeWaveBlock(data);
    return;
  }
  wav_memory += static_cast<s32>(size);
  // A buffer that cannot be filled stays silent: a new buffer holds silence.
  FillSFXBuffer(SoundBuffer[id], 0, data, size);
  SoundFrequency[id] = static_cast<s32>(format->nSamplesPerSec);
  SoundBuffer[id]->SetFrequency(static_cast<DWORD>(SoundFrequency[id]));
  SoundBuffer[id]->SetPan(0);
  SoundBuffer[id]->SetVolume(SFXMasterVolume);
  SoundLoaded[id] = 1;
  sfx_count += 1;
  FreeWaveBlock(format);
  FreeWaveBlock(data);
}

s32 PlaySFX(s32 id) {
  LPDIRECTSOUNDBUFFER buffer = LoadedBuffer(id);
  if (buffer == nullptr) return 0;
  // With effects switched off the call still reports success, though nothing starts.
  if (GameSettings.SFXVolume == 0) return 1;
  if (buffer->SetCurrentPosition(0) != DS_OK) return 0;
  return buffer->Play(0, 0, 0) == DS_OK ? 1 : 0;
}

// Starts a loop or adjusts one already running, since the position is not reset. Pitch 0 leaves
// the frequency alone and attenuation 256 leaves the volume alone.
s32 PlaySFXEx(s32 id, s32 attenuation, s32 pitch) {
  LPDIRECTSOUNDBUFFER buffer = LoadedBuffer(id);
  if (buffer == nullptr) return 0;
  if (GameSettings.SFXVolume == 0) return 1;
  if (pitch != 0) {
    // Widened so that no pitch overflows; 1 to 255 give 491 to 100000 Hz.
    const s64 frequency = static_cast<s64>(pitch) * 99900 / 255 + 100;
    buffer->SetFrequency(static_cast<DWORD>(frequency));
  }
  if (attenuation != 256) {
    // Attenuation below 64 counts as none; from there the level falls to the floor at 255. With
    // SFXVolume 5 the range is 5 * 312 = 1560, so attenuation 100 gives 155 * 1560 / 255 = 948
    // above the floor, or 806 in a replay, where the divisor is 300.
    const s64 k = attenuation < 64 ? 255 : 255 - attenuation;
    const s64 d = PlayState == PLAY_REPLAY ? 300 : 255;
    const s64 range = std::abs(SFXMasterVolume - SFX_VOLUME_FLOOR);
    buffer->SetVolume(static_cast<LONG>(k * range / d + SFX_VOLUME_FLOOR));
  }
  return buffer->Play(0, 0, DSBPLAY_LOOPING) == DS_OK ? 1 : 0;
}

s32 StopSFX(s32 id) {
  LPDIRECTSOUNDBUFFER buffer = LoadedBuffer(id);
  if (buffer == nullptr) return 0;
  buffer->Stop();
  // The rewind also makes IsSFXPlaying answer 0, as that goes by the position.
  buffer->SetCurrentPosition(0);
  return 1;
}

s32 IsSFXPlaying(s32 id) {
  LPDIRECTSOUNDBUFFER buffer = LoadedBuffer(id);
  if (buffer == nullptr) return 0;
  DWORD play = 0;
  DWORD write = 0;
  if (buffer->GetCurrentPosition(&play, &write) != DS_OK) return 0;
  // The play cursor stands in for a status query: a sound still at position 0 counts as not
  // playing.
  return play != 0 ? 1 : 0;
}

void StopLoopedSFX() {
  StopSFX(11);
  StopSFX(5);
  StopSFX(17);
  StopSFX(6);
}

void SetSFXVolume() {
  if (lpDS == nullptr) return;
  SFXMasterVolume = SFX_VOLUME_FLOOR + 312 * GameSettings.SFXVolume;
  for (s32 id = 0; id < SoundSlotCount; ++id) {
    if (SoundBuffer[id] == nullptr) continue;
    // Outside live play the jingle keeps the volume it has.
    if (id == SFX_REPLAY_JINGLE && PlayState != PLAY_LIVE) continue;
    SoundBuffer[id]->SetVolume(SFXMasterVolume);
  }
}

void LoadReplayJingle() {
  if (lpDS == nullptr) return;
  if (SoundLoaded[SFX_REPLAY_JINGLE] != 0 && SoundBuffer[SFX_REPLAY_JINGLE] != nullptr) {
    SoundBuffer[SFX_REPLAY_JINGLE]->Release();
    SoundBuffer[SFX_REPLAY_JINGLE] = nullptr;
    SoundLoaded[SFX_REPLAY_JINGLE] = 0;
  }
  // If rand gives 0 to 32767, the quotient is 0 to 5. Drawing again on a match keeps the same
  // jingle from coming twice running.
  s32 n = rand() / 5462;
  while (n == LastReplayJingle) n = rand() / 5462;
  LastReplayJingle = n;
  char path[32];
  ReplayJingleFile(n, path);
  LoadSFX(path, SFX_REPLAY_JINGLE);
}

// --- the wave reader -----------------------------------------------------------

void FreeWaveBlock(void* block) { std::free(block); }

// On success the file stays open, the caller owns the format block, and riff is filled in for
// WavSeekData. On failure both are given back here.
s32 WavOpenRead(const char* file, HMMIO* h, WAVEFORMATEX** format, MMCKINFO* riff) {
  *format = nullptr;
  *h = mmioOpenA(file, nullptr, MMIO_ALLOCBUF);
  if (*h == nullptr) return WAVE_ERROR_OPEN;
  auto fail = [&](s32 error) {
    FreeWaveBlock(*format);
    *format = nullptr;
    mmioClose(*h, 0);
    *h = nullptr;
    return error;
  };
  s32 error = static_cast<s32>(mmioDescend(*h, riff, nullptr, 0));
  if (error != 0) return fail(error);
  if (riff->ckid != FOURCC_RIFF || riff->fccType != mmioFOURCC('W', 'A', 'V', 'E')) {
    return fail(WAVE_ERROR_FORMAT);
  }
  MMCKINFO fmt{};
  fmt.ckid = mmioFOURCC('f', 'm', 't', ' ');
  error = static_cast<s32>(mmioDescend(*h, &fmt, riff, MMIO_FINDCHUNK));
  if (error != 0) return fail(error);
  if (fmt.cksize < 16) return fail(WAVE_ERROR_FORMAT);
  u8 head[16];
  if (mmioRead(*h, reinterpret_cast<char*>(head), 16) != 16) return fail(WAVE_ERROR_READ);
  const u16 tag = LoadU16(head);
  u16 extra = 0;
  // A PCM format has no extra bytes; the others store their count right after the 16 bytes just
  // read.
  if (tag != WAVE_FORMAT_PCM) {
    u8 count[2];
    if (mmioRead(*h, reinterpret_cast<char*>(count), 2) != 2) return fail(WAVE_ERROR_READ);
    extra = LoadU16(count);
  }
  *format = static_cast<WAVEFORMATEX*>(std::malloc(sizeof(WAVEFORMATEX) + extra));
  if (*format == nullptr) return fail(WAVE_ERROR_MEMORY);
  WAVEFORMATEX& f = **format;
  f.wFormatTag = tag;
  f.nChannels = LoadU16(head + 2);
  f.nSamplesPerSec = LoadU32(head + 4);
  f.nAvgBytesPerSec = LoadU32(head + 8);
  f.nBlockAlign = LoadU16(head + 12);
  f.wBitsPerSample = LoadU16(head + 14);
  f.cbSize = extra;
  if (extra != 0 &&
      mmioRead(*h, reinterpret_cast<char*>(WaveFormatExtra(*format)), extra) != extra) {
    return fail(WAVE_ERROR_FORMAT);
  }
  // Leaves the format chunk by its stated size, skipping whatever was not read.
  error = static_cast<s32>(mmioAscend(*h, &fmt, 0));
  if (error != 0) return fail(error);
  return 0;
}

s32 WavSeekData(HMMIO* h, MMCKINFO* data, MMCKINFO* riff) {
  // The RIFF data begins with the four-byte form type, so the search starts at the first chunk
  // after it. With the RIFF header at offset 0, dwDataOffset is 8 and the seek goes to 12.
  if (mmioSeek(*h, static_cast<LONG>(riff->dwDataOffset + 4), SEEK_SET) == -1) {
    return static_cast<s32>(MMIOERR_CANNOTSEEK);
  }
  data->ckid = mmioFOURCC('d', 'a', 't', 'a');
  return static_cast<s32>(mmioDescend(*h, data, riff, MMIO_FINDCHUNK));
}

s32 WavRead(HMMIO h, DWORD bytes, u8* buffer, MMCKINFO* data, DWORD* read) {
  *read = 0;
  MMIOINFO info{};
  s32 error = static_cast<s32>(mmioGetInfo(h, &info, 0));
  if (error != 0) return error;
  const DWORD count = bytes < data->cksize ? bytes : data->cksize;
  // The chunk size becomes the bytes still unread, so a further call carries on from there.
  data->cksize -= count;
  for (DWORD i = 0; i < count; ++i) {
    if (info.pchNext == info.pchEndRead) {
      error = static_cast<s32>(mmioAdvance(h, &info, MMIO_READ));
      if (error != 0) return error;
      // Nothing new after an advance means the file ended before the chunk did.
      if (info.pchNext == info.pchEndRead) return WAVE_ERROR_SHORT;
    }
    buffer[i] = static_cast<u8>(*info.pchNext++);
  }
  // Hands the moved read pointer back, so that later calls on the handle continue after these
  // bytes.
  error = static_cast<s32>(mmioSetInfo(h, &info, 0));
  if (error != 0) return error;
  *read = count;
  return 0;
}

s32 WavLoad(const char* file, DWORD* size, WAVEFORMATEX** format, u8** data) {
  *data = nullptr;
  *format = nullptr;
  *size = 0;
  HMMIO h = nullptr;
  MMCKINFO riff{};
  s32 error = WavOpenRead(file, &h, format, &riff);
  // WavOpenRead has already closed the file and freed the format, so fail is not needed here.
  if (error != 0) return error;
  auto fail = [&](s32 why) {
    FreeWaveBlock(*data);
    *data = nullptr;
    FreeWaveBlock(*format);
    *format = nullptr;
    mmioClose(h, 0);
    return why;
  };
  MMCKINFO chunk{};
  error = WavSeekData(&h, &chunk, &riff);
  if (error != 0) return fail(error);
  // A data size past the end of the file is short before anything is
  // allocated for it (a damaged size could otherwise ask for gigabytes).
  const LONG here = mmioSeek(h, 0, SEEK_CUR);
  const LONG end = mmioSeek(h, 0, SEEK_END);
  if (here < 0 || end < here || mmioSeek(h, here, SEEK_SET) != here) {
    return fail(static_cast<s32>(MMIOERR_CANNOTSEEK));
  }
  if (chunk.cksize > static_cast<DWORD>(end - here)) return fail(WAVE_ERROR_SHORT);
  *data = static_cast<u8*>(std::malloc(chunk.cksize > 0 ? chunk.cksize : 1));
  // An empty chunk still asks for one byte, because malloc(0) may return null and would look like
  // a lack of memory.
  if (*data == nullptr) return fail(WAVE_ERROR_MEMORY);
  DWORD read = 0;
  error = WavRead(h, chunk.cksize, *data, &chunk, &read);
  if (error != 0) return fail(error);
  *size = read;
  // Only the file is closed: both blocks now belong to the caller, who releases them with
  // FreeWaveBlock.
  mmioClose(h, 0);
  return 0;
}

}  // namespace tarvex
