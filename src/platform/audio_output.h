// The one OpenAL output device and context of the process, shared by the
// sound-effect buffers (dsound) and the CD player (mci): OpenAL has a single
// current context, so both must mix into the same one. The device is opened
// by the first user and closed when the last one lets go.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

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

// --- test interface: an output that mixes only when asked -------------------
// OpenAL's loopback device: the mix goes to the caller, one 16-bit sample a
// channel a frame (mono, or stereo with the left sample first), and only as
// many frames as RenderLoopback asks for, so no real time passes in the
// sound and a test measures what was heard in samples, at any load of the
// machine.

// From now on the device that Acquire opens is a loopback device mixing at
// `rate` frames a second in `channels` channels, 1 or 2 (a device already
// open stays as it is). False when OpenAL has no loopback device or cannot
// mix that format.
bool UseLoopback(int rate, int channels = 1);
// Back to the real device for the next Acquire.
void StopUsingLoopback();
// True while the open device is a loopback device.
bool LoopbackOpen();
// Something that must run before each step of the mix, on the thread that
// renders (the CD player's stream, which then needs no thread of its own to
// keep its queue filled); null for none.
using LoopbackFeeder = void (*)();
void SetLoopbackFeeder(LoopbackFeeder feeder);
// Mixes `frames` frames (frames × channels samples) into `out` in steps of at most a hundredth of a
// second, the feeder called before each step. Silence when no loopback
// device is open.
void RenderLoopback(s16* out, int frames);
// The frames mixed since the loopback device was opened.
u64 LoopbackFramesRendered();

}  // namespace tarvex::audio_output
