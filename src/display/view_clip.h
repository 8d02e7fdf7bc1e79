// The current view's rectangle on the screen: the pixels every software
// fill and span clips to. SetViewport (race/cameras/cameras.h) fills it from
// a view record before a view is drawn.
#pragma once

#include "platform/types.h"

namespace tarvex {

// The first and last column and row of the view, both included.
extern s32 ViewClipLeft;
extern s32 ViewClipRight;
extern s32 ViewClipTop;
extern s32 ViewClipBottom;
extern s32 ViewClipLeft2;  // 2 x ViewClipLeft
// The left and right bounds in 22.10: ViewClipLeft * 1024 and
// ViewClipRight * 1024 + 1023 (the last position inside the right column).
extern s32 ViewClipLeftFx;
extern s32 ViewClipRightFx;
// The same in 16.16.
extern s32 ViewClipLeft16;
extern s32 ViewClipRight16;

}  // namespace tarvex
