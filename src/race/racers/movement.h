// The movement step of one racer over the collision block: switch zones,
// wall sweeps and bounces, the floor search over levels and layers, ground
// contact and tilt, and the channel sections with their own across/along
// coordinates and steering.
//
// Positions and speeds are 20.12 fixed point, angles 12-bit, y grows
// downward. Every step is integer arithmetic in a fixed order with fixed
// roundings (x / n truncates toward zero, >> is arithmetic): replays, ghosts
// and lock-step peers re-run it from pad words alone. Products of 20.12
// values are formed in 64 bits.
//
// movement.cpp: MoveCharacter, the floor search, ground contact and tilt;
// walls.cpp: switches and walls; channels.cpp: channel sections.
#pragma once

#include "platform/types.h"
#include "race/race_math.h"
#include "race/race_state.h"

namespace tarvex {

// The per-frame movement step of one racer.
void MoveCharacter(Racer* racer);
// Racer control inside a channel section, in place of free control.
void SteerInChannel(Racer* racer, u16 pad);

// Fires the first armed switch whose zone the racer is in and whose ring
// cost it can pay (at most one a frame).
void CheckTriggerZones(Racer* racer);
// Swaps the level masks of the switch's walls with its alternates and
// disarms it.
void FireSwitch(s32 index);

// A point of a wall polyline or of a channel row, in world units.
struct WallPoint {
  s32 x, y, z;
};

// The wall crossing test of this frame's move: bounces, breaks or lets pass.
void CollideWithWalls(Racer* racer);
// Reflects the move off the segment a->b (a third of the crossing speed
// back, at least 3 units a frame, the speed along it kept), adds the push,
// and places the racer.
void BounceOffWallSegment(Racer* racer, const WallPoint& a, const WallPoint& b, s32 push);
// Undoes the horizontal move when the bounced position still crosses a wall.
void FindWallAt(Racer* racer);
// The top of a height-limited wall (20.12) where the racer's move crosses
// the segment a->b.
s32 GetWallTopHeight(const Racer* racer, const WallPoint& a, const WallPoint& b);

// Clamps the racer into the grid and chooses its floor, level and ground
// state; may take it into a channel (inChannel is then 1).
void FindFloor(Racer* racer);
// Grounded or airborne after the floor search; stores the floor normal.
void CheckGroundContact(Racer* racer);
// Shortens a grounded move on a slope to its planned horizontal length.
void KeepStepLength(Racer* racer);
// Puts a grounded racer on its floor; nothing goes below height 0.
void SnapToFloor(Racer* racer);
// Slews pitch and roll toward the ground's tilt and sets lean.
void TiltToGround(Racer* racer);

// Channel sections.
// Takes the racer into the section of that entry floor when it is at or
// below the floor's height e; 1 when it did.
s32 EnterChannel(Racer* racer, s32 floor, s32 e);
// Channel coordinates and local speeds of a racer entering its section.
void AttachToChannelRow(Racer* racer);
// channelAcross and channelAlong from fractions (4096 = 1) of the racer's row.
void SetChannelCoords(Racer* racer, s32 section, s32 acrossFraction, s32 alongFraction);
// Signed distance of p from the line a->b (world units), positive on the
// side where cross(p - a, b - a) > 0.
s32 DistanceFromLine(s32 px, s32 pz, s32 ax, s32 az, s32 bx, s32 bz);
// Moves a racer inside its section; takes it out at the ends.
void MoveInChannel(Racer* racer);
// The world position from the channel coordinates.
void PlaceOnChannelRow(Racer* racer, s32 section);
// Tilt and yaw offset from the racer's row.
void FollowChannelSurface(Racer* racer);
// Racer control inside a channel, from the pad word.
void SteerInChannel(Racer* racer, u16 pad);
// The computer driver's steering inside a channel.
void FollowPathHeading(Racer* racer);
// Pushes two racers in the same channel section apart.
void PushApartCharacters(Racer* r1, Racer* r2);

// The angle follower: current moves toward target (both 0..4095) by step
// the short way round, landing on target when it is less than step away.
s32 SlewAngle(s32 current, s32 target, s32 step);


}  // namespace tarvex
