// The race frame's drawing above the two renderers: every view built with
// the renderer of RenderMode in the passes' order, and the software race
// presenter that draws what was built into the locked back buffer with the
// HUD. The caller flips. The software frame's Lock and Unlock, and the
// screens' presenters, are in softrender/frame.h.
#pragma once

#include "frontend/menu_vars.h"
#include "platform/types.h"
#include "softrender/frame.h"

namespace tarvex {

// The text of the menu frame's connection status line.
extern char PrintBuffer[64];

// Builds every view of the race frame with the renderer of RenderMode; once
// per drawn frame, after the race loop has emptied the pool.
void RenderRace();
// Software: locks the back buffer; draws each view's sky, playfield, draw
// list and HUD, the dividers and the pause overlay; the fade, the interlace
// rows and the grab; unlocks. 1 when drawn, 0 when the lock failed.
s32 PXL_RenderRaceFrame();

}  // namespace tarvex
