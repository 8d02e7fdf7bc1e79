// The computer drivers: difficulty and catch-up speed, the drivers' start
// states, the carrot that runs along the course's AI path with its route
// ring and alternative routes, the action bytes of the floors and cells, and
// the drivers' own motion (tag mode included).
//
// A driver produces no pad words. It keeps a target point (the carrot) that
// runs along the AI path at its own speed, steers toward it and moves with
// simplified physics scaled by a speed s = AISpeed + 128 that the catch-up
// rule adjusts every frame. Everything is integer arithmetic on the racer
// records, SinTable and RandomBytes (through RandomByteIndex), so a race
// replays from the players' pad words alone.
//
// computer_racers.cpp: set-up, speeds, catch-up and the per-frame updates;
// driver_route.cpp: the carrot, the action bytes and the route ring;
// driver_motion.cpp: the drivers' motion and the spring flights.
#pragma once

#include "assets/track.h"
#include "race/race_state.h"

namespace tarvex {

// Players[0..4].
extern Racer* RacerTable[5];
extern u16 AIBaseSpeed;
extern u16 AISpeed;
extern s16 AIStartDelay;   // 90 frames at set-up
extern s32 AIStartNode;
// Derived from AISpeed at set-up (s = AISpeed + 128).
extern s32 CarrotUp;       // 4500 * s / 256
extern s32 CarrotBrake;    // 750 * s / 256
extern s32 CarrotLead;     // 550 * s / 256
extern s32 CarrotMax;      // 96 * s
extern s32 SwerveOffset;   // 48 at set-up
extern s32 SwerveCount;    // 12 at set-up
extern s32 TagRange;       // tag mode
// Per course, set at level start.
extern s32 CatchUpRange;
extern s32 GapLow;
extern s32 GapHigh;
extern s32 GapDivisor;

// By character type 0-9.
inline constexpr s32 CharacterSize[10] = {20, 20, 28, 44, 44, 20, 20, 22, 40, 20};
inline constexpr s32 AirMoveTimeA[10] = {0, 30, 34, 0, 0, 0, 34, 0, 0, 0};
inline constexpr s32 AirMoveTimeB[10] = {0, 90, 69, 0, 0, 0, 0, 0, 0, 0};
// Subtracted from the base speed, by course 0-5 and player 1's character.
extern const u8 DriverHandicap[CourseCount + 1][10];
// Tag-mode reach, by player 1's character and the driver's.
extern const u8 TagRangeTable[10][10];

// The route ring's mark of an empty span section.
inline constexpr u8 NoRingSection = 0xFF;

// At every race start and restart, before InitRacers: difficulty, AISpeed,
// the start delay, the course's catch-up constants and the carrot
// constants. The course is read from Course.
void SetCourseRaceConstants(s32 course);
// AIBaseSpeed for a difficulty 0-2.
void SetDifficulty(s32 difficulty);
// After the start grid: RacerTable, the start node, racer 0's limits and
// the drivers of racers 1-4.
void InitRacers();
// Clears the driver block and derives the limits from the character's
// physics with s = AISpeed + 128.
void InitRacerMotion(Racer* racer);
// Re-derives the speeds when AISpeed changed, until the racer finishes.
void RefreshDriverSpeeds(Racer* racer);

// Once per frame of a five-racer race.
void UpdateComputerRacers();
// Once per frame of the rival race and its podium.
void UpdateComputerRival();
// AISpeed from the gap between the reference driver and player 1, and the
// respawn check of one driver a frame.
void UpdateCatchUp();

// The carrot: lanes, path flags, action bytes, braking and the path walk.
void UpdateRacerAI(Racer* racer);
// The driver's motion toward the carrot.
void UpdateComputerRacer(Racer* racer);
// The node after *node along the route, planning it (and maybe an
// alternative route) when the ring does not hold it; 1 when it is the last
// node planned or the ring grew.
s32 NextPathNode(Racer* racer, s32* node, s32* section);
// The node before *node along the route the ring holds; 0.
s32 PrevPathNode(Racer* racer, s32* node, s32* section);
// The spring flights of the drivers; 1 while one is handled.
s32 AISpring(Racer* racer);

// --- shared by the driver files ---

// Records of an AI section (0 for a number that names none).
s32 AISectionLength(s32 section);
// Node `node` of `section`: the node is taken into the section (modulo its
// length); an empty or unknown section reads as a record of zeros.
const AILineRecord& AIPathRecord(s32 section, s32 node);
// A path gap in path units: (progress >> 21) of the racer minus player 1's.
s32 PathGap(const Racer& racer);
// The x of the nearest-node searches: (((x >> 12) << 16) + (y >> 12)) >> 16
// in 32 bits.
s32 PathSearchX(s32 x, s32 y);
// The action byte under the racer (AIBlock by its floor, else AICellGrid
// by its cell) and its key; a key or cell past its table reads as 0.
u8 ActionByteUnder(const Racer& racer, u16* key);
// What an action byte does to the driver this frame (newKey: the key
// differs from the last frame's).
void ApplyActionByte(Racer* racer, u8 byte, s32 newKey);
// The route ring emptied.
void EmptyRouteRing(Racer* racer);
// The difficulty the drivers use: the race's (a demo's is the one its file
// recorded, so that it plays back the race that was run).
s32 DriverDifficulty();
// 1 in the rival introduction, race and podium.
bool RivalRace();

// Logs, once per call, the collision floors whose action keys reach past
// AIBlock (those keys read as action byte 0). Called by InitRacers.
void CheckActionKeys();

}  // namespace tarvex
