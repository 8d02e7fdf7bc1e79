// The outer loop over screens and races, the race set-up, the paced race
// frame loop and the flow after a race. RunGame and RaceFrame make their
// calls through the tables of shell/loop_steps.h. The frame clock and the
// pause state the rooms below read are base/loop_state.h's.
#pragma once

#include "base/loop_state.h"
#include "platform/win32.h"

namespace tarvex {

extern s32 SkipRender;
extern s32 RaceStartTime;
extern s32 RaceSeconds;
extern s32 SavedSFXVolume;
extern s32 RivalEntryPlace;
extern s32 EmeraldTallyShown;
extern s32 ViewCountSaved;
extern HRESULT DXResult;

// Runs the game from the outer loop; returns when WinMain must return (a
// screen or a present failed). The quit entries end the process.
void RunGame();

// The race set-up, also run for the same race again: the views, the weather
// or the network game info, the course and the per-race state. False when a
// network game's info was refused. The outer loop runs it before a race, and
// so does the headless race runner (tools/racerun).
bool RaceSetUp();
// The attract mode's start, before its race set-up: PlayState 1 and the
// next demo that loads (LoopSteps.LoadNextDemo) over the race set-up; false,
// with PlayState back at 0, when none loads. The headless race runner plays
// a demo file through it too.
bool StartAttractDemo();
// The race loop entry (the rival race and the podium start here too): what
// is set before the first race frame.
void RaceLoopEntry();

// The emerald progress after the tally: GemResult into the save block's
// emerald states; with all seven, character 9 becomes available.
void StoreEmeraldProgress();

// 0, or the chosen entry + 1 (1 continue, 2 restart, 3 leave).
s32 UpdatePauseMenuCursor();
void CopyNetworkPlayerNames();

// What a race frame asks the loop to do next.
enum class FrameOutcome {
  Continue,        // the next frame
  Failed,          // the window is gone: WinMain returns
  NetworkLobby,    // the network exchange gave up
  OuterLoop,       // an attract demo was left
  AfterReplay,     // a replay was left: the after-race flow from its clean-up
  RaceSetUp,       // restart from the pause menu
  MultiplayerKind, // leave a local multiplayer race
  RivalTally,      // leave the rival race with the emerald taken
  MenusEntry,      // leave to the menus
};
// One race frame: the steps from the message peek to the pacing.
FrameOutcome RaceFrame();
// The wait at the end of a frame: 30 frames a second at most for a drawn
// frame; 15 for every second skipped frame.
void PaceFrame(bool skipped);

}  // namespace tarvex
