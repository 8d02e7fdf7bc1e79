#include "race/course_scenery.h"

namespace tarvex {

ObjectPhaseBlock ObjectPhases;
GroundQuad ObjectShadowQuads[ObjectShadowQuadCount];
TrackVertex RacerTrails[RacerTrailRacers][RacerTrailSegments][2];

}  // namespace tarvex
