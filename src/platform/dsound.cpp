// DirectSound buffers on OpenAL Soft. Each buffer keeps its samples in its
// own memory (what Lock hands out) and a copy in one OpenAL buffer played by
// one OpenAL source. DirectSound's cursor rules differ from OpenAL's (a
// stopped OpenAL source forgets its position), so the buffer keeps the
// position itself while it is not playing and gives it to the source when
// it starts again.
#include "platform/dsound.h"

#include <AL/al.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio_output.h"
#include "platform/com.h"

namespace tarvex {

namespace {

// The guids handed out by the enumeration, one per OpenAL device name.
constexpr std::size_t MaxListedDevices = 64;
std::array<GUID, MaxListedDevices> ListedGuids{};
std::vector<std::string> ListedNames;

GUID GuidOfDevice(std::size_t index) {
  // "tarv" "ex" and the device's index: distinct from each other and from
  // the primary device's null guid.
  return GUID{0x76726174u, 0x7865, static_cast<u16>(index + 1), {0, 0, 0, 0, 0, 0, 0, 1}};
}

void ListDevices() {
  ListedNames = audio_output::DeviceNames();
  if (ListedNames.size() > MaxListedDevices) ListedNames.resize(MaxListedDevices);
  for (std::size_t i = 0; i < ListedNames.size(); ++i) ListedGuids[i] = GuidOfDevice(i);
}

bool FormatIsPlayable(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) &&
         f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8 &&
         f.nSamplesPerSec >= DSBFREQUENCY_MIN && f.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

ALenum AlFormatOf(const WAVEFORMATEX& f) {
  if (f.nChannels == 1) return f.wBitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
  return f.wBitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

class MixerDevice;

class MixerBuffer final : public IDirectSoundBuffer {
 public:
  MixerBuffer(MixerDevice* owner, const WAVEFORMATEX& format, DWORD bytes)
      : owner_(owner), format_(format), frequency_(format.nSamplesPerSec) {
    format_.cbSize = 0;
    // New buffers hold silence (unsigned 8-bit samples are silent at 128).
    bytes_.assign(bytes, format.wBitsPerSample == 8 ? 0x80 : 0x00);
  }

  // Makes the OpenAL source and buffer; false when OpenAL cannot.
  bool Create() {
    alGetError();
    alGenSources(1, &source_);
    if (alGetError() != AL_NO_ERROR) {
      source_ = 0;
      return false;
    }
    alGenBuffers(1, &buffer_);
    if (alGetError() != AL_NO_ERROR) {
      buffer_ = 0;
      return false;
    }
    alSourcei(source_, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source_, AL_POSITION, 0.0f, 0.0f, 0.0f);
    alSourcef(source_, AL_ROLLOFF_FACTOR, 0.0f);
    return Upload();
  }

  // The sound object went away: the buffer falls silent and does nothing
  // more until it is released.
  void Detach() {
    DeleteAl();
    owner_ = nullptr;
  }

  HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override {
    if (!Live()) return DSERR_INVALIDCALL;
    if (play == nullptr && write == nullptr) return DSERR_INVALIDPARAM;
    Refresh();
    DWORD at = position_;
    DWORD ahead = at;
    if (running_) {
      at = SourcePosition();
      // The mixer reads a little ahead of what is heard: 10 ms.
      const u64 lead = static_cast<u64>(format_.nBlockAlign) * (frequency_ / 100 + 1);
      ahead = static_cast<DWORD>((at + lead) % bytes_.size());
    }
    if (play != nullptr) *play = at;
    if (write != nullptr) *write = ahead;
    return DS_OK;
  }

  HRESULT GetFrequency(DWORD* frequency) override {
    if (!Live()) return DSERR_INVALIDCALL;
    if (frequency == nullptr) return DSERR_INVALIDPARAM;
    *frequency = frequency_;
    return DS_OK;
  }

  HRESULT GetPan(LONG* pan) override {
    if (!Live()) return DSERR_INVALIDCALL;
    if (pan == nullptr) return DSERR_INVALIDPARAM;
    *pan = pan_;
    return DS_OK;
  }

  HRESULT GetStatus(DWORD* status) override {
    if (!Live()) return DSERR_INVALIDCALL;
    if (status == nullptr) return DSERR_INVALIDPARAM;
    Refresh();
    *status = running_ ? DSBSTATUS_PLAYING | (looping_ ? DSBSTATUS_LOOPING : 0) : 0;
    return DS_OK;
  }

  HRESULT GetVolume(LONG* volume) override {
    if (!Live()) return DSERR_INVALIDCALL;
    if (volume == nullptr) return DSERR_INVALIDPARAM;
    *volume = volume_;
    return DS_OK;
  }

  HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2,
               DWORD flags) override {
    if (!Live()) return DSERR_INVALIDCALL;
    const DWORD size = static_cast<DWORD>(bytes_.size());
    if ((flags & DSBLOCK_ENTIREBUFFER) != 0) {
      offset = 0;
      bytes = size;
    }
    if (part1 == nullptr || bytes1 == nullptr || offset >= size || bytes == 0 || bytes > size) {
      return DSERR_INVALIDPARAM;
    }
    const DWORD first = std::min(bytes, size - offset);
    const DWORD rest = bytes - first;
    if (rest != 0 && (part2 == nullptr || bytes2 == nullptr)) return DSERR_INVALIDPARAM;
    *part1 = bytes_.data() + offset;
    *bytes1 = first;
    if (part2 != nullptr) *part2 = rest != 0 ? bytes_.data() : nullptr;
    if (bytes2 != nullptr) *bytes2 = rest;
    return DS_OK;
  }

  HRESULT Play(DWORD /*reserved*/, DWORD /*priority*/, DWORD flags) override {
    if (!Live()) return DSERR_INVALIDCALL;
    looping_ = (flags & DSBPLAY_LOOPING) != 0;
    alSourcei(source_, AL_LOOPING, looping_ ? AL_TRUE : AL_FALSE);
    Refresh();
    if (running_) return DS_OK;
    return Start() ? DS_OK : DSERR_GENERIC;
  }

  HRESULT Restore() override { return Live() ? DS_OK : DSERR_INVALIDCALL; }

  HRESULT SetCurrentPosition(DWORD position) override {
    if (!Live()) return DSERR_INVALIDCALL;
    if (position >= bytes_.size()) return DSERR_INVALIDPARAM;
    position -= position % format_.nBlockAlign;
    Refresh();
    if (running_) {
      alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(position / format_.nBlockAlign));
    } else {
      position_ = position;
    }
    return DS_OK;
  }

  HRESULT SetFrequency(DWORD frequency) override {
    if (!Live()) return DSERR_INVALIDCALL;
    if (frequency == DSBFREQUENCY_ORIGINAL) frequency = format_.nSamplesPerSec;
    if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
    frequency_ = frequency;
    alSourcef(source_, AL_PITCH,
              static_cast<float>(static_cast<double>(frequency) / format_.nSamplesPerSec));
    return DS_OK;
  }

  HRESULT SetPan(LONG pan) override {
    if (!Live()) return DSERR_INVALIDCALL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    pan_ = pan;
    // The quiet side is |pan| hundredths of a decibel down; the source moves
    // from straight ahead (0) towards the loud side (90 degrees when the
    // quiet side is silent).
    const double quiet = std::pow(10.0, -std::abs(pan) / 2000.0);
    const double angle = (1.0 - quiet) * (std::numbers::pi / 2) * (pan < 0 ? -1.0 : 1.0);
    alSource3f(source_, AL_POSITION, static_cast<float>(std::sin(angle)), 0.0f,
               static_cast<float>(-std::cos(angle)));
    return DS_OK;
  }

  HRESULT SetVolume(LONG volume) override {
    if (!Live()) return DSERR_INVALIDCALL;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    volume_ = volume;
    const double gain = volume <= DSBVOLUME_MIN ? 0.0 : std::pow(10.0, volume / 2000.0);
    alSourcef(source_, AL_GAIN, static_cast<float>(gain));
    return DS_OK;
  }

  HRESULT Stop() override {
    if (!Live()) return DSERR_INVALIDCALL;
    Refresh();
    if (running_) {
      const DWORD at = SourcePosition();
      alSourceStop(source_);
      position_ = at;
      running_ = false;
    }
    return DS_OK;
  }

  HRESULT Unlock(void* /*part1*/, DWORD /*bytes1*/, void* /*part2*/, DWORD /*bytes2*/) override {
    if (!Live()) return DSERR_INVALIDCALL;
    // The mixer gets the new samples; a playing buffer goes on from where it was.
    Refresh();
    const bool wasRunning = running_;
    if (wasRunning) Stop();
    const bool uploaded = Upload();
    if (wasRunning) Start();
    return uploaded ? DS_OK : DSERR_GENERIC;
  }

  u32 Release() override;

 private:
  bool Live() const { return owner_ != nullptr; }

  void DeleteAl() {
    if (source_ != 0) {
      alSourceStop(source_);
      alSourcei(source_, AL_BUFFER, 0);
      alDeleteSources(1, &source_);
    }
    if (buffer_ != 0) alDeleteBuffers(1, &buffer_);
    source_ = buffer_ = 0;
    running_ = false;
  }

  // Whole sample frames only: a size that is not a multiple of the block
  // leaves its last partial frame out of the sound.
  bool Upload() {
    const std::size_t size = bytes_.size() / format_.nBlockAlign * format_.nBlockAlign;
    std::vector<u8> swapped;
    const u8* samples = SamplesForOpenAl(bytes_.data(), size, format_.wBitsPerSample, HostByteOrder, swapped);
    alGetError();
    alSourcei(source_, AL_BUFFER, 0);
    alBufferData(buffer_, AlFormatOf(format_), samples, static_cast<ALsizei>(size),
                 static_cast<ALsizei>(format_.nSamplesPerSec));
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
    return alGetError() == AL_NO_ERROR;
  }

  // Starts the source at the kept position.
  bool Start() {
    alGetError();
    alSourceStop(source_);
    alSourcei(source_, AL_SAMPLE_OFFSET, static_cast<ALint>(position_ / format_.nBlockAlign));
    alSourcePlay(source_);
    if (alGetError() != AL_NO_ERROR) return false;
    running_ = true;
    return true;
  }

  // A source that stopped by itself reached its end: the position is 0.
  void Refresh() {
    if (!running_) return;
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
      running_ = false;
      position_ = 0;
    }
  }

  DWORD SourcePosition() const {
    ALint frame = 0;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &frame);
    const u64 at = static_cast<u64>(frame < 0 ? 0 : frame) * format_.nBlockAlign;
    return at < bytes_.size() ? static_cast<DWORD>(at) : 0;
  }

  MixerDevice* owner_;
  WAVEFORMATEX format_;
  std::vector<u8> bytes_;
  ALuint source_ = 0;
  ALuint buffer_ = 0;
  DWORD frequency_;
  LONG volume_ = 0;
  LONG pan_ = 0;
  bool looping_ = false;
  // Started and not yet seen to stop; while false, position_ is the cursor.
  bool running_ = false;
  DWORD position_ = 0;
};

class MixerDevice final : public IDirectSound {
 public:
  HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, LPDIRECTSOUNDBUFFER* out,
                            void* outer) override {
    if (out == nullptr) return DSERR_INVALIDPARAM;
    *out = nullptr;
    if (desc == nullptr || desc->dwSize != sizeof(DSBUFFERDESC) || outer != nullptr ||
        (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) != 0 || desc->lpwfxFormat == nullptr ||
        desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX) {
      return DSERR_INVALIDPARAM;
    }
    if (!FormatIsPlayable(*desc->lpwfxFormat)) return DSERR_BADFORMAT;
    auto* buffer = new (std::nothrow) MixerBuffer(this, *desc->lpwfxFormat, desc->dwBufferBytes);
    if (buffer == nullptr) return DSERR_OUTOFMEMORY;
    buffers_.push_back(buffer);
    if (!buffer->Create()) {
      buffer->Release();
      return DSERR_OUTOFMEMORY;
    }
    *out = buffer;
    return DS_OK;
  }

  HRESULT SetCooperativeLevel(HWND /*window*/, DWORD /*level*/) override { return DS_OK; }

  u32 Release() override {
    for (MixerBuffer* buffer : buffers_) buffer->Detach();
    buffers_.clear();
    audio_output::Release();
    delete this;
    return 0;
  }

  void Forget(MixerBuffer* buffer) { std::erase(buffers_, buffer); }

 private:
  std::vector<MixerBuffer*> buffers_;
};

u32 MixerBuffer::Release() {
  if (owner_ != nullptr) {
    owner_->Forget(this);
    DeleteAl();
  }
  delete this;
  return 0;
}

}  // namespace

const u8* SamplesForOpenAl(const u8* bytes, std::size_t size, u16 bitsPerSample, ByteOrder host,
                           std::vector<u8>& scratch) {
  if (bitsPerSample != 16 || host == ByteOrder::Little) return bytes;
  scratch.assign(bytes, bytes + size);
  for (std::size_t i = 0; i + 1 < size; i += 2) std::swap(scratch[i], scratch[i + 1]);
  return scratch.data();
}

HRESULT DirectSoundEnumerateA(LPDSENUMCALLBACKA callback, void* context) {
  if (callback == nullptr) return DSERR_INVALIDPARAM;
  ListDevices();
  if (callback(nullptr, "Primary Sound Driver", "", context) == FALSE) return DS_OK;
  for (std::size_t i = 0; i < ListedNames.size(); ++i) {
    if (callback(&ListedGuids[i], ListedNames[i].c_str(), "openal", context) == FALSE) break;
  }
  return DS_OK;
}

HRESULT DirectSoundCreate(const GUID* guid, LPDIRECTSOUND* ds, void* outer) {
  if (ds == nullptr || outer != nullptr) return DSERR_INVALIDPARAM;
  *ds = nullptr;
  const char* name = nullptr;
  if (guid != nullptr) {
    if (ListedNames.empty()) ListDevices();
    std::size_t i = 0;
    while (i < ListedNames.size() && !(*guid == ListedGuids[i])) ++i;
    if (i == ListedNames.size()) return DSERR_NODRIVER;
    name = ListedNames[i].c_str();
  }
  if (!audio_output::Acquire(name)) return DSERR_NODRIVER;
  auto* object = new (std::nothrow) MixerDevice;
  if (object == nullptr) {
    audio_output::Release();
    return DSERR_OUTOFMEMORY;
  }
  *ds = object;
  return DS_OK;
}

}  // namespace tarvex
