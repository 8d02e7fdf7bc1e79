// The shared OpenAL device and context, counted by their users.
#include "platform/audio_output.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace tarvex::audio_output {

namespace {

// Guards the device, the context, the user count and the loopback settings; the two atomics below
// are also used without it.
std::mutex gLock;
ALCdevice* gDevice = nullptr;
ALCcontext* gContext = nullptr;
int gUsers = 0;

// The loopback output: the rate and channels asked for (rate 0: the real
// device), whether the open device is one, and what it has mixed.
int gLoopbackRate = 0;
int gLoopbackChannels = 1;
bool gLoopbackOpen = false;
// Fixed when the device opens, because UseLoopback may change gLoopbackChannels while that device
// is still in use.
int gOpenChannels = 1;
std::atomic<u64> gLoopbackFrames{0};
std::atomic<LoopbackFeeder> gFeeder{nullptr};
LPALCLOOPBACKOPENDEVICESOFT gOpenLoopback = nullptr;
LPALCISRENDERFORMATSUPPORTEDSOFT gFormatSupported = nullptr;
LPALCRENDERSAMPLESSOFT gRenderSamples = nullptr;

// Looks the three entry points up once: gRenderSamples doubles as the mark of success, so it is
// cleared again when either of the others is absent.
bool FindLoopback() {
  if (gRenderSamples != nullptr) return true;
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_FALSE) return false;
  gOpenLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  gFormatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  gRenderSamples =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (gOpenLoopback == nullptr || gFormatSupported == nullptr || gRenderSamples == nullptr) {
    gRenderSamples = nullptr;
    return false;
  }
  return true;
}

// Opens the device and its context, current from now on.
bool Open(const char* deviceName) {
  // A positive rate is stored only by UseLoopback after FindLoopback succeeded, so gOpenLoopback
  // is set whenever this is true.
  const bool loopback = gLoopbackRate > 0;
  ALCdevice* device = loopback ? gOpenLoopback(nullptr) : alcOpenDevice(deviceName);
  if (device == nullptr) return false;
  const ALCint loopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                       gLoopbackChannels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT,
                                       ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, gLoopbackRate, 0};
  ALCcontext* context = alcCreateContext(device, loopback ? loopbackAttributes : nullptr);
  // On failure the context goes before its device, and the globals are not yet written, so Acquire
  // can simply be tried again.
  if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
    if (context != nullptr) alcDestroyContext(context);
    alcCloseDevice(device);
    return false;
  }
  gDevice = device;
  gContext = context;
  gLoopbackOpen = loopback;
  gOpenChannels = loopback ? gLoopbackChannels : 1;
  gLoopbackFrames = 0;
  return true;
}

}  // namespace

std::vector<std::string> DeviceNames() {
  std::vector<std::string> names;
  // A list of names, each ended by a zero, the list by an empty name.
  const ALCchar* list = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
  if (list == nullptr) return names;
  while (*list != '\0') {
    names.emplace_back(list);
    // Steps over the name and its zero; after the last name this lands on the list's closing zero.
    list += std::strlen(list) + 1;
  }
  return names;
}

bool Acquire(const char* deviceName) {
  std::lock_guard<std::mutex> hold(gLock);
  if (gUsers > 0) {
    ++gUsers;
    return true;
  }
  if (!Open(deviceName)) return false;
  gUsers = 1;
  return true;
}

void Release() {
  std::lock_guard<std::mutex> hold(gLock);
  // A Release without a matching Acquire is ignored, so the count cannot go negative.
  if (gUsers == 0) return;
  if (--gUsers > 0) return;
  // The context is made non-current first, since it must not be current when it is destroyed.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(gContext);
  alcCloseDevice(gDevice);
  gContext = nullptr;
  gDevice = nullptr;
  gLoopbackOpen = false;
}

bool IsOpen() {
  std::lock_guard<std::mutex> hold(gLock);
  return gUsers > 0;
}

bool UseLoopback(int rate, int channels) {
  std::lock_guard<std::mutex> hold(gLock);
  if (rate <= 0 || (channels != 1 && channels != 2) || !FindLoopback()) return false;
  // The format is asked of a loopback device of its own, closed again.
  ALCdevice* probe = gOpenLoopback(nullptr);
  if (probe == nullptr) return false;
  const ALCenum layout = channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT;
  const bool supported = gFormatSupported(probe, rate, layout, ALC_SHORT_SOFT) == ALC_TRUE;
  alcCloseDevice(probe);
  if (!supported) return false;
  // Stored only once the probe has passed, so a refused format leaves the earlier choice in force.
  gLoopbackRate = rate;
  gLoopbackChannels = channels;
  return true;
}

void StopUsingLoopback() {
  std::lock_guard<std::mutex> hold(gLock);
  gLoopbackRate = 0;
}

bool LoopbackOpen() {
  std::lock_guard<std::mutex> hold(gLock);
  return gLoopbackOpen;
}

void SetLoopbackFeeder(LoopbackFeeder feeder) { gFeeder = feeder; }

void RenderLoopback(s16* out, int frames) {
  int step = 0;
  int channels = 1;
  {
    std::lock_guard<std::mutex> hold(gLock);
    channels = gLoopbackOpen ? gOpenChannels : gLoopbackChannels;
    if (!gLoopbackOpen) {
      std::fill(out, out + std::max(frames, 0) * channels, s16{0});
      return;
    }
    // A hundredth of a second: 441 frames at a rate of 44100. The minimum of 1 keeps the loop
    // below advancing when the rate is under 100 or was cleared by StopUsingLoopback.
    step = std::max(gLoopbackRate / 100, 1);
  }
  for (int done = 0; done < frames;) {
    // Called with gLock free, because the mutex is not recursive and a feeder that used Acquire,
    // Release or IsOpen would otherwise deadlock.
    if (LoopbackFeeder feeder = gFeeder.load()) feeder();
    // The last step is cut to what remains: 1000 frames in steps of 441 give 441, 441 and 118.
    const int n = std::min(step, frames - done);
    {
      std::lock_guard<std::mutex> hold(gLock);
      // The lock was dropped since the last step, so the device may have closed meanwhile; the
      // rest of the buffer then becomes silence.
      if (!gLoopbackOpen) {
        std::fill(out + done * channels, out + frames * channels, s16{0});
        return;
      }
      gRenderSamples(gDevice, out + done * channels, n);
    }
    // Counts mixed frames only; the silence written without a device is left out.
    gLoopbackFrames += static_cast<u64>(n);
    done += n;
  }
}

u64 LoopbackFramesRendered() { return gLoopbackFrames; }

}  // namespace tarvex::audio_output
