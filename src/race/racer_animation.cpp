/*
 * Both functions pass their name and arguments to Unbuilt, with pointers turned into numbers.
 */
#include "race/racer_animation.h"

#include "shell/unbuilt.h"

namespace tarvex {

void SelectRacerAnimation(Racer* racer) { Unbuilt("SelectRacerAnimation", {racer - Players}); }
void UpdateBlinkTimers(Racer* racers, s32 count) {
  Unbuilt("UpdateBlinkTimers", {racers == Players ? 0L : 1L, count});
}

}  // namespace tarvex
