#include "softrender/item_model.h"

#include "shell/unbuilt.h"

namespace tarvex {

// The model's geometry arrives with the item drawers; until then the quads
// hold only their page.
TrackPolygon ItemModelPolygons[ItemModelPolygonCount];

void PXL_DrawItems() { Unbuilt("PXL_DrawItems"); }

}  // namespace tarvex
