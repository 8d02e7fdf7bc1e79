// The built-in item model the item drawers of both renderers place in the
// world and on the results screen.
#pragma once

#include "assets/track.h"

namespace tarvex {

// 34 quads on one texture page; the course set-up gives them the course's
// first character page.
inline constexpr int ItemModelPolygonCount = 34;
extern TrackPolygon ItemModelPolygons[ItemModelPolygonCount];

// Every active pick-up marker into the current view (the marker game).
void PXL_DrawItems();

}  // namespace tarvex
