#include "race/collectables.h"

namespace tarvex {

HomingCollectable HomingCollectables[HomingCollectableCount];
s32 RingBurstPos[3];
s32 MagnetBurstPos[3];
s32 RespawnBurstPos[3];
s32 PickupBurstPos[3];

}  // namespace tarvex
