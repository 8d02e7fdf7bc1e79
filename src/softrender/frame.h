// The software frame around every presenter: the Lock of the back buffer
// and the pixels it gives, the whole-screen clears, and the last steps
// before the Unlock (the iris wipe, the interlace rows, the grab). The menu
// and results presenters of the screens.
#pragma once

#include "platform/ddraw.h"
#include "platform/types.h"
#include "softrender/screen_fade.h"

#include "raster/surface.h"

namespace tarvex {

// The description each presenter's Lock of the back buffer fills.
extern DDSURFACEDESC FrameDdsd;

// Coming software frames that are first cleared whole.
extern s32 ScreenClearCount;

// What the software frame does around its drawing for the game outside the
// renderer, as a table the shell fills with the game's own functions and
// words (shell/race_drawing.cpp). An entry is named after what it holds.
struct SoftwareFrameSteps {
  // Before the Lock and after the Unlock (and on every way out of a failed
  // Lock): the message thread must not call DirectPlay while the back buffer
  // is locked.
  void (*HoldMessageThread)();
  void (*ReleaseMessageThread)();
  // The menu frame's connection status line, drawn last.
  void (*DrawConnectionStatus)();
  // The screen grab, with the back buffer still locked.
  void (*GrabScreen)();
  // The result of the last Lock.
  HRESULT* LockResult;
  // Coming frames that clear the rows interlace mode leaves undrawn; each
  // frame counts it down.
  s32* InterlaceClearCount;
};
extern SoftwareFrameSteps FrameSteps;

// The first steps of every presenter: locks the back buffer (a buffer still
// busy with a blit is tried again a few times), selects the screen view and
// clears the screen while ScreenClearCount asks. False when the Lock failed:
// nothing is drawn then.
bool PXL_LockFrame();
// The last steps of every presenter: the iris wipe while fading, the
// interlace rows, the menu frame's status line, the grab and the Unlock.
// Always 1.
s32 PXL_FinishFrame(bool menuFrame);

// Software front end: the current view's draw list and the connection
// status line; 1, or 0 when the lock failed.
s32 PXL_RenderMenuFrame();
// Software results and tally screens: the draw list; 1, or 0.
s32 PXL_RenderResultsFrame();

}  // namespace tarvex
