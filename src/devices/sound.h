// Sound effects in their slots: one wave file per slot, loaded at start-up
// into its own DirectSound buffer, and the wave file reader that feeds them.
#pragma once

#include "devices/sound_files.h"
#include "platform/dsound.h"
#include "platform/mmio.h"
#include "platform/types.h"

namespace tarvex {

// Sound ids 0-63 address the slots; a slot without a loaded sound plays
// nothing.
inline constexpr int SoundSlotCount = 64;
// The slot of the replay jingle.
inline constexpr s32 SFX_REPLAY_JINGLE = 56;
// The quietest volume used, in hundredths of a decibel.
inline constexpr s32 SFX_VOLUME_FLOOR = -2500;

// The sound object; null when DirectSound cannot be created, and then every
// operation here does nothing.
extern LPDIRECTSOUND lpDS;
extern LPDIRECTSOUNDBUFFER SoundBuffer[SoundSlotCount];
extern s32 SoundLoaded[SoundSlotCount];
extern s32 SoundFrequency[SoundSlotCount];
// Applied to every buffer: -2500 + 312 × GameSettings.SFXVolume; 0 until
// InitDirectSound ends.
extern s32 SFXMasterVolume;
// The jingle loaded last, 0-5.
extern s32 LastReplayJingle;
// The devices found, in enumeration order (at most 32 are kept).
inline constexpr int SoundDeviceMax = 32;
extern LPGUID SoundDeviceGuid[SoundDeviceMax];
extern s32 SoundDeviceCount;
// Sounds loaded and their wave data bytes, for the log.
extern s32 sfx_count;
extern s32 wav_memory;

// Wave reader errors; any other non-zero result is the failing mmio call's.
inline constexpr s32 WAVE_ERROR_MEMORY = 0xE000;
inline constexpr s32 WAVE_ERROR_OPEN = 0xE100;
inline constexpr s32 WAVE_ERROR_FORMAT = 0xE101;
inline constexpr s32 WAVE_ERROR_READ = 0xE102;
inline constexpr s32 WAVE_ERROR_SHORT = 0xE103;

void InitDirectSound();
void CloseDirectSound();
// Loads one wave file into slot id.
void LoadSFX(const char* file, s32 id);
// Plays a loaded sound once from its start; 0 when the slot is not loaded,
// 1 without playing while effects are off.
s32 PlaySFX(s32 id);
// Plays a loaded sound looped; attenuation 256 keeps the volume, pitch 0 the
// frequency. 0 when the slot is not loaded.
s32 PlaySFXEx(s32 id, s32 attenuation, s32 pitch);
// Stops a sound and rewinds it; 0 when the slot is not loaded.
s32 StopSFX(s32 id);
// 1 while the sound's play cursor is not at its start.
s32 IsSFXPlaying(s32 id);
// Stops the four looped sounds: 11, 5, 17 and 6.
void StopLoopedSFX();
// Applies GameSettings.SFXVolume as the master volume of every slot.
void SetSFXVolume();
// Puts a freshly chosen replay jingle into its slot.
void LoadReplayJingle();

// The DirectSoundEnumerateA callback: records the device's guid.
BOOL EnumSoundDeviceCallback(LPGUID guid, const char* description, const char* module,
                             void* context);
// The buffer steps of LoadSFX; 1 on success, 0 on failure.
s32 CreateSFXBuffer(LPDIRECTSOUND ds, LPDIRECTSOUNDBUFFER* buffer, DWORD bytes,
                    const WAVEFORMATEX* format);
s32 FillSFXBuffer(LPDIRECTSOUNDBUFFER buffer, DWORD offset, const u8* data, DWORD bytes);

// Reads a whole wave file: its data size, its format block and its data
// block (free both with FreeWaveBlock); 0 or an error.
s32 WavLoad(const char* file, DWORD* size, WAVEFORMATEX** format, u8** data);
// Opens a wave file and reads its format; the file is left after the
// format chunk. 0 or an error (the file is then closed).
s32 WavOpenRead(const char* file, HMMIO* h, WAVEFORMATEX** format, MMCKINFO* riff);
// Finds the data chunk of the RIFF chunk.
s32 WavSeekData(HMMIO* h, MMCKINFO* data, MMCKINFO* riff);
// Reads up to `bytes` bytes of the data chunk, copying out of the file's
// read buffer; `read` gets the count (0 on an error).
s32 WavRead(HMMIO h, DWORD bytes, u8* buffer, MMCKINFO* data, DWORD* read);
void FreeWaveBlock(void* block);

}  // namespace tarvex
