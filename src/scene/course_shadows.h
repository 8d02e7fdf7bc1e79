// What both renderers' shadow drawers share: the current course's fixed
// shadows in their drawing order, and the floor an object shadow lies on.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct GroundQuad;

// The current course's fixed shadows in drawing order, for either renderer:
// on the factory the floor-aligned shadows of its two moving objects first
// (objectShadow at the pivot 32 units up, 20.12, half size 32), then each
// shadow quad of ObjectShadowQuads whose track object is shown (loaded and
// not hidden); nothing on the emerald course.
void DrawCourseShadows(void (*quad)(GroundQuad*), void (*objectShadow)(s32 x, s32 y, s32 z, s32 size));
// The floor under a world point (20.12, y up) as the object shadows lie on
// it: its height (20.12, y up) and upward normal (4096 = 1.0); over no
// floor height 0 and straight up.
struct FloorUnderPoint {
  s32 height;
  s64 nx, ny, nz;
};
FloorUnderPoint FindFloorUnder(s32 x, s32 y, s32 z);

}  // namespace tarvex
