#include "race/course_scenery.h"

namespace tarvex {

ObjectPhaseBlock ObjectPhases;
GroundQuad ObjectShadowQuads[ObjectShadowQuadCount];

}  // namespace tarvex
