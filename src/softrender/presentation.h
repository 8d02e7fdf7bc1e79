// Frame presentation: the race frame of either renderer and the software
// race, menu and results presenters, each drawing what was built into the
// locked back buffer between one Lock and Unlock. The caller flips.
#pragma once

#include "frontend/menu_vars.h"
#include "platform/ddraw.h"
#include "platform/types.h"
#include "softrender/screen_fade.h"

namespace tarvex {

// The description each presenter's Lock of the back buffer fills.
extern DDSURFACEDESC FrameDdsd;
// The first pixel of the locked back buffer (16-bit pixels at 15 and 16 bits
// per pixel, bytes at 8); pixel (x, y) lies y * TWIDTH + x pixels on. Valid
// between a presenter's Lock and Unlock only.
extern void* SurfacePtr;

// Coming software frames that are first cleared whole.
extern s32 ScreenClearCount;
// Coming software frames that clear the rows interlace mode leaves undrawn.
inline s32& InterlaceClearCount = MenuVars[11];
// The text of the menu frame's connection status line.
extern char PrintBuffer[64];

// Builds every view of the race frame with the renderer of RenderMode; once
// per drawn frame, after the race loop has emptied the pool.
void RenderRace();
// Software: locks the back buffer; draws each view's sky, playfield, draw
// list and HUD, the dividers and the pause overlay; the fade, the interlace
// rows and the grab; unlocks. 1 when drawn, 0 when the lock failed.
s32 PXL_RenderRaceFrame();
// Software front end: the current view's draw list and the connection
// status line; 1, or 0 when the lock failed.
s32 PXL_RenderMenuFrame();
// Software results and tally screens: the draw list; 1, or 0.
s32 PXL_RenderResultsFrame();
// Forgets the body and limb matrices cached in the racers by the previous
// frame's first view.
void ClearRacerMatrixCache();

}  // namespace tarvex
