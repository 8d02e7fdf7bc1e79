// The one OpenAL output device and context of the process, shared by the
// sound-effect buffers (dsound) and the CD player (mci): OpenAL has a single
// current context, so both must mix into the same one. The device is opened
// by the first user and closed when the last one lets go.
#pragma once

#include <string>
#include <vector>

namespace tarvex::audio_output {

// The names of the output devices OpenAL offers, in its order.
std::vector<std::string> DeviceNames();
// Takes a share of the output, opening the named device (null: the default
// one) when no device is open yet; an open device is shared whatever its
// name. False, and no share taken, when no device can be opened.
bool Acquire(const char* deviceName);
// Gives back a share; the last one closes the device (OpenAL's wave writer
// finishes its file then).
void Release();
// True while some user holds the device.
bool IsOpen();

}  // namespace tarvex::audio_output
