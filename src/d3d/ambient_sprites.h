// The Direct3D drawer of the ambient particles (race/effects/ambient_particles.h).
#pragma once

#include "platform/types.h"

namespace tarvex {

// Appends the pool's sprites to the page buckets.
void D3D_DrawAmbientParticles();

}  // namespace tarvex
