#include "race/racer_control.h"

#include "shell/unbuilt.h"

namespace tarvex {

void UpdateRacerControl(Racer* racer, u16 pad) {
  Unbuilt("UpdateRacerControl", {racer - Players, pad});
}
void CollideRacers(s32 a, s32 b) { Unbuilt("CollideRacers", {a, b}); }
void UpdateHomingAttacks() { Unbuilt("UpdateHomingAttacks"); }
void UpdateComputerRival() { Unbuilt("UpdateComputerRival"); }
void UpdateComputerRacers() { Unbuilt("UpdateComputerRacers"); }

}  // namespace tarvex
