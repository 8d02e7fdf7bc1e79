// The game's modes and a race's counts, which most fixtures of the race,
// the screens and the frame set before their tests: saved when the object
// is made and put back when it ends (or at Restore), with whatever else a
// fixture keeps on it. A fixture that holds one as a member finds them as
// they were before it and leaves them so, whatever its tests set.
#pragma once

#include "assets/level_state.h"
#include "base/network_mode.h"
#include "base/play_state.h"
#include "display/framework.h"
#include "support/saved_globals.h"

namespace tarvex::testing {

class SavedModes : public SavedGlobals {
 public:
  SavedModes() {
    KeepAll(GameMode, SubMode, Course, PlayState, ViewCount, PlayerCount, RacerCount, Weather, TimeOfDay, MirrorMode,
            RenderMode, NetGame, NetRace, MultiplayerRace);
  }
};

}  // namespace tarvex::testing
