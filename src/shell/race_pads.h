// The race players' pad words, once per race frame: the live words (with
// the pause menu they open and answer), the ghost's, and a demo's or a
// replay's recorded words; and the recording of the live words.
#pragma once

namespace tarvex {

// Fills PlayerPad for one race frame from the pads, a demo, a replay or the
// ghost, and records the live words.
void ReadRacePads();

}  // namespace tarvex
