// Racer effects: the shared pool of animated particles and the footprint
// rings. The effect writers and the pool's ageing arrive with the effects.
#pragma once

#include "assets/track.h"
#include "platform/types.h"

namespace tarvex {

struct Racer;

// One animated sprite particle; positions and velocities in 1/256 world unit
// with y pointing down.
struct Particle {
  s32 x, y, z;
  s32 vx, vy, vz;
  s32 ay;          // added to vy every frame (positive pulls down)
  u16 flags;       // sprite flags
  s16 life;        // frames left; moved and drawn while above 0
  s32 frame;       // texel offset of the current animation cell
  s32 frameEnd;    // frame returns to 0 on reaching it
  s16 frameTime;   // frames per cell
  s16 frameClock;  // counts down to the next cell
  s16 halfSize;    // world units
  s16 frameStep;   // texels from one cell to the next
  u8 firstU;       // u of the first cell
  u8 rowV;         // v of the cells
  u8 page;         // texture page
  s16 cellSize;    // texels, square
};

inline constexpr int ParticleCount = 64;
// Entries 0-59 are written round-robin by the racer effects, the course
// machinery and the homing trails (cursor FrameCounters[11]); the homing
// attacks drive entries 60-63.
extern Particle Particles[ParticleCount];

// The head of one footprint: the racer's position (world units, y up) and
// its in-use word (100 while drawn).
struct GroundMarkHead {
  s32 x, y, z;
  s32 inUse;
};
inline constexpr int GroundMarksPerRacer = 16;
extern GroundMarkHead GroundMarkHeads[5][GroundMarksPerRacer];
// The footprint squares of the heads: world x, y, z of each corner (the world
// passes write the screen position beside it).
extern TrackVertex GroundMarkQuads[5][GroundMarksPerRacer][4];

// The in-race exhaust flames of characters 5, 7 and 8, scrolled on their
// models just before the racer drawers draw them.
void AnimateJetFlameChar5(Racer* racer);
void AnimateJetFlameChar7(Racer* racer);
void AnimateJetFlameChar8(Racer* racer);

}  // namespace tarvex
