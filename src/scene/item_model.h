// The built-in item model: a balloon with its tie, that both renderers'
// item drawers turn, light and place, and the sphere cull of a world item.
#pragma once

#include "assets/track.h"
#include "platform/types.h"
#include "scene/projection.h"

namespace tarvex {

// 52 vertices (only x, y, z are data; the drawers write the screen position,
// the lights and the depth into them), inside about +-38 x +-45 x +-33.
inline constexpr int ItemModelVertexCount = 52;
extern TrackVertex ItemModelVertices[ItemModelVertexCount];
// 34 quads, every one mapping the whole 8 x 8 item cell of its page; the
// course set-up gives them the course's first character page, which holds
// the cell at (ItemCellU, ItemCellV).
inline constexpr int ItemModelPolygonCount = 34;
inline constexpr int ItemCellU = 128;
inline constexpr int ItemCellV = 192;
extern TrackPolygon ItemModelPolygons[ItemModelPolygonCount];
// The vertex's light for a colour channel c of 0-255 is c * shade >> 8.
extern const s32 ItemModelShade[ItemModelVertexCount];

// The radius of the item's bounding sphere in world units.
inline constexpr s32 ItemRadius = 95;
// The world item whose centre lies at camera-space point c is beyond the
// draw distance, behind the eye or off the view (its sphere's screen
// square, from the horizontal scale in both axes, misses the clip
// rectangle).
bool ItemSphereCulled(const ViewSpacePoint& c);

}  // namespace tarvex
