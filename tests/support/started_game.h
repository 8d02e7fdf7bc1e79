// The game started as the runner starts it, with the screen, settings and
// machine globals that the start changes put back when it stops, so that the
// tests after it in the same process find them as they were.
#pragma once

#include "display/examine.h"
#include "display/framework.h"
#include "headless_race.h"
#include "support/saved_globals.h"
#include "base/settings.h"

namespace tarvex::testing {

class StartedGame {
 public:
  // The software renderer at `depth` bits per pixel, or with `direct3d`
  // the Direct3D renderer.
  bool Start(int depth, bool direct3d = false) {
    saved_.KeepAll(SWIDTH, SHEIGHT, SBPP, TWIDTH, TPITCH, RenderMode, GameSettings, PC);
    return racerun::StartGame(depth, direct3d);
  }
  void Stop() {
    racerun::StopGame();
    saved_.Restore();
  }

 private:
  SavedGlobals saved_;
};

}  // namespace tarvex::testing
