// The calls InitLevel makes, as a table of function pointers. The table holds
// the game's own functions until something swaps an entry: the tests put
// recorders in it to see which steps a level start takes, in which order and
// with which arguments, however much of the game behind them is built. An
// entry is named after the function it holds by default and has that
// function's signature. The work InitLevel does itself between the calls
// (ring timers, playfield corners, the ghost's character, the countdown,
// best laps, ground effects) is not in the table.
#pragma once

#include "platform/types.h"

namespace tarvex {

struct Racer;
struct ViewCamera;

// Everything InitLevel calls, in the order of a level start.
struct LevelStartSteps {
  // The race state, and the sky size the course's loaders scale to.
  void (*ResetRaceState)();
  void (*SetParallaxSize)();
  // The course set-ups, courses 1 to 5.
  void (*InitIsland)();
  void (*InitCity)();
  void (*InitFactory)();
  void (*InitRuin)();
  void (*InitEmerald)();
  // The terrain block of the course just loaded.
  void (*InitCollisionPointers)();
  // The start grid, each racer's reset and the racers' starting states.
  void (*SetStartGrid)();
  void (*ResetRacer)(Racer* racer, s32 character);
  void (*InitRacerStates)();
  // Cameras, course objects, particles and the start of the race.
  void (*ResetCamera)(Racer* racer, ViewCamera* viewCamera);
  void (*InitCourseObjects)();
  void (*InitAmbientParticles)();
  void (*InitRaceStartState)();
  // Draw distance, the characters' pages and the software sky's reflection.
  void (*SetDrawDistance)(s32 distance);
  void (*AssignCharacterPolygonPages)();
  void (*PXL_BuildParallaxReflection)();
};

// The game's own functions, and the table InitLevel calls through.
extern const LevelStartSteps GameLevelStartSteps;
extern LevelStartSteps LevelSteps;

}  // namespace tarvex
