// Racer control from pad words (turning, speed, jumps, spin charge and dash,
// drifts and brakes, each character's special move), floor springs, the
// homing attacks, racer-racer collision and the nearest-point searches. The
// computer drivers are in computer_racers.h.
#pragma once

#include "assets/track.h"
#include "race/race_math.h"
#include "race/race_state.h"
#include "race/effects/racer_effects.h"

namespace tarvex {

// The driving constants of one character. Speeds are 20.12 per frame, the
// turn rate in 12-bit angle units per frame.
struct CharacterPhysicsRow {
  s32 topSpeed;       // forward speed up to which the racer accelerates
  s32 accel;          // acceleration and braking step (used x 3 / 2)
  s32 turnRate;       // heading change per frame with left or right held
  s32 grip;           // sideways speed removed per frame
  s32 drag;           // forward speed removed per frame (used x 2)
  s32 jumpPower;      // jump strength (used halved); 0: no jump
  s32 abilitySpeed;   // top speed during flight, glide or attack
  s32 rollSpeed;      // top speed while rolling, and the full dash speed
  s32 waterSpeed;     // top speed while sunk in water (half while sinking)
  s32 offTrackSpeed;  // top speed on the off-track mark
};
inline constexpr int CharacterTypeCount = 10;
// The table row of a racer type: the type itself, 0 for one outside 0-9.
inline s32 TypeIndex(s32 type) { return type >= 0 && type < CharacterTypeCount ? type : 0; }
// Indexed by Racer::type.
extern const CharacterPhysicsRow CharacterPhysics[CharacterTypeCount];

// The previous position of the racer last controlled, as it was before that
// call moved prevX/prevY/prevZ on: the position two frames back.
extern s32 ControlPrevPos[3];

// The spring that wobbles the magnet aura (and its twin for the second
// multiplayer racer): angle and speed. A take-off restarts it.
extern s32 AuraSwing;
extern s32 AuraSwingSpeed;
extern s32 AuraSwing2;
extern s32 AuraSwingSpeed2;

// One homing attack: frames left (0 = free), the locked racer and the
// particle that draws it (slot n drives Particles[60 + n]).
struct HomingAttack {
  s32 timer;
  Racer* target;
  Particle* sprite;
};
inline constexpr int HomingAttackCount = 4;
inline constexpr int HomingSpriteFirst = ParticleCount - HomingAttackCount;  // 60
// The slot cursor is FrameCounters[13].
extern HomingAttack HomingAttacks[HomingAttackCount];

// The action buttons: jump and the special moves.
inline constexpr u16 PAD_ACTION = 0x0620;

// One frame of a pad-driven racer: heading, speeds, jumps and gravity, the
// character's move, then the horizontal position.
void UpdateRacerControl(Racer* racer, u16 pad);
// The take-off vertical velocity for a jump of the given strength; on a
// slope it may also rewrite velX, velY and velZ.
s32 JumpOffGround(Racer* racer, s32 strength);
// Keeps the forward and sideways speeds and moves the racer by them along its
// heading: the world velocity from the two speeds, then the position.
void MoveAlongHeading(Racer& r, s32 speedFwd, s32 speedSide);
// Fires the spring or bumper of the floor under the racer; 1 when it did.
s32 ApplyFloorSpring(Racer* racer);

// Target lock and fire of the homing characters (4 and 8); action non-zero
// fires at the locked target.
void LaunchHomingAttack(Racer* racer, s32 action);
// Steers, trails and hit-tests the four homing attacks; once per frame after
// the particles have moved.
void UpdateHomingAttacks();

// Contact between Players[a] and Players[b] during this frame's motion, with
// the bump sound, the bounce and the face reactions.
void CollideRacers(s32 a, s32 b);
// The bounce of two racers that touched at the given positions (20.12).
void BounceRacers(Racer* a, Racer* b, const s32 contactA[3], const s32 contactB[3]);

// Index of the nearest of count path records (their ax and stored az) to
// the world point (x, -z) in whole units; ties go to the later record; -1
// for an empty list.
s32 FindNearest2DShort(const AILineRecord* list, s32 x, s32 z, s32 count);
// Index of the nearest of count points to (x, y, z); ties keep the earlier
// point; 0 for an empty list.
s32 FindNearest3D(const TrackPathPoint* list, s32 x, s32 y, s32 z, s32 count);

}  // namespace tarvex
