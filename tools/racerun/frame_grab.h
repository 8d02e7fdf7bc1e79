// The runner's screen grabs: the frame just presented, saved into a folder
// through the game's grab conversion as frame<n>.raw (the grab file's raw
// R, G, B bytes) and frame<n>.ppm (a P6 picture over the same bytes).
#pragma once

#include <string>

#include "platform/types.h"

namespace tarvex::racerun {

// Makes the folder (and its parents) when it is not there; false with the
// reason in *error when it cannot be made.
bool MakeGrabFolder(const std::string& folder, std::string* error);

// Reads the front buffer, which after a flip holds the frame just drawn, and
// writes frame<frame>.raw and frame<frame>.ppm into `folder`. False with the
// reason in *error when the buffer cannot be read or a file not written.
bool GrabPresentedFrame(const std::string& folder, s64 frame, std::string* error);

}  // namespace tarvex::racerun
