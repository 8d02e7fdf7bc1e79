// The display-mode change of the options screen: the software renderer's
// DirectDraw objects made again at another size or colour depth, Direct3D
// restarted at another size, and the searches over the chosen driver's mode
// list (grouped by depth, within a depth ordered by width) that pick the
// next mode.
#pragma once

#include "platform/types.h"

namespace tarvex {

// The mode list's index of the mode showing, and the first and last index
// of the current depth class's run of modes up to 640 wide.
extern s32 CurrentModeIndex;
extern s32 ModeRangeFirst;
extern s32 ModeRangeLast;

// The depth class of a colour depth: 8, or 16 for 15 and 16 bits.
constexpr s32 DepthClass(s32 bpp) { return bpp == 8 ? 8 : 16; }

// Makes the software renderer's display again at w x h and bpp bits: the
// DirectDraw object, the display mode, the flipping surfaces, the 8-bit
// palette, the renderer's tables and the pages at the new depth. When the
// mode or its surfaces cannot be made, the mode that was showing is made
// again (or 640 x 480 x 16 when that fails too), and SWIDTH, SHEIGHT, SBPP
// and GameSettings.CurrentMode say what shows. 1 when the asked mode shows.
s32 PXL_SetResolution(s32 w, s32 h, s32 bpp);

// The index of the mode (w, h) of the depth class within that class's run
// of modes up to 640 wide, else the run's first index; CurrentModeIndex
// when the list holds no mode of the class.
s32 FindResMatch(s32 w, s32 h, s32 depthClass);
// CurrentModeIndex from the mode showing (0 when it is not listed).
void FindCurrentMode();
// ModeRangeFirst and ModeRangeLast for the current class; both
// CurrentModeIndex when the list holds no mode of the class.
void FindModeRange();
// One mode up (+1) or down (-1) within the range; 1 when the mode changed.
s32 AdjustResolution(s32 step);
// The other depth class (+1 toward 16, -1 toward 8) at the nearest size;
// 1 when it changed. Never under Direct3D.
s32 AdjustColourDepth(s32 step);

}  // namespace tarvex
