// Ghosts and demos: the recorded pad streams of a race, the ghost and demo
// files they are saved in and read from, and the best times the ghost files
// hold. A race is reproduced from its set-up and its players' pad words
// alone, so that is all the files hold (little-endian, no magic or version).
//
// Ghost file ghost\<normal|reverse>\<course>\<character>.gho:
//   +0 s32 total of the three lap times, +4 s32 best lap, +8 s32 n,
//   +12 u16[n] racer 0's pad words from the recording's first frame.
// Demo file bin\demos\<name>.dem:
//   +0 u16 PlayerCount, RacerCount, ViewCount, Course, GameMode, SubMode,
//   Difficulty, Weather, TimeOfDay, +18 u16[5] the racers' characters,
//   +28 u16 n, +30 u16[PlayerCount][n] each player's stream in turn.
#pragma once

#include <cstddef>
#include <string>

#include "base/play_state.h"
#include "platform/types.h"

namespace tarvex {

inline constexpr s32 DemoPadWords = 32768;
inline constexpr s32 GhostSampleMax = 5632;
inline constexpr s32 GhostHeaderBytes = 12;
inline constexpr s32 DemoHeaderBytes = 30;
// The demos the attract mode plays in turn.
inline constexpr s32 AttractDemoCount = 9;

extern s32 DemoIndex;       // the attract demo tried last; -1 at start-up
extern s32 DemoPlayPos;     // play position in a demo, replay or ghost stream
extern s32 DemoStride;      // words per player stream in DemoPads
extern s32 DemoFrameCount;  // frames recorded in the current race
extern u16 DemoPads[DemoPadWords];
extern s32 SavedDifficulty;  // the player's difficulty while a demo plays

extern s32 GhostPresent;
extern s32 GhostCharacter;
extern s32 GhostSampleCount;
extern u16 GhostSamples[GhostSampleMax];
// By ghost folder (normal, reverse), course 1-5 and character.
extern s32 GhostFound[2][CourseCount][10];
extern u32 GhostTotalTimes[2][CourseCount][10];
extern u32 GhostBestLaps[2][CourseCount][10];

// The game paths of the files: a ghost by time-attack sub-mode (0 normal,
// 1 reverse), course id 1-5 and character 0-9 (empty when out of range);
// the demo a live race on course id 1-5 is saved as (null for any other);
// the attract demos in the order they are played.
std::string GhostFilePath(s32 subMode, s32 course, s32 type);
const char* SavedDemoPath(s32 course);
extern const char* const AttractDemoPaths[AttractDemoCount];

// Every ghost file's best times into GhostFound, GhostTotalTimes and
// GhostBestLaps, and the smaller of each and the save block's character
// record into that record.
void LoadGhostRecords();
// What LoadGhostRecords does with the file of one sub-mode, course id and
// character, given its bytes (the first bytes a file read takes; out-of-range
// choices are ignored), and the merge into the save block it ends with.
void ReadGhostRecordFromBytes(s32 subMode, s32 course, s32 type, const u8* data, std::size_t size);
void MergeGhostRecords();
// The ghost of the chosen course and racer 0's character into GhostSamples:
// 1 when one was read (GhostPresent 1), else 0 (GhostPresent 0).
s32 LoadGhost();
// What LoadGhost does with a ghost file's bytes; path names it in the log.
s32 LoadGhostFromBytes(const char* path, const u8* data, std::size_t size);
// Racer 0's run (its lap times and GhostSamples) as the ghost file of its
// course and character; 1 when written.
s32 SaveGhost();

// The current race's set-up and recorded streams as the course's saved demo;
// 1 when written.
s32 SaveDemo();
// The same, as the file at `path`.
s32 SaveDemoAs(const char* path);
// The demo file at `path` over the race set-up and DemoPads: 1 when it was
// read; 0 when it cannot be opened or is refused (nothing changed then but
// SavedDifficulty).
s32 LoadDemo(const char* path);
// What LoadDemo does with the bytes of the demo file at `path`.
s32 LoadDemoFromBytes(const char* path, const u8* data, std::size_t size);
// The next attract demo that loads, trying each at most once: 1 when one did.
s32 LoadNextDemo();

}  // namespace tarvex
