// The small emitters of a race view: ground marks, shadow quads, rain and
// snow on the ground, and the item mesh of the pick-up markers.
#pragma once

#include "platform/types.h"
#include "scene/projection.h"

namespace tarvex {

struct GroundMarkHead;
struct GroundQuad;

// The ground marks whose heads are in use.
void D3D_DrawDecalQuads(GroundMarkHead* heads);
// One shadow quad of four world corners.
void D3D_DrawWorldQuad(GroundQuad* quad);
// The course's fixed shadow quads under its scenery.
void D3D_DrawCourseQuads();
// A floor-aligned shadow of half size halfSize under a 20.12 world point.
void D3D_DrawObjectShadow(s32 x, s32 y, s32 z, s32 halfSize);
// The rain ripples and snow splashes on the ground.
void D3D_DrawGroundQuads();
// The item mesh at a world position through the camera.
void D3D_DrawItemInWorld(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ, s32 red,
                         s32 green, s32 blue);
// The item mesh at a camera-space position, shrunk by divisor when not 0.
void D3D_DrawItemModel(s32 x, s32 y, s32 z, s32 angleX, s32 angleY, s32 angleZ, s32 divisor,
                       s32 red, s32 green, s32 blue);
// The pick-up markers of the balloon game with their shadows.
void D3D_DrawItems();

}  // namespace tarvex
