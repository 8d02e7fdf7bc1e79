// The game's mode and play state as every room reads them: which game and
// course run, how many racers, players and views, the weather, the time of
// day and the mirror, and where the race stands in its start countdown and
// its end sequence. The screens and the race set them; the loaders, the
// input and the audio read them.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Game flow. GameMode: which game the race belongs to.
extern s32 GameMode;
inline constexpr s32 MODE_SINGLE = 0;       // single race against the computer racers
inline constexpr s32 MODE_MULTIPLAYER = 1;  // split screen, and every network race
inline constexpr s32 MODE_TIME_ATTACK = 2;
inline constexpr s32 MODE_RIVAL_INTRO = 3;  // the rival's introduction
inline constexpr s32 MODE_RIVAL_RACE = 4;   // the rival race and its podium

// The variant of the game mode chosen in the menus. Its numbers are read
// against the mode: 0 is the time attack run forward (SUB_NORMAL, the
// "normal" ghost folder) in time attack, the race rather than the balloon
// game (SUB_RACE) in multiplayer, and the only value of the single and rival
// races (SUB_RACE again); 1 and 2 occur only in time attack; 3 is the balloon
// game in time attack and multiplayer alike. The values below SUB_TAG are the
// one-racer time-attack runs that can race a ghost.
extern s32 SubMode;
inline constexpr s32 SUB_RACE = 0;      // any mode but time attack: the race
inline constexpr s32 SUB_NORMAL = 0;    // time attack: the course run forward
inline constexpr s32 SUB_REVERSE = 1;   // time attack: the course run backward
inline constexpr s32 SUB_TAG = 2;       // time attack: five racers, tag the others
inline constexpr s32 SUB_BALLOONS = 3;  // time attack or multiplayer: the balloon game

// The course id; the courses are 1 to CourseCount.
extern s32 Course;
inline constexpr s32 COURSE_NONE = 0;  // the front end
inline constexpr s32 COURSE_ISLAND = 1;
inline constexpr s32 COURSE_CITY = 2;
inline constexpr s32 COURSE_FACTORY = 3;
inline constexpr s32 COURSE_RUIN = 4;
inline constexpr s32 COURSE_EMERALD = 5;
inline constexpr int CourseCount = 5;

// Whether the race is played, shown as the attract demo or replayed.
extern s32 PlayState;
inline constexpr s32 PLAY_LIVE = 0;
inline constexpr s32 PLAY_DEMO = 1;    // the attract demo
inline constexpr s32 PLAY_REPLAY = 2;  // the replay of the last race

extern s32 ViewCount;
extern s32 PlayerCount;
extern s32 RacerCount;
extern s32 Weather;    // 0 clear, 1 rain, 2 snow
extern s32 TimeOfDay;
extern s32 MirrorMode;
extern s32 ChosenCharacter[5];

extern s32 RaceCountdown;     // start countdown in frames; 0 once the race runs
extern s32 EndSequenceFrames; // 0 while racing, then frames of the end sequence

}  // namespace tarvex
