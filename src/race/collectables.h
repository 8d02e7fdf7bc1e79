// Collectables: the rings thrown toward a magnet, the balloon game's pick-up
// markers and the sparkle-burst requests the pick-ups leave for the racer
// effects. The pick-up rules (and the markers' set-up) arrive with the
// collectables.
#pragma once

#include "platform/types.h"

namespace tarvex {

// A ring flying toward its racer; 1/256 world unit, y pointing down.
struct HomingCollectable {
  s32 x, y, z;
  s32 vx, vy, vz;
  s32 life;    // frames left; 0 = free
  // The racer it flies to, as racer index + 1; negated when the homing does
  // not depend on the racer's magnet (rings thrown out by course machinery).
  s32 target;
};

// A square lying on the floor: four corners x, y, z in world units, y up.
struct GroundQuad {
  struct Corner {
    s32 x, y, z;
  };
  Corner corner[4];
};

// A pick-up marker of the balloon game: world units, y up; state -1 while
// not in play (neither drawn nor collectable); colour 0-255 a channel; quad
// its ground patch in MarkerQuads.
struct PickupMarker {
  s32 x, y, z;
  s32 state;
  s32 red, green, blue;
  GroundQuad* quad;
};

inline constexpr int PickupMarkerCount = 17;
// Out of play until the course set-up places them.
extern PickupMarker PickupMarkers[PickupMarkerCount];
extern GroundQuad MarkerQuads[PickupMarkerCount];

inline constexpr int HomingCollectableCount = 32;
// Written round-robin through FrameCounters[12].
extern HomingCollectable HomingCollectables[HomingCollectableCount];

// Burst requests (x, y, z in 1/256 world unit, y down); an x of 0 is no
// request. The racer effects consume and clear them.
extern s32 RingBurstPos[3];
extern s32 MagnetBurstPos[3];
extern s32 RespawnBurstPos[3];
extern s32 PickupBurstPos[3];

}  // namespace tarvex
