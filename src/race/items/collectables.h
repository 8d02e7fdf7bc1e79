// Collectables: the rings of the course, picked up by touch or pulled by a
// magnet and thrown toward it as homing rings; the coloured balloon markers
// of the balloon game, their set-up and shuffles; the sparkle-burst requests
// the pick-ups leave for the racer effects; and the square laid flat on the
// floor under a point (the markers' and the course items' ground patches).
//
// Positions are world units with y pointing up unless a record says
// otherwise.
#pragma once

#include "platform/types.h"
#include "race/items/pickup_marker_table.h"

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

inline constexpr int HomingCollectableCount = 32;
// Written round-robin through FrameCounters[12].
extern HomingCollectable HomingCollectables[HomingCollectableCount];

// Burst requests (x, y, z in 1/256 world unit, y down); an x of 0 is no
// request. The racer effects consume and clear them.
extern s32 RingBurstPos[3];
extern s32 MagnetBurstPos[3];
extern s32 RespawnBurstPos[3];
extern s32 PickupBurstPos[3];

// A balloon of the balloon game.
struct PickupMarker {
  s32 x, y, z;            // world units, y up
  s32 state;              // -1 inactive (not drawn, not collectable), 95 active
  s32 red, green, blue;   // 0..255 each
  GroundQuad* quad;       // its patch in MarkerQuads
};

inline constexpr int PickupMarkerCount = 17;
inline constexpr s32 MarkerInactive = -1;
inline constexpr s32 MarkerActive = 95;
extern PickupMarker PickupMarkers[PickupMarkerCount];
extern GroundQuad MarkerQuads[PickupMarkerCount];
// The network game's markers: entry j's low byte is the position row and
// its high byte the colour row of marker j. The host builds it; it travels
// to the clients inside the game information, whose markerList it names.
extern u16 (&PickupMarkerList)[PickupMarkerCount];
// The markers each racer took, in the order taken (count in `balloons`).
// One racer can take all 17.
extern s32 CollectedMarkers[5][PickupMarkerCount];

// Fills `quad` with a square of half-size d lying on the highest floor
// below (x, y, z), tilted to it; a level square at height 0 when there is
// no floor below.
void BuildGroundQuad(s32 x, s32 y, s32 z, GroundQuad* quad, s32 d);
// Local game: every marker at its course position, inactive, with its
// patch; in the balloon game 4 x RacerCount + 1 of them active.
void InitPickupMarkers();
// Local game: the colours of block 0 dealt out and shuffled by 32 swaps.
void ShufflePickupMarkerColours();
// Network game: markers 0 .. 4 x PlayerCount from PickupMarkerList. A list
// with a row number out of the table is replaced by the unshuffled one.
void InitPickupMarkersFromList();
// Network host: the unshuffled list, its colours then its positions
// shuffled by 32 swaps each.
void ShufflePickupMarkerList();
// Whether every row number of a marker list names a row of the table.
bool PickupMarkerListInRange(const u16 (&list)[PickupMarkerCount]);
// Per frame: every racer within 128 units of an active marker takes it.
void CollectPickupMarkers();

// Per frame: rings touched or pulled by a magnet, rings coming back, the
// timed magnets running down.
void UpdateCollectables();
// Per frame: the homing rings fly toward their racers and are delivered.
void UpdateMagnetCollectables();

}  // namespace tarvex
