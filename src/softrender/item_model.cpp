#include "softrender/item_model.h"

namespace tarvex {

// The model's geometry arrives with the item drawers; until then the quads
// hold only their page.
TrackPolygon ItemModelPolygons[ItemModelPolygonCount];

}  // namespace tarvex
