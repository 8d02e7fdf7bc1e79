/*
 * Holds the aura swing values and the homing attack slots, while the functions pass their names
 * and any arguments to Unbuilt.
 */
#include "race/racer_control.h"

#include "shell/unbuilt.h"

namespace tarvex {

s32 AuraSwing = 0;
s32 AuraSwingSpeed = 0;
s32 AuraSwing2 = 0;
s32 AuraSwingSpeed2 = 0;
HomingAttack HomingAttacks[HomingAttackCount];

void UpdateRacerControl(Racer* racer, u16 pad) {
  // The subtraction gives an index only for a racer inside Players.
  Unbuilt("UpdateRacerControl", {racer - Players, pad});
}
void CollideRacers(s32 a, s32 b) { Unbuilt("CollideRacers", {a, b}); }
void UpdateHomingAttacks() { Unbuilt("UpdateHomingAttacks"); }
void UpdateComputerRival() { Unbuilt("UpdateComputerRival"); }
void UpdateComputerRacers() { Unbuilt("UpdateComputerRacers"); }

}  // namespace tarvex
