// The Direct3D drawer of the ambient particles.
#include "d3d/ambient_sprites.h"

#include "shell/unbuilt.h"

namespace tarvex {

void D3D_DrawAmbientParticles() { Unbuilt("D3D_DrawAmbientParticles"); }

}  // namespace tarvex
