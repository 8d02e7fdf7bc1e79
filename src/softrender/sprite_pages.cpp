/*
 * Copies the page number held in TPageRole into the item model's polygons, so a later page change
 * needs another call.
 */
#include "softrender/sprite_pages.h"

#include "assets/texture_pages.h"
#include "softrender/item_model.h"

namespace tarvex {

void AssignSpritePagesA() {
  for (TrackPolygon& polygon : ItemModelPolygons) polygon.page = static_cast<u8>(TPageRole[TPSLOT_PLAYER0]);
}

void AssignSpritePagesB() {}

}  // namespace tarvex
