// The Direct3D drawer of the ambient particles.
#include "race/ambient_particles.h"
#include "shell/unbuilt.h"

namespace tarvex {

void D3D_DrawAmbientParticles() { Unbuilt("D3D_DrawAmbientParticles"); }

}  // namespace tarvex
