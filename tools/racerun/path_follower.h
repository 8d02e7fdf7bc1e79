// A simple driver for a player's racer, for tests that need a race driven to
// its end: each frame it steers toward the point of the course's racing
// line some distance ahead of the racer, holds accelerate, and lets go of
// it in a sharp turn at speed. It reads only the racer and the racing line
// and gives a pad word, so the words it chose, replayed as a pad script or
// as keys, drive the same race again.
#pragma once

#include "platform/types.h"
#include "race/race_state.h"

namespace tarvex::racerun {

class PathFollower {
 public:
  // The pad word for this frame of `racer`; call once a frame, in order
  // (it remembers where along the line the racer was).
  u16 Pad(const Racer& racer);

 private:
  s32 node_ = -1;  // the racing-line node nearest the racer last frame
};

}  // namespace tarvex::racerun
