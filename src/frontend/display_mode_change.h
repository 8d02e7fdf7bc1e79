// The display-mode change of the options screen: the software renderer's
// DirectDraw objects made again at another size or colour depth, with its
// palette, tables, members and pages; Direct3D restarted at another size;
// and the steps up and down the mode list (display/display_modes.h) that
// ask for them.
#pragma once

#include "display/display_modes.h"
#include "platform/types.h"

namespace tarvex {

// Makes the software renderer's display again at w x h and bpp bits: the
// DirectDraw object, the display mode, the flipping surfaces, the 8-bit
// palette, the renderer's tables and the pages at the new depth. When the
// mode or its surfaces cannot be made, the mode that was showing is made
// again (or 640 x 480 x 16 when that fails too), and SWIDTH, SHEIGHT, SBPP
// and GameSettings.CurrentMode say what shows. 1 when the asked mode shows.
s32 PXL_SetResolution(s32 w, s32 h, s32 bpp);

// The texture side of a colour-depth change, the new depth already in SBPP:
// from 8 bits, the slots nulled and the 8-bit texture area freed; to 8 bits,
// every page block freed and a new area laid out; then the options scene's
// pages reloaded at the new size.
void PXL_Textures8to16();
void PXL_Textures16to8();
// Logs "PXL_ReLoadOptionTPages\n" and loads the options scene's pages (0 to
// 16 and the four menu pages) at the current depth, tinting the menu
// background page.
void PXL_ReLoadOptionTPages();

// One mode up (+1) or down (-1) within the range; 1 when the mode changed.
s32 AdjustResolution(s32 step);
// The other depth class (+1 toward 16, -1 toward 8) at the nearest size;
// 1 when it changed. Never under Direct3D.
s32 AdjustColourDepth(s32 step);

}  // namespace tarvex
