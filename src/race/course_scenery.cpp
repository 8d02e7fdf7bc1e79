/*
 * Storage for shared scenery state, zeroed at start, so both gate routes begin closed.
 */
#include "race/course_scenery.h"

namespace tarvex {

ObjectPhaseBlock ObjectPhases;
GroundQuad ObjectShadowQuads[ObjectShadowQuadCount];
s32 FactoryGateA = 0;
s32 FactoryGateB = 0;
TrackVertex RacerTrails[RacerTrailRacers][RacerTrailSegments][2];

}  // namespace tarvex
