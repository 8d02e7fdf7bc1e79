// The software drawers that place the built-in item model (scene/item_model.h):
// at a camera-space point (the results screen's items), at a world point
// through the camera, and as the pick-up markers of the balloon game.
#pragma once

#include "platform/types.h"
#include "scene/item_model.h"

namespace tarvex {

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
