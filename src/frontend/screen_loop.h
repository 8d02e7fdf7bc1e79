// The pattern every front-end screen follows: its entry (log line, tinted
// background page and picture pages, fade-in), the steps at the start and
// the end of each frame of its loop (message pump, music, fade, idle clock,
// hot keys, drawing, presentation, 30 frames a second), the words through
// which screens pass their choices, the background tint and the rippling
// background drawn behind every menu. Each screen writes its own loop from
// these steps:
//
//   EnterScreen("ModeSelectScreen", r, g, b, "bin\\option\\smode00.raw");
//   ... the screen's WorkArea words ...
//   for (;;) {
//     if (BeginScreenFrame()) return MenuChoice;
//     ReadMenuPads();
//     if (FadeState == 0) { ... accept / back / time-out / moves ... }
//     GlideScreenCursor(4);
//     ... the model turn ...
//     if (FinishScreenFrame(draw_soft, draw_d3d) == SCREEN_FAILED) return SCREEN_FAILED;
//   }
#pragma once

#include "platform/types.h"
#include "frontend/function_keys.h"
#include "base/loop_state.h"

namespace tarvex {

// The value the running screen returns when its fade-out ends.
extern s32 MenuChoice;
// The colour of the current screen's background, 0-255 a channel.
extern s32 MenuTintR;
extern s32 MenuTintG;
extern s32 MenuTintB;
// The background page: the page numbered by the menu role.
s32 BackTPage();

// A screen's entry: the log line "\n<name>\n\n", the tint, the background
// page from general\tarvex.raw tinted and the screen's pictures at
// BackTPage() + 1 (and + 2 when picture2 is given) for the active renderer,
// AnimFrame 0, the fade-in, HotKeyHeld and the idle clock. The CD word
// (ScreenTrack) and the screen's WorkArea words are the screen's own.
// In Direct3D, `after_drop` (when given) runs once the previous screen's
// pages are dropped and before the background and pictures are loaded: the
// screens that keep course previews on a small card load them there.
using ScreenEntryStep = void (*)();
void EnterScreen(const char* name, s32 tint_r, s32 tint_g, s32 tint_b, const char* picture1,
                 const char* picture2 = nullptr, ScreenEntryStep after_drop = nullptr);

// The start of a frame: one message read, FrameStartTime, the idle seconds,
// the menu track kept playing, the fade step. True when the fade-out has
// ended and the screen must return MenuChoice.
bool BeginScreenFrame();

// The same for the screens that keep their own clock and play no menu
// track (the logos, the title, the renderer choice): one message read,
// FrameStartTime and the fade step.
bool BeginPlainScreenFrame();
// Whole seconds between `start` and FrameStartTime (both whole).
s32 SecondsSince(DWORD start);

// Whole seconds without input since the entry or the last restart.
s32 ScreenIdleSeconds();
void RestartScreenIdle();

// Ends the screen with a choice: the sound (0 back, 1 move, 2 accept) at
// attenuation 0 and pitch 0, MenuChoice, and the fade-out.
void EndScreen(s32 choice, s32 sound);

// The selection cursor's glide: WorkArea[11] moves `speed` units toward
// WorkArea[12], and WorkArea[13] takes it.
void GlideScreenCursor(s32 speed);
// True while the cursor has reached its target (WorkArea[11] == [12]).
bool ScreenCursorArrived();

// The end of a frame: the display hot keys while not fading, the screen's
// drawing through the active renderer's path (draw_soft queues rectangles
// and models into the cleared buckets of the game view before the
// background; draw_d3d adds them between the Direct3D frame's begin and the
// background), the presentation, the frame counters and the pacing wait.
// SCREEN_FAILED when a software flip failed (the game window is then
// destroyed); else 0.
using ScreenDrawFn = void (*)();
// backgroundFirst: the software frame queues the menu background before
// the screen's items (the best-times ranking) rather than after them.
s32 FinishScreenFrame(ScreenDrawFn draw_soft, ScreenDrawFn draw_d3d, bool backgroundFirst = false);

// Direct3D: the whole frame of a screen as FinishScreenFrame presents it
// (the clearing frame, the iris while fading, draw_d3d and the background in
// one frame, shown), without the counting and pacing.
void D3D_PresentScreenFrame(ScreenDrawFn draw_d3d);

// The pieces of FinishScreenFrame, for the screens that draw without the
// menu background (logos, title):
// DrawPolyCount 0 and the current view's 1024 bucket heads emptied.
void ClearScreenBuckets();
// Flips the software front buffer (DDFLIP_WAIT); on a failure the game
// window is destroyed and false returned.
bool FlipScreenFrame();
// The Direct3D clearing frame: a scene on the whole screen that clears the
// back buffer, then the game view made current again.
void D3D_ClearScreenFrame();
// FrameCount and AnimFrame + 1, then the wait until the frame has lasted
// long enough for at most 30 frames a second (MeasuredFPS <= 30).
void CountAndPaceScreenFrame();
// The pacing wait alone, for the screens that count their frames otherwise.
void PaceScreenFrame();

// Recolours the background page with a ramp from black to the tint: the
// software page in place (PXL_), or the RGB page buffer before it becomes a
// texture (D3D_).
void PXL_TintTPage(s32 r, s32 g, s32 b);
void D3D_TintTPageRGB(s32 r, s32 g, s32 b);

// The rippling 8 x 8-point background mesh (49 quads) of every menu.
void PXL_DrawMenuBackground();
void D3D_DrawMenuBackground();

}  // namespace tarvex
