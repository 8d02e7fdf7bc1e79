// The world pass of the software renderer: the course's objects, sprites,
// particles, shadow and ground quads and ground marks, into the current
// view's buckets.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct HomingCollectable;
struct Particle;
struct GroundMarkHead;

// All track objects into the current view.
void PXL_DrawWorldObjects();
// The homing collectables of `list`.
void PXL_DrawPointSprites(HomingCollectable* list);
// The particles of `pool`.
void PXL_DrawAnimSprites(Particle* pool);
// The shadow quads of the current course.
void PXL_DrawCourseQuads();
// The weather ground effects.
void PXL_DrawGroundQuads();
// The ground marks behind the given heads.
void PXL_DrawDecalQuads(GroundMarkHead* heads);

}  // namespace tarvex
