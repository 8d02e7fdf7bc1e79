// The course scenery framework's shared animation state of the item boxes,
// emeralds, tokens and the ring-dash pad. The scenery code arrives with the
// course scenery.
#pragma once

#include "assets/track.h"
#include "platform/types.h"
#include "race/collectables.h"

namespace tarvex {

struct ObjectPhaseBlock {
  s32 boxAngle[3];   // rotY of item boxes 1-3
  s32 boxRate[3];    // spin speed of each box: 64 at rest, 256 when hit
  s32 emeraldAngle;
  s32 tokenAngle;
  s32 padBaseY;      // rest height of the ring-dash pad
  s32 padPhase;      // bob and sway of the pad, 0..8191
};
extern ObjectPhaseBlock ObjectPhases;

// The shadow squares under the tokens (0-4), emeralds (5, 6) and item boxes
// (7-9), laid at level start.
inline constexpr int ObjectShadowQuadCount = 10;
extern GroundQuad ObjectShadowQuads[ObjectShadowQuadCount];

// The factory's two emerald gates, which the computer drivers' route
// conditions 64 and 65 read: non-zero opens the route. The factory scenery
// sets them at level start and moves the second during the race.
extern s32 FactoryGateA;
extern s32 FactoryGateB;

// The afterimage trail of each of the five racers: 16 segments, newest
// first, each the trail point (world units, y up, in the position fields)
// and the point above it; the racer pass writes their camera and screen
// positions. The race code shifts the points and keeps trailLength at most
// 15.
inline constexpr int RacerTrailRacers = 5;
inline constexpr int RacerTrailSegments = 16;
extern TrackVertex RacerTrails[RacerTrailRacers][RacerTrailSegments][2];

}  // namespace tarvex
