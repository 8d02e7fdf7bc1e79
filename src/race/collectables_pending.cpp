// Placeholders for the collectables' operations the course scenery calls
// (declared in race/course_scenery.h) until the collectables are built:
// the balloon game's markers and the squares laid on the floor. This file
// goes when they arrive.
#include "race/course_scenery.h"
#include "shell/unbuilt.h"

namespace tarvex {

void BuildGroundQuad(s32 x, s32 y, s32 z, GroundQuad* /*quad*/, s32 halfSize) {
  Unbuilt("BuildGroundQuad", {x, y, z, halfSize});
}
void InitPickupMarkers() { Unbuilt("InitPickupMarkers"); }
void ShufflePickupMarkerColours() { Unbuilt("ShufflePickupMarkerColours"); }
void InitPickupMarkersFromList() { Unbuilt("InitPickupMarkersFromList"); }
void CollectPickupMarkers() { Unbuilt("CollectPickupMarkers"); }

}  // namespace tarvex
