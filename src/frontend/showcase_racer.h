// The racers the character, results and best-times screens show on the
// screen: their animation lists stepped one entry a frame, kept inside the
// character's lists whatever the lists hold.
#pragma once

namespace tarvex {

struct Racer;

// The racer's animation starts again at the list of its animId.
void RestartShowcaseAnimation(Racer& r);
// One entry of the racer's list: a frame, or at a jump code the jump and the
// entry it lands on (kept inside the list).
void StepShowcaseAnimation(Racer& r);

}  // namespace tarvex
