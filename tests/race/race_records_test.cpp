// The race records on a small save block: the result tables, the rows each
// kind of race compares against, ties, the laps of a racer who did not
// finish, the finish counters, the courses and the character a single-race
// win opens, and the all-complete mark.
#include "race/race_records.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

#include "base/save_block.h"
#include "race/race_state.h"
#include "support/saved_globals.h"

namespace tarvex {
namespace {

// Runs UpdateRaceRecords on hand-set globals and checks what it writes to the result tables, the
// save block and the flags. Reset lays down one known finished race with all records slower than
// it; a test changes the few values its case is about, updates and compares. Loops over cases call
// Reset for each one, because the update overwrites the very records it compares against. Course
// counts from 1 but the save block's arrays from 0, so course 2 is index 1 throughout.
constexpr u32 Mark = 0x01000000;  // a lap time's record mark
// Far above the test race's best lap of 1000 and total of 3300, so any time compared beats it, and
// a row that still holds it was not written.
constexpr s32 RaceRecordsSlow = 100000;      // every record before a race

class RaceRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These are the globals that Reset and the tests write, handed over before Reset overwrites
    // them. A test that writes another one has to add it here.
    saved_.KeepAll(SaveBlock, Players, GameMode, SubMode, Course, PlayerCount, ResultLapTimes,
                   ResultTotals, CourseRecordFlags, CharacterRecordFlags, AllComplete);
    Reset();
  }

  // Course 2, one player of character 3 who finished fourth in laps of
  // 1000, 1100 and 1200 ticks (the last marked as a lap record); every
  // record RaceRecordsSlow; courses 1-4 open, 5 closed.
  static void Reset() {
    SaveBlock = SaveBlockRecord{};
    for (auto& row : SaveBlock.courseRecord) {
      for (s32& t : row) t = RaceRecordsSlow;
    }
    for (CharacterRecordEntry& entry : SaveBlock.characterRecord) {
      for (auto& row : entry.rows) {
        for (s32& t : row) t = RaceRecordsSlow;
      }
    }
    for (int c = 0; c < 4; ++c) SaveBlock.courseState[c] = 1;
    for (s32& state : SaveBlock.characterState) state = 1;
    GameMode = SubMode = 0;
    Course = 2;
    PlayerCount = 1;
    for (Racer& r : Players) r = Racer{};
    // The laps add up to 3300, with 1000 the best. The mark on the third must be stripped before
    // use: with it the lap would read as more than 16 million ticks.
    SetLaps(Players[0], 3, 1000, 1100, 1200 | Mark);
    Players[0].type = 3;
    Players[0].place = 4;
    // A test expects 0 or 1, so starting at -1 shows up a flag that UpdateRaceRecords does not
    // write.
    for (s32& f : CourseRecordFlags) f = -1;
    for (s32& f : CharacterRecordFlags) f = -1;
    AllComplete = -1;
  }
  // The number of completed laps is set apart from the times, so a time can belong to a lap still
  // under way: lap 2 with 1000, 900 and 50 is a racer 50 ticks into its third.
  static void SetLaps(Racer& r, s16 lap, u32 a, u32 b, u32 c) {
    r.lap = lap;
    r.lapTime[0] = a;
    r.lapTime[1] = b;
    r.lapTime[2] = c;
  }

  testing::SavedGlobals saved_;
};

TEST_F(RaceRecordsTest, ResultTablesHoldEachPlayersLapsAndTotal) {
  PlayerCount = 2;
  // Player 1 has completed only two laps, yet its total takes in the running third: 700 + 800 + 90
  // = 1590.
  SetLaps(Players[1], 2, 700 | Mark, 800, 90);
  ResultTotals[2] = 55;  // not a player: left alone
  UpdateRaceRecords();
  EXPECT_EQ(ResultLapTimes[0][0], 1000);
  EXPECT_EQ(ResultLapTimes[0][1], 1100);
  EXPECT_EQ(ResultLapTimes[0][2], 1200);
  EXPECT_EQ(ResultTotals[0], 3300);
  EXPECT_EQ(ResultLapTimes[1][0], 700);
  EXPECT_EQ(ResultTotals[1], 1590);
  EXPECT_EQ(ResultTotals[2], 55);
}

TEST_F(RaceRecordsTest, EachKindOfRaceHasItsRows) {
  using Rows = std::map<int, s32>;  // row -> the record after the race
  struct Case {
    const char* name;
    s32 gameMode, subMode;
    Rows course, character;
  };
  // Each pair is a row and the time expected in it: 1000 for the best lap or 3300 for the total.
  // Course and character rows are numbered differently: the time attack lap goes to course row 4
  // but character row 3. The last three kinds compare the total only.
  const Case cases[] = {
      {"single race", 0, 0, {{1, 1000}, {0, 3300}}, {{1, 1000}, {0, 3300}}},
      {"multiplayer race", 1, 0, {{1, 1000}, {0, 3300}}, {{1, 1000}, {0, 3300}}},
      {"rival race", 4, 0, {{1, 1000}, {0, 3300}}, {{1, 1000}, {0, 3300}}},
      {"rival introduction", 3, 0, {}, {}},
      {"time attack", 2, 0, {{4, 1000}, {2, 3300}}, {{3, 1000}, {2, 3300}}},
      {"reverse time attack", 2, 1, {{5, 1000}, {3, 3300}}, {{5, 1000}, {4, 3300}}},
      {"five-racer time attack", 2, 2, {{7, 3300}}, {{7, 3300}}},
      {"balloons alone", 2, 3, {{6, 3300}}, {{6, 3300}}},
      {"multiplayer balloons", 1, 3, {{6, 3300}}, {{6, 3300}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    GameMode = c.gameMode;
    SubMode = c.subMode;
    UpdateRaceRecords();
    // Goes through all 8 rows for 5 courses, and for 10 characters on course 2, so a time written
    // to a wrong row or character is found too.
    for (int row = 0; row < 8; ++row) {
      for (int course = 1; course <= 5; ++course) {
        const Rows& want = c.course;
        const s32 expected = course == 2 && want.count(row) ? want.at(row) : RaceRecordsSlow;
        EXPECT_EQ(SaveBlock.courseRecord[row][course - 1], expected) << "course row " << row << " course " << course;
      }
      for (int type = 0; type < 10; ++type) {
        const Rows& want = c.character;
        const s32 expected = type == 3 && want.count(row) ? want.at(row) : RaceRecordsSlow;
        EXPECT_EQ(SaveBlock.characterRecord[type].rows[row][1], expected) << "character row " << row << " type " << type;
      }
    }
    EXPECT_EQ(CourseRecordFlags[0], c.course.empty() ? 0 : 1);
    EXPECT_EQ(CharacterRecordFlags[0], c.character.empty() ? 0 : 1);
    for (int i = 1; i < 4; ++i) {
      EXPECT_EQ(CourseRecordFlags[i], 0) << i;
      EXPECT_EQ(CharacterRecordFlags[i], 0) << i;
    }
  }
}

TEST_F(RaceRecordsTest, OnlyAStrictlyBetterTimeReplacesARecord) {
  struct Case {
    const char* name;
    s32 lapRecord, totalRecord;
    s32 lapAfter, totalAfter;
    s32 flag;
  };
  // The flag reports any improvement: in the last case the lap ties at 1000, and the total going
  // from 3301 to 3300 sets it alone.
  const Case cases[] = {
      {"an equal lap and total", 1000, 3300, 1000, 3300, 0},
      {"one tick better", 1001, 3301, 1000, 3300, 1},
      {"better total, equal lap", 1000, 3301, 1000, 3300, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    SaveBlock.courseRecord[1][1] = c.lapRecord;
    SaveBlock.courseRecord[0][1] = c.totalRecord;
    SaveBlock.characterRecord[3].rows[1][1] = c.lapRecord;
    SaveBlock.characterRecord[3].rows[0][1] = c.totalRecord;
    UpdateRaceRecords();
    EXPECT_EQ(SaveBlock.courseRecord[1][1], c.lapAfter);
    EXPECT_EQ(SaveBlock.courseRecord[0][1], c.totalAfter);
    EXPECT_EQ(SaveBlock.characterRecord[3].rows[1][1], c.lapAfter);
    EXPECT_EQ(SaveBlock.characterRecord[3].rows[0][1], c.totalAfter);
    EXPECT_EQ(CourseRecordFlags[0], c.flag);
    EXPECT_EQ(CharacterRecordFlags[0], c.flag);
  }
}

TEST_F(RaceRecordsTest, APlayerWhoDidNotFinishHasItsCompletedLapsCompared) {
  // Two laps done, the third under way: laps 1 and 2 count, the third and
  // the total do not.
  SetLaps(Players[0], 2, 1000, 900, 50);
  // The running 50 is smaller than either finished lap, so it would become the record if it were
  // compared.
  UpdateRaceRecords();
  EXPECT_EQ(SaveBlock.courseRecord[1][1], 900);
  EXPECT_EQ(SaveBlock.courseRecord[0][1], RaceRecordsSlow);
  EXPECT_EQ(SaveBlock.characterRecord[3].rows[1][1], 900);
  EXPECT_EQ(SaveBlock.characterRecord[3].rows[0][1], RaceRecordsSlow);
  // No lap done: nothing compared.
  Reset();
  SetLaps(Players[0], 0, 40, 0, 0);
  UpdateRaceRecords();
  EXPECT_EQ(SaveBlock.courseRecord[1][1], RaceRecordsSlow);
  EXPECT_EQ(CourseRecordFlags[0], 0);
}

TEST_F(RaceRecordsTest, FinishCountersOfMultiplayerRacesStopAt99) {
  struct Case {
    const char* name;
    s32 gameMode, subMode;
    s16 lap;
    s32 before, after;
  };
  // Counting needs both a multiplayer race and three completed laps. The player's counter and its
  // character's counter share the limit, so 98 goes to 99 and 99 stays.
  const Case cases[] = {
      {"a finished multiplayer race", 1, 0, 3, 0, 1},
      {"at 98", 1, 0, 3, 98, 99},
      {"at 99", 1, 0, 3, 99, 99},
      {"multiplayer balloons", 1, 3, 3, 5, 6},
      {"not finished", 1, 0, 2, 5, 5},
      {"a single race", 0, 0, 3, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    GameMode = c.gameMode;
    SubMode = c.subMode;
    PlayerCount = 2;
    // Player 1, character 5, is the one counted; player 0 did not finish.
    SetLaps(Players[0], 1, 1000, 0, 0);
    SetLaps(Players[1], c.lap, 1000, 1100, 1200);
    Players[1].type = 5;
    SaveBlock.playerWins[1] = c.before;
    SaveBlock.characterRecord[5].races = c.before;
    UpdateRaceRecords();
    EXPECT_EQ(SaveBlock.playerWins[1], c.after);
    EXPECT_EQ(SaveBlock.characterRecord[5].races, c.after);
    EXPECT_EQ(SaveBlock.playerWins[0], 0);
    EXPECT_EQ(SaveBlock.characterRecord[3].races, 0);
  }
}

TEST_F(RaceRecordsTest, ASingleRaceWinOpensCoursesAndACharacter) {
  struct Case {
    const char* name;
    s32 gameMode, course;
    s16 place;
    s32 statesBefore[5], statesAfter[5];
    s32 character4, podiumFlag;
    bool counted;  // the win counted for the character on that course
  };
  // Course states are 0 closed, 1 open and 2 won. Winning course 4 turns {2, 2, 2, 1, 0} into {2,
  // 2, 2, 2, 1}, so the new win must be stored before the four are checked. The check also applies
  // when the win is not new, which opens course 5 in the seventh case.
  const Case cases[] = {
      {"a win on course 2", 0, 2, 1, {1, 1, 1, 1, 0}, {1, 2, 1, 1, 0}, 1, 1, true},
      {"second place", 0, 2, 2, {1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}, 1, 1, false},
      {"third place", 0, 2, 3, {1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}, 1, 1, false},
      {"fourth place", 0, 2, 4, {1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}, 1, 0, false},
      {"the fourth of courses 1-4 opens course 5", 0, 4, 1, {2, 2, 2, 1, 0}, {2, 2, 2, 2, 1}, 1, 1, true},
      {"a course won before counts no second win", 0, 1, 1, {2, 1, 1, 1, 0}, {2, 1, 1, 1, 0}, 1, 1, false},
      {"all four won and course 5 still closed", 0, 1, 1, {2, 2, 2, 2, 0}, {2, 2, 2, 2, 1}, 1, 1, false},
      {"a win on course 5 makes character 4 available", 0, 5, 1, {2, 2, 2, 2, 1}, {2, 2, 2, 2, 2}, 2, 1, true},
      {"not in multiplayer", 1, 2, 1, {1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}, 1, 0, false},
      {"not in time attack", 2, 2, 1, {1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}, 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    GameMode = c.gameMode;
    Course = c.course;
    Players[0].place = c.place;
    for (int k = 0; k < 5; ++k) SaveBlock.courseState[k] = c.statesBefore[k];
    SaveBlock.characterWins[3] = 4;
    UpdateRaceRecords();
    for (int k = 0; k < 5; ++k) EXPECT_EQ(SaveBlock.courseState[k], c.statesAfter[k]) << k;
    EXPECT_EQ(SaveBlock.characterState[4], c.character4);
    // Index 4 lies past the four players' flags. It reads 1 for places 1 to 3 of a single race and
    // 0 in the other cases.
    EXPECT_EQ(CharacterRecordFlags[4], c.podiumFlag);
    EXPECT_EQ(SaveBlock.characterCourseWon[3][c.course - 1], c.counted ? 1 : 0);
    EXPECT_EQ(SaveBlock.characterWins[3], c.counted ? 5 : 4);
  }
}

TEST_F(RaceRecordsTest, AWinCountReadFromASaveAtItsLargestStaysThere) {
  Reset();
  GameMode = 0;
  Course = 2;
  Players[0].place = 1;
  for (int k = 0; k < 5; ++k) SaveBlock.courseState[k] = 1;
  // Adding one to this would overflow a signed 32-bit integer. The win itself must still be
  // stored, so course 2 goes from 1 to 2.
  SaveBlock.characterWins[3] = std::numeric_limits<s32>::max();
  UpdateRaceRecords();
  EXPECT_EQ(SaveBlock.courseState[1], 2);
  EXPECT_EQ(SaveBlock.characterWins[3], std::numeric_limits<s32>::max());
}

TEST_F(RaceRecordsTest, AllCompleteAfterASingleRaceWithEverythingHad) {
  struct Case {
    const char* name;
    s32 gameMode;
    int characterMissing, emeraldMissing;  // -1 none
    s32 allComplete;
  };
  // Complete means state 2 for all characters and emeralds; a single 1 is enough to spoil it.
  // Reset leaves the player in fourth place, so no win is needed, only a single race.
  const Case cases[] = {
      {"everything had", 0, -1, -1, 1},
      {"a character missing", 0, 9, -1, 0},
      {"an emerald missing", 0, -1, 6, 0},
      {"everything had, but a multiplayer race", 1, -1, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    GameMode = c.gameMode;
    for (s32& s : SaveBlock.characterState) s = 2;
    for (s32& s : SaveBlock.emeraldState) s = 2;
    if (c.characterMissing >= 0) SaveBlock.characterState[c.characterMissing] = 1;
    if (c.emeraldMissing >= 0) SaveBlock.emeraldState[c.emeraldMissing] = 1;
    UpdateRaceRecords();
    EXPECT_EQ(AllComplete, c.allComplete);
  }
}

}  // namespace
}  // namespace tarvex
