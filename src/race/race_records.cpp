#include "race/race_records.h"

#include <limits>

#include "base/save_block.h"
#include "race/race_state.h"

namespace tarvex {

s32 ResultLapTimes[4][3];
s32 ResultTotals[4];
s32 CourseRecordFlags[4];
s32 CharacterRecordFlags[5];
s32 AllComplete = 0;

namespace {

// Rows of SaveBlock.courseRecord.
enum CourseRow {
  CourseRaceTotal = 0,
  CourseRaceLap = 1,
  CourseAttackTotal = 2,         // time attack, SubMode 0
  CourseReverseTotal = 3,        // time attack, SubMode 1
  CourseAttackLap = 4,
  CourseReverseLap = 5,
  CourseBalloonTotal = 6,        // SubMode 3
  CourseFiveRacerTotal = 7,      // SubMode 2
};
// Rows of each character's record.
enum CharacterRow {
  CharacterRaceTotal = 0,
  CharacterRaceLap = 1,
  CharacterAttackTotal = 2,
  CharacterAttackLap = 3,
  CharacterReverseTotal = 4,
  CharacterReverseLap = 5,
  CharacterBalloonTotal = 6,
  CharacterFiveRacerTotal = 7,
};

constexpr s32 CounterMax = 99;
constexpr s32 kWonState = 2;

// Which rows a race's laps and total go to; -1 none.
struct RecordRows {
  s32 lap = -1;
  s32 total = -1;
};

bool IsRace() {
  return SubMode == SUB_RACE &&
         (GameMode == MODE_SINGLE || GameMode == MODE_MULTIPLAYER || GameMode == MODE_RIVAL_RACE);
}

RecordRows CourseRows() {
  if (IsRace()) return {CourseRaceLap, CourseRaceTotal};
  if (SubMode == SUB_BALLOONS) return {-1, CourseBalloonTotal};
  if (SubMode == SUB_TAG) return {-1, CourseFiveRacerTotal};
  if (GameMode == MODE_TIME_ATTACK && SubMode == SUB_NORMAL) return {CourseAttackLap, CourseAttackTotal};
  if (GameMode == MODE_TIME_ATTACK && SubMode == SUB_REVERSE) return {CourseReverseLap, CourseReverseTotal};
  return {};
}

RecordRows CharacterRows() {
  if (IsRace()) return {CharacterRaceLap, CharacterRaceTotal};
  if (SubMode == SUB_BALLOONS) return {-1, CharacterBalloonTotal};
  if (SubMode == SUB_TAG) return {-1, CharacterFiveRacerTotal};
  if (GameMode == MODE_TIME_ATTACK && SubMode == SUB_NORMAL) return {CharacterAttackLap, CharacterAttackTotal};
  if (GameMode == MODE_TIME_ATTACK && SubMode == SUB_REVERSE) return {CharacterReverseLap, CharacterReverseTotal};
  return {};
}

void CountUpTo99(s32& counter) {
  if (counter < CounterMax) ++counter;
}

// Player i's completed laps and, when it finished, its total against the
// rows; check is CheckBestTimeA or CheckBestTimeB.
void CompareTimes(s32 i, const RecordRows& rows, s32 (&table)[8][5], s32 column,
                  s32 (*check)(s32, s32, s32*)) {
  const Racer& r = Players[i];
  if (rows.lap >= 0) {
    for (s32 k = 0; k < 3; ++k) {
      if (r.lap > k) check(i, ResultLapTimes[i][k], &table[rows.lap][column]);
    }
  }
  if (rows.total >= 0 && r.lap == 3) check(i, ResultTotals[i], &table[rows.total][column]);
}

// A single race won on course c: the course is won, and with it perhaps the
// fifth course or character 4.
void RecordWin(s32 c) {
  const s32 type = Players[0].type;
  if (SaveBlock.courseState[c - 1] != kWonState) {
    SaveBlock.courseState[c - 1] = kWonState;
    SaveBlock.characterCourseWon[type][c - 1] = 1;
    // The count comes from a save file too: it stops at the largest count
    // rather than overflow.
    if (SaveBlock.characterWins[type] < std::numeric_limits<s32>::max()) ++SaveBlock.characterWins[type];
  }
  if (SaveBlock.courseState[4] == kWonState) SaveBlock.characterState[4] = kWonState;
  if (SaveBlock.courseState[4] == 0) {
    bool firstFour = true;
    for (s32 k = 0; k < 4; ++k) firstFour = firstFour && SaveBlock.courseState[k] == kWonState;
    if (firstFour) SaveBlock.courseState[4] = 1;
  }
}

}  // namespace

s32 CheckBestTimeA(s32 player, s32 time, s32* record) {
  if (time >= *record) return 0;
  *record = time;
  CourseRecordFlags[player] = 1;
  return 1;
}

s32 CheckBestTimeB(s32 player, s32 time, s32* record) {
  if (time >= *record) return 0;
  *record = time;
  CharacterRecordFlags[player] = 1;
  return 1;
}

void UpdateRaceRecords() {
  for (s32& flag : CourseRecordFlags) flag = 0;
  for (s32& flag : CharacterRecordFlags) flag = 0;

  const s32 players = PlayerCount < 0 ? 0 : (PlayerCount > 4 ? 4 : PlayerCount);
  for (s32 i = 0; i < players; ++i) {
    s32 total = 0;
    for (s32 k = 0; k < 3; ++k) {
      ResultLapTimes[i][k] = static_cast<s32>(Players[i].lapTime[k] & 0xFFFFFF);
      total += ResultLapTimes[i][k];
    }
    ResultTotals[i] = total;
  }

  const s32 c = Course;
  if (c >= 1 && c <= 5) {
    const s32 column = c - 1;
    // Course records: every player in races and the balloon game, racer 0
    // alone in time attack.
    const RecordRows course = CourseRows();
    const s32 coursePlayers = GameMode == MODE_TIME_ATTACK ? (players > 0 ? 1 : 0) : players;
    for (s32 i = 0; i < coursePlayers; ++i) {
      CompareTimes(i, course, SaveBlock.courseRecord, column, CheckBestTimeA);
      // The finish counters of multiplayer races and balloon games.
      if (GameMode == MODE_MULTIPLAYER && (SubMode == SUB_RACE || SubMode == SUB_BALLOONS) && Players[i].lap == 3) {
        CountUpTo99(SaveBlock.playerWins[i]);
        CountUpTo99(SaveBlock.characterRecord[Players[i].type].races);
      }
    }

    // A single race placed 1-3; a win opens what it opens.
    if (GameMode == MODE_SINGLE && Players[0].place >= 1 && Players[0].place <= 3) {
      CharacterRecordFlags[4] = 1;
      if (Players[0].place == 1) RecordWin(c);
    }

    // Character records, each player against its own character's rows.
    const RecordRows character = CharacterRows();
    for (s32 i = 0; i < players; ++i) {
      CompareTimes(i, character, SaveBlock.characterRecord[Players[i].type].rows, column, CheckBestTimeB);
    }
  }

  AllComplete = 0;
  if (GameMode == MODE_SINGLE) {
    bool all = true;
    for (s32 state : SaveBlock.characterState) all = all && state == kWonState;
    for (s32 state : SaveBlock.emeraldState) all = all && state == kWonState;
    AllComplete = all ? 1 : 0;
  }
}

}  // namespace tarvex
