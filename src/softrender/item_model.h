// The built-in item model (a balloon with its tie) and the software drawers
// that place it: at a camera-space point (the results screen's items), at a
// world point through the camera, and as the pick-up markers of the balloon
// game.
#pragma once

#include "assets/track.h"
#include "platform/types.h"
#include "softrender/draw_list.h"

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

// The item at the camera-space point (x, y, z), turned by three 12-bit
// angles (about x, y and z), lit in colour (red, green, blue) of 0-255 a
// channel; bias is added to every bucket index (a quad whose bucket would be
// negative is dropped) and a divisor other than 0 divides every model
// coordinate.
void PXL_DrawItemModel(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ, s32 bias,
                       s32 divisor, s32 red, s32 green, s32 blue);
// The item at the world point (x, y, z) (world units, y up) through the
// current view's camera, faded out near the draw distance.
void PXL_DrawItemInWorld(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ, s32 red,
                         s32 green, s32 blue);
// Every pick-up marker in play into the current view (the balloon game): a
// bobbing, rocking item with its ground patch.
void PXL_DrawItems();

}  // namespace tarvex
