/*
 * Storage for the thrown rings, balloon-game markers and burst requests; all but the markers start
 * zeroed, meaning free or no request.
 */
#include "race/collectables.h"

namespace tarvex {

HomingCollectable HomingCollectables[HomingCollectableCount];
s32 RingBurstPos[3];
s32 MagnetBurstPos[3];
s32 RespawnBurstPos[3];
s32 PickupBurstPos[3];

namespace {
constexpr PickupMarker OutOfPlay{0, 0, 0, -1, 0, 0, 0, nullptr};
}  // namespace

// Needs one entry per marker: an omitted one would get state 0, not -1.
PickupMarker PickupMarkers[PickupMarkerCount] = {
    OutOfPlay, OutOfPlay, OutOfPlay, OutOfPlay, OutOfPlay, OutOfPlay, OutOfPlay, OutOfPlay, OutOfPlay,
    OutOfPlay, OutOfPlay, OutOfPlay, OutOfPlay, OutOfPlay, OutOfPlay, OutOfPlay, OutOfPlay};
GroundQuad MarkerQuads[PickupMarkerCount];

}  // namespace tarvex
