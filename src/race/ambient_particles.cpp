// The ambient particles of the courses and the title screen's sparks.
#include "race/course_effects.h"
#include "shell/unbuilt.h"

namespace tarvex {

void InitAmbientParticles() { Unbuilt("InitAmbientParticles"); }
void UpdateAmbientParticles() { Unbuilt("UpdateAmbientParticles"); }
void PXL_DrawAmbientParticles() { Unbuilt("PXL_DrawAmbientParticles"); }

}  // namespace tarvex
