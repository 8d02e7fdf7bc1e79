// A simple driver for a player's racer, for tests that need a race driven to
// its end: each frame it steers toward the point of the course's racing
// line some distance ahead of the racer, holds accelerate, and lets go of
// it in a sharp turn at speed. Asked to, it also steers through the
// course's tokens and emeralds: a pick-up still lying on the course a
// little ahead along the line is steered at in place of the line's point.
// It reads only the racer, the racing line and the pick-ups and gives a pad
// word, so the words it chose, replayed as a pad script or as keys, drive
// the same race again.
#pragma once

#include <vector>

#include "platform/types.h"
#include "race/race_state.h"

namespace tarvex::racerun {

class PathFollower {
 public:
  // With `pickups`, the racer steers through the tokens and emeralds too.
  explicit PathFollower(bool pickups = false) : pickups_(pickups) {}

  // The pad word for this frame of `racer`; call once a frame, in order
  // (it remembers where along the line the racer was).
  u16 Pad(const Racer& racer);

 private:
  // A pick-up of the course: its object and the racing-line node nearest it.
  struct Pickup {
    s32 object;
    s32 node;
  };
  // The course's tokens and emeralds, found on the first frame that has a
  // racing line.
  void FindPickups(s32 count);

  s32 node_ = -1;  // the racing-line node nearest the racer last frame
  bool pickups_;
  bool pickupsFound_ = false;
  std::vector<Pickup> pickupList_;
};

}  // namespace tarvex::racerun
