// The software drawer of the ambient particles (race/effects/ambient_particles.h).
#pragma once

#include "platform/types.h"

namespace tarvex {

// Links the pool's sprites into the current view's buckets.
void PXL_DrawAmbientParticles();

}  // namespace tarvex
