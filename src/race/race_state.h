// The racer records and the race-wide state every race step reads: modes,
// countdown, end of race, the frame counters and the cursors into the
// race-time random tables, with the resets that start a race and the
// end-of-frame step that advances them. The modes, the play state, the
// countdown and the end sequence, which rooms below the race read, are
// base/play_state.h's.
#pragma once

#include "base/play_state.h"
#include "platform/types.h"

namespace tarvex {

// One racer's state. Positions and velocities are 20.12 fixed point with y
// growing downward; angles are 12-bit; times are frames or ticks of 1/60 s.
struct Racer {
  s32 x, y, z;          // world position
  s32 pitch;            // first tilt angle from the ground normal
  s32 heading;          // the SinTable index of the racer's direction
  s32 roll;             // second tilt angle
  s16 rings;            // rings held, 0..999
  s32 animEntry;        // last entry taken from the animation frame list
  s32 prevX, prevY, prevZ;  // position of the previous frame
  s32 velX, velY, velZ;     // world velocity per frame
  s32 floorY;           // height of the floor under the racer
  u16 offTrack;         // 1 while standing in water outside the playfield map
  s16 noSlopeTimer;     // frames during which slopes do not pull the racer
  s32 speedFwd;         // speed along the heading
  s32 speedSide;        // sideways speed, positive to the right
  u32 progress;         // race progress key; after finishing, ~(racers finished before)
  u32 lapTime[3];       // ticks of 1/60 s in the low 24 bits; bit 24 marks a record lap
  s16 place;            // 1..5
  s16 lap;              // laps completed, 0..3; 3 is finished
  s16 checkpointFlag;   // 1: the next forward lap-line crossing only re-arms the counter
  s16 lineCode;         // side code 0..7 of the three lap-line segments
  s16 itemKind;         // item drawn from an item box, 1..6
  s16 itemTimer;        // 90 when a box is hit, -1 per frame
  s32 sinkDepth;        // depth sunk in water, 0..0x60000 in steps of 0x10000
  s16 brakeState;       // -1 accelerating; 1, 2, 3... frames of braking; 0 otherwise
  s16 skidDir;          // +-1 while sliding sideways faster than forward in a drift
  s16 headingSmooth;    // display heading following heading
  s16 onGround;         // 1 on a floor, 0 in the air
  s16 jumpButton;       // 0 released, 1 pressed on the ground, 2 pressed in the air, -1 held
  s16 jumpRising;       // 1 from take-off until the jump is cut
  s16 trailActive, trailActive2;  // after-image trail and ring-dash state
  s16 dashLength;       // length of the current ring dash
  s16 attackTimer;      // character ability timer
  s16 abilityFlag;      // ability button flag
  s16 magnetTimer;      // -1 until lost, -2 suspended in water, > 0 frames left, 0 none
  s16 chargeLevel;      // spin charge: 0 idle, < 0 down held at speed, 1 rolling, 2-6 (+0x80)
  s16 boostTimer;       // speed boost frames left
  s16 channelSection;   // channel section the racer is in
  s16 airTime;          // 0 ground, 1 no air move left, 2 just jumped, 3 air move used
  s16 animId;           // current animation
  u16 animClock;        // animation step accumulator
  const s16* animPtr;   // position in the current animation's frame list
  s16 inChannel;        // 1 inside a channel section
  s32 level;            // track level of the floor under the racer
  s32 floorIndex;       // current floor record
  s32 floorQuad;        // quad within that floor
  s16 floorFound;       // 1 when a floor was found this frame
  s16 floorFoundPrev;   // floorFound of the previous frame
  s16 normalX, normalY, normalZ;  // ground normal, 4096 = 1.0
  s16 wallContact;      // 1 when this frame's wall test hit a wall
  s32 channelEntry, channelAcross, channelAlong;  // row in the channel section, position across and along
  s32 yawOffset;        // body turn added to the heading for drawing
  s32 channelSpeedA, channelSpeedB;  // speeds inside a channel section
  s16 turnInput;        // drift input of this frame
  s16 wallBroken;       // breakable wall broken this frame
  s16 lean;             // lean angle
  u32 progressBest;     // largest progress so far (kept by the HUD)
  s32 dropY;            // last frame's vertical move
  s16 animPrev;         // animation of the previous frame; -1 after reset
  s16 pendingSound;     // sound id queued for this racer, -1 none
  s16 controlFlag;      // 1 for racers 0-4 every unpaused race frame
  s16 type;             // character 0-9
  s16 aiSpringFlight;   // 1 during a computer driver's spring flight
  s16 abilityState;     // 0 none, 1 flight, 2 on water, 3 attack, 4 glide, 10 hover
  s32 markerHeight;     // item icon offset above the racer, 0x0FFFFFFF none
  s32 auraSize;         // magnet aura size, 0x0FFFFFFF none

  // The computer driver and the motion limits. Start values come from the
  // start grid and the computer-racer set-up; ResetRacer leaves them alone.
  s32 aiTopSpeed;
  s32 aiAccel;
  s16 aiTargetHeading;
  s16 lockFrames;       // homing lock frames
  s32 aiDrag;
  s32 aiGrip;
  s32 aiSection;
  s32 aiCarrotDist;
  s32 aiCarrotSpeed;
  s32 aiCarrotAccel;
  s32 aiRespawnX, aiRespawnY, aiRespawnZ;
  s32 aiTargetX, aiTargetY, aiTargetZ;
  s32 aiLastX, aiLastZ;
  s32 aiNodeCount;
  s32 aiSectionLength;
  s32 aiRingWrite, aiRingRead;
  u16 aiRespawnTimer;
  u16 aiRespawnSection;
  s16 aiHeadingHold;
  s16 aiResync;
  s16 aiRingStart[16];
  u8 aiRingSection[16];
  u8 aiRingCount[16];
  s32 aiNode;
  s32 aiRunDistance;
  s32 aiCarrotMax;
  s16 aiCarrotLead;
  s16 aiNoise;
  u16 aiSpeedUsed;
  u16 aiLastKey;
  u16 aiCarrotUp;
  u16 aiCarrotBrake;
  s16 hitFlag;          // 0 racing; 1 waiting (tag mode); 2 tagged
  s16 aiTurnTimer;
  s16 aiTurnRate;
  s16 collisionRadius;
  s16 aiLanePos, aiWander, aiLaneTarget;
  s16 aiReverse;        // 1 drives backward along the path
  s16 aiBrakeCount;
  s16 aiLane;
  u16 aiWanderClock;
  s16 aiStuckTimer;
  s16 aiAirMoveTimer;
  u16 aiRequest;
  s16 wallsOff;         // frames without wall test
  s16 aiCarrotRun;

  s16 modelIndex;       // character model drawn
  s16 trailLength;      // segments in the racer's trail
  s32 markRing;         // ground-mark ring index
  s32 animFrameIndex;   // current animation frame
  s32 animStepped;      // 1 when a frame was taken this call
  s32 balloons;         // balloons collected in the balloon game
  u16* pad;             // racers 0-3: the live pad word driving it, or null
  s32 slowZone;         // 1 outside the playfield map in snow
  s16 wrongWayTimer;    // the HUD's wrong-way warning
  u16 blinkTimer, faceState;  // face animation
  s32 matrixValid;      // cached body matrix valid
  s32 bodyMatrix[3][4];       // cached body rotation, 4096 = 1.0
  s32 partMatrices[18][3][4]; // cached matrices of the model parts
  s32 limbCacheValid[18];     // 1 while partMatrices[k] holds this frame's matrix
  s32 netSlotUsed;      // 1 while the slot belongs to a connected network player
  s32 status;           // 1 while the racer is a player of the network game
  char netName[16];     // unused for race racers (the lobby keeps its own records)
};

// Players 0-4 race; 5 is the lobby's display model.
extern Racer Players[6];
// Players[0], Players[1], Players[0], Players[1], for the course object code.
extern Racer* PlayersPtr[4];
// The network lobby's player records: the name each one shows and whether
// its slot is taken. The lobby fills them; the racers' name labels read them.
extern Racer LobbyRacers[4];

// Race progress.
extern s32 RacePhase;         // 1 rival, 2 single, 3 multiplayer, 4 time attack, 5 five-racer time attack
extern s32 GoTimer;           // 60 on the frame the countdown reaches 0, then down to 0
extern s32 CountdownHoldStart;  // FrameCount when the countdown stood at 4
extern s32 RaceEndReason;     // 0 running; 1 finished; 2 time or four finishers; 3 start in a demo; 4 end sequence over
extern s32 EndOrbitAngle;     // 12-bit angle of the end-sequence camera
extern s32 FinishedCount;     // racers that completed lap 3
extern s32 TokenCount;
extern s32 EmeraldTaken;
extern s32 BumpSoundTimer;    // hold-off of the bump sounds

// Frame counters and phases. FrameCounters: [0] 0 every frame; [1] mod 2,
// [2] mod 3, [3] mod 4, [4] mod 5, [5] mod 6, [6] mod 8, [7] mod 16, [8] mod 32;
// [11] the Particles cursor, [12] the HomingCollectables cursor, [13] the
// HomingAttacks cursor.
extern s32 FrameCounters[15];
extern s32 AnimFrame;
extern s32 EffectCycle16;
extern s32 EffectPhase;
extern s32 AuraPhase;
// The emerald course's three colour-wave phases (12 bits each).
extern s32 CyclePhase[3];
// One frame's step of the colour waves: 77, 182 and 115, each modulo 4096.
// The race frame takes it, and so does every screen that shows a course
// model.
void AdvanceCyclePhases();

// Cursors into the race-time random tables. RandomWordPtr is a word index
// that draws inside a frame may carry past the table; every read takes it
// modulo 1024, and the end of the frame brings it back into 0..513.
extern s32 RandomWordPtr;
extern s32 RandomByteIndex;

// The word at the cursor, and the cursor moved on by one.
u16 NextRandomWord();
// The word at the cursor without moving it.
u16 PeekRandomWord();
// The byte at the cursor, and the cursor moved on by one (255 wraps to 0).
u8 NextRandomByte();

// Resets one record for a race start; position, angles, place, lap times
// and the driver fields are left as they are.
void ResetRacer(Racer* racer, s32 character);
// Zeroes the per-race state (runs before the track is loaded).
void ClearRaceState();
// ClearRaceState and the non-zero start values.
void ResetRaceState();
// End reason, fade and RacePhase for the coming race.
void InitRaceStartState();
// Advances the frame counters and cursors; with simulate also the lap
// timers, the racer sounds and the start countdown.
void EndRaceFrame(s32 simulate);

}  // namespace tarvex
