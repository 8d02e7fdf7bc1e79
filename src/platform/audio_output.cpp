// The shared OpenAL device and context, counted by their users.
#include "platform/audio_output.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstring>
#include <mutex>

namespace tarvex::audio_output {

namespace {

std::mutex gLock;
ALCdevice* gDevice = nullptr;
ALCcontext* gContext = nullptr;
int gUsers = 0;

}  // namespace

std::vector<std::string> DeviceNames() {
  std::vector<std::string> names;
  // A list of names, each ended by a zero, the list by an empty name.
  const ALCchar* list = alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
  if (list == nullptr) return names;
  while (*list != '\0') {
    names.emplace_back(list);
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
  ALCdevice* device = alcOpenDevice(deviceName);
  if (device == nullptr) return false;
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
    if (context != nullptr) alcDestroyContext(context);
    alcCloseDevice(device);
    return false;
  }
  gDevice = device;
  gContext = context;
  gUsers = 1;
  return true;
}

void Release() {
  std::lock_guard<std::mutex> hold(gLock);
  if (gUsers == 0) return;
  if (--gUsers > 0) return;
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(gContext);
  alcCloseDevice(gDevice);
  gContext = nullptr;
  gDevice = nullptr;
}

bool IsOpen() {
  std::lock_guard<std::mutex> hold(gLock);
  return gUsers > 0;
}

}  // namespace tarvex::audio_output
