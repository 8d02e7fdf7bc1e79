// The level start: loading a course and bringing every race step to its
// start, and the software sky picture's size and reloading. It runs the
// race, the loaders and both renderers in their order; what it sets for the
// renderers to read is in assets/level_state.h.
#pragma once

#include "assets/level_state.h"
#include "platform/types.h"

namespace tarvex {

// Loads the course (Course 1-5) and brings the race state, cameras, course
// objects, particles, records and draw distance to the race's start. The
// caller logs "InitLevel OK.".
void InitLevel();
void SetParallaxSize();
// Software renderer: the sky picture at the current view size, and its
// reflection.
void ReloadParallax();

}  // namespace tarvex
