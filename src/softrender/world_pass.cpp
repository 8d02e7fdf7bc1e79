#include "softrender/world_pass.h"

#include "shell/unbuilt.h"

namespace tarvex {

void PXL_DrawWorldObjects() { Unbuilt("PXL_DrawWorldObjects"); }
void PXL_DrawPointSprites(HomingCollectable*) { Unbuilt("PXL_DrawPointSprites"); }
void PXL_DrawAnimSprites(Particle*) { Unbuilt("PXL_DrawAnimSprites"); }
void PXL_DrawCourseQuads() { Unbuilt("PXL_DrawCourseQuads"); }
void PXL_DrawGroundQuads() { Unbuilt("PXL_DrawGroundQuads"); }
void PXL_DrawDecalQuads(GroundMarkHead*) { Unbuilt("PXL_DrawDecalQuads"); }

}  // namespace tarvex
