// The racer records and the race-wide state every race step reads.
#pragma once

#include "platform/types.h"

namespace tarvex {

// One racer's state. Only the fields in use so far are here; the record
// grows with the race simulation.
struct Racer {
  s16 rings;        // rings held, 0..999
  u32 lapTime[3];   // ticks of 1/60 s in the low 24 bits
  s16 place;        // 1..5
  s16 lap;          // laps completed, 0..3
  s16 controlFlag;  // 1 for racers 0-4 every unpaused race frame
  s16 type;         // character 0-9
  s16 modelIndex;   // character model drawn
  char netName[16]; // the network player's name (lobby records)
  u16* pad;         // racers 0-3: the device pad word driving it, or null
};

// Players 0-4 race; 5 is the lobby's display model.
extern Racer Players[6];

// Game flow.
extern s32 GameMode;   // 0 single, 1 multiplayer/network, 2 time attack, 3 rival intro, 4 rival race
extern s32 SubMode;
extern s32 Course;     // 0 none, 1 island, 2 city, 3 factory, 4 ruin, 5 emerald
extern s32 PlayState;  // 0 live, 1 attract demo, 2 replay
extern s32 ViewCount;
extern s32 PlayerCount;
extern s32 RacerCount;
extern s32 Weather;    // 0 clear, 1 rain, 2 snow
extern s32 TimeOfDay;
extern s32 MirrorMode;
extern s32 ChosenCharacter[5];

// Race progress.
extern s32 RaceEndReason;     // 0 running; 1, 2 laps or time; 4 rival introduction over
extern s32 EndSequenceFrames; // 0 while the race is not over
extern s32 RaceCountdown;
extern s32 GoTimer;
extern s32 RacePhase;
extern s32 TokenCount;
extern s32 EmeraldTaken;

// Frame counters and phases.
extern s32 AnimFrame;
extern s32 EffectCycle16;
extern s32 EffectPhase;
extern s32 CyclePhase[3];

// Cursors into the race-time random tables.
extern s32 RandomWordPtr;
extern s32 RandomByteIndex;

// The race start: one racer's record for its character, the race-wide state,
// and the end reason, fade and phase of the coming race.
void ResetRacer(Racer* racer, s32 character);
void ResetRaceState();
void InitRaceStartState();

// Advances the race's frame counters and lap timers.
void EndRaceFrame(s32 simulate);

}  // namespace tarvex
