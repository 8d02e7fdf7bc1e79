// The machinery of the factory and of the ruin.
//
// The factory: 46 loose pieces of debris that a racer breaking a wall knocks
// flying, two emeralds that jump up and bounce to rest once their collision
// switches fire (the second also opens a route for the computer drivers,
// changes four tiles of object 783 and starts a particle vent), a ring
// dispenser that throws rings at racers in reach, and a panel whose tiles
// step through four pictures while a racer is near it.
//
// The ruin: two gates of four pieces each that turn, fly apart and vanish
// once their collision switches fire.
//
// Positions are whole world units with y up unless said otherwise; the
// debris in flight keeps 1/256 units in its object's x, y, z.
#pragma once

#include "platform/types.h"

namespace tarvex {

// --- The factory ----------------------------------------------------------

inline constexpr s32 FactoryDebrisFirst = 880;
inline constexpr s32 FactoryDebrisCount = 46;

// DebrisFlags bits.
inline constexpr s32 DebrisGroundTested = 1;  // the piece came to rest and its ground was tested
inline constexpr s32 DebrisOnSolid = 2;       // the ground under it is solid (else it floats)

// The factory's state, set at each level start. (FactoryGateA and
// FactoryGateB, which the computer drivers read, are in
// race/courses/course_scenery.h; the switches' stages in race/courses/texture_animation.h.)
extern s32 FactoryPanelStage;   // picture of the panel: 0 none near .. 3
extern s32 FactoryJumpTimerA;   // first emerald's sequence: 0 waiting, 1..50 rising, 51 done
extern s32 FactoryJumpSpeedA;   // its vertical speed
extern s32 FactoryJumpTimerB;   // second emerald's sequence (its speed is FactoryGateB)
extern s32 DebrisFlags[FactoryDebrisCount];
extern s32 DebrisBob[FactoryDebrisCount];  // 12-bit bobbing phase of a floating piece

// The fixed points of the factory (world units; the dispenser's height in
// the racers' frame, y down).
inline constexpr s32 FactoryVentX = 556, FactoryVentZ = 5692, FactoryVentSpan = 128, FactoryVentHeight = 360;
inline constexpr s32 FactoryDispenserX = 7309, FactoryDispenserY = -944, FactoryDispenserZ = -3829;
inline constexpr s32 FactoryDispenserReach2 = 442368;
inline constexpr s32 FactoryPanelX = -7130, FactoryPanelZ = 3514;
inline constexpr s32 FactoryPanelReach2 = 1179648;

// One frame of the 46 pieces.
void UpdateFactoryDebris();

// The course's texture rows moved on by one step, for the results screen.
void StepFactoryTextures();

// --- The ruin -------------------------------------------------------------

// The frame counter of each gate: 0 waiting, then 2 on the frame its switch
// fires, up to 150.
extern s32 RuinGateTimer[2];

void StepRuinTextures();

}  // namespace tarvex
