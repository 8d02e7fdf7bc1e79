// The whole-screen passes of the software presenters, written as zero
// (black) pixels into the locked back buffer: the full clear, the
// split-screen dividers, the empty fourth quarter of three views and the
// rows interlace mode leaves undrawn.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Clears SHEIGHT rows of SWIDTH pixels, then counts ScreenClearCount down.
void PXL_ClearScreenBuffer();
// The black lines between the views: whole rows across the screen centre
// for stacked views, whole columns for views side by side (two pixels wide
// on a screen up to 240 rows or 320 columns, else four). At 8 bits per pixel
// it hands over to its 8-bit twin.
void PXL_DrawSplitScreenBorders();
void PXL_DrawSplitScreenBorders8();
// The bottom-right quarter of the game view left over by three views
// (every other row of it while interlace is on).
void PXL_ClearEmptyQuadrant();
// The odd rows of the game view, which interlace mode does not draw.
void PXL_ClearInterlaceRows();

}  // namespace tarvex
