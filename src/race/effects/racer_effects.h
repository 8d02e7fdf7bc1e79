// Racer effects: the shared pool of animated particles (dust, splashes,
// bubbles, sparks and sparkle bursts), the footprint rings, and the exhaust
// flames of characters 5, 7 and 8.
//
// Every random offset of the racer effects comes from the race random words
// (NextRandomWord), taken in a fixed order, so a frame draws the same number
// of words on every machine; only the guide sparkles use rand().
#pragma once

#include "assets/track.h"
#include "platform/types.h"
#include "race/race_state.h"

namespace tarvex {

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
// The pool's write cursor is FrameCounters[11]. The racer effects, the
// course machinery and the homing trails write the entry at the cursor and
// move it on, back to 0 at ParticleWrap (so they use entries 0-59); the
// guide sparkles move it on up to the pool's end (entries 0-63). The homing
// attacks drive entries 60-63 themselves.
inline constexpr int ParticleWrap = 60;
extern Particle Particles[ParticleCount];

// A particle's sprite card: its animation runs from the first cell at (u, v)
// of `page` in cells of cellSize x cellSize texels, `step` texels apart,
// one cell every frameTime frames, back to the first at frameEnd.
inline void SetParticleCells(Particle& p, s32 step, s32 frameEnd, s16 frameTime, s16 cellSize, u8 u, u8 v,
                             u8 page) {
  p.frame = 0;
  p.frameStep = static_cast<s16>(step);
  p.frameEnd = frameEnd;
  p.frameTime = frameTime;
  p.frameClock = frameTime;
  p.cellSize = cellSize;
  p.firstU = u;
  p.rowV = v;
  p.page = page;
}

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

// Per character type: a footprint's half width, half length and side
// offset, in world units.
struct FootOffset {
  s32 halfWidth, halfLength, side;
};
inline constexpr int FootOffsetRows = 10;
extern const FootOffset CharacterFootOffsets[FootOffsetRows];

// Once a frame: ages and moves every particle in use and steps its
// animation cell.
void UpdateParticles();
// Once a frame per racer in order: spawns the racer's particles from its
// state; with bursts (racer 0), also the sparkle bursts requested where
// something was collected, pulled or respawned, clearing each request.
void UpdateRacerEffects(Racer* racer, s32 bursts);
// In time attack: three guide sparkles along the racing line near racer 0.
void SpawnTrackSparkles();
// Once a frame: footprints of every racer on its footstep frames.
void UpdateGroundMarks();
// One footprint of racer `index` under foot 1 or 2, at its ring position.
void AddGroundMark(s32 index, s32 foot);

// Rewrites the texture coordinates of count consecutive polygons: every u
// keeps its place within its 8-texel cell and moves to uBase, every v moves
// from the base vOld to vNew (all 16.16).
void ScrollQuadUVs(TrackPolygon* first, s32 count, s32 uBase, s32 vOld, s32 vNew);
// The v base last written into the flame polygons of characters 5, 7 and 8
// (16.16); it lives as long as the loaded models do.
extern s32 JetFlameV[3];
// The in-race flame of each jet character from the racer's speed; the racer
// model drawers call the one of the character just before drawing it.
void AnimateJetFlameChar5(Racer* racer);
void AnimateJetFlameChar7(Racer* racer);
void AnimateJetFlameChar8(Racer* racer);
// The menus' flame for a display model: characters 5, 7 and 8, else nothing.
void AnimateJetFlames(Racer* racer);
// Puts the flame polygons of characters 5, 7 and 8 back on their resting
// cells (u base 160 texels, v unchanged), as the screens that show the
// characters do at their entry.
void RestJetFlames();

}  // namespace tarvex
