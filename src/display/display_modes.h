// The chosen driver's mode list as the options screen walks it: grouped by
// depth, within a depth ordered by width, and the searches that pick the
// mode showing, the run of a depth class and the nearest size. The change of
// mode itself is the options screen's (frontend/display_mode_change.h).
#pragma once

#include "display/examine.h"
#include "platform/types.h"

namespace tarvex {

// The mode list's index of the mode showing, and the first and last index
// of the current depth class's run of modes up to 640 wide.
extern s32 CurrentModeIndex;
extern s32 ModeRangeFirst;
extern s32 ModeRangeLast;

// The depth class of a colour depth: 8, or 16 for 15 and 16 bits.
constexpr s32 DepthClass(s32 bpp) { return bpp == 8 ? 8 : 16; }
// The depth class of the mode showing (SBPP).
s32 CurrentDepthClass();

// How many modes the chosen driver lists (0 without a driver), and mode i
// of them (0 <= i < ListedModes()).
s32 ListedModes();
const ModeRecord& ListedMode(s32 i);
// The first index of the class's run and the last of its modes up to 640
// wide; false when the list holds no mode of the class.
bool ClassRun(s32 depthClass, s32& first, s32& last);

// The index of the mode (w, h) of the depth class within that class's run
// of modes up to 640 wide, else the run's first index; CurrentModeIndex
// when the list holds no mode of the class.
s32 FindResMatch(s32 w, s32 h, s32 depthClass);
// CurrentModeIndex from the mode showing (0 when it is not listed).
void FindCurrentMode();
// ModeRangeFirst and ModeRangeLast for the current class; both
// CurrentModeIndex when the list holds no mode of the class.
void FindModeRange();

}  // namespace tarvex
