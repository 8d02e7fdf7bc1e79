// What a race opens, over every state the course and character words can
// hold: for each course won, each place and each kind of race, the course
// words, the fifth character's word, the character's course-won word and its
// win count after the race, against a small model of the rule written here:
//
//   only a single race with racer 0 first opens anything;
//   the course won becomes won (2) if it was not, and only then does the
//   winner's character count the course and one more win;
//   a won fifth course makes character 4 available (2);
//   a closed fifth course (0) opens (1) once courses 1 to 4 are all won.
//
// Places 1 to 3 of a single race mark the podium; nothing else changes.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "base/save_block.h"
#include "race/race_records.h"
#include "race/race_state.h"
#include "support/saved_globals.h"

namespace tarvex {
namespace {

constexpr s32 WinClosed = 0, WinOpen = 1, WinWon = 2;

// The words a race may change, as the model sees them.
struct WinWords {
  std::array<s32, 5> course{};
  std::array<s32, 10> character{};
  std::array<s32, 5> courseWon{};  // of the winner's character
  s32 wins = 0;                     // of the winner's character
  s32 podium = 0;

  bool operator==(const WinWords&) const = default;
};

std::string WinText(const WinWords& w) {
  std::ostringstream out;
  out << "courses";
  for (s32 s : w.course) out << ' ' << s;
  out << " characters";
  for (s32 s : w.character) out << ' ' << s;
  out << " won";
  for (s32 s : w.courseWon) out << ' ' << s;
  out << " wins " << w.wins << " podium " << w.podium;
  return out.str();
}

// The rule, written from what a win is to open.
WinWords WinModel(WinWords w, s32 gameMode, s32 course, s32 place) {
  const bool single = gameMode == 0;
  w.podium = single && place >= 1 && place <= 3 ? 1 : 0;
  if (!single || place != 1) return w;
  const s32 at = course - 1;
  if (w.course[at] != WinWon) {
    w.course[at] = WinWon;
    w.courseWon[at] = 1;
    w.wins += 1;
  }
  if (w.course[4] == WinWon) w.character[4] = WinWon;
  const bool firstFourWon =
      w.course[0] == WinWon && w.course[1] == WinWon && w.course[2] == WinWon && w.course[3] == WinWon;
  if (w.course[4] == WinClosed && firstFourWon) w.course[4] = WinOpen;
  return w;
}

class WinOpensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.KeepAll(SaveBlock, Players, GameMode, SubMode, Course, PlayerCount, ResultLapTimes, ResultTotals,
                   CourseRecordFlags, CharacterRecordFlags, AllComplete);
  }

  // One race of racer 0 (character `type`) on `course`, from `before`; the
  // words after it.
  static WinWords Race(const WinWords& before, s32 type, s32 gameMode, s32 course, s32 place) {
    SaveBlock = SaveBlockRecord{};
    for (int k = 0; k < 5; ++k) SaveBlock.courseState[k] = before.course[k];
    for (int k = 0; k < 10; ++k) SaveBlock.characterState[k] = before.character[k];
    for (int k = 0; k < 5; ++k) SaveBlock.characterCourseWon[type][k] = before.courseWon[k];
    SaveBlock.characterWins[type] = before.wins;
    // Every other character's words hold a mark the race must leave.
    for (int t = 0; t < 10; ++t) {
      if (t == type) continue;
      for (int k = 0; k < 5; ++k) SaveBlock.characterCourseWon[t][k] = 7;
      SaveBlock.characterWins[t] = 70 + t;
    }
    GameMode = gameMode;
    SubMode = 0;
    Course = course;
    PlayerCount = gameMode == 1 ? 2 : 1;
    for (Racer& r : Players) r = Racer{};
    for (int i = 0; i < 2; ++i) {
      Players[i].lap = 3;
      for (u32& t : Players[i].lapTime) t = 1500;
    }
    Players[0].type = static_cast<s16>(type);
    Players[0].place = static_cast<s16>(place);
    Players[1].type = static_cast<s16>((type + 1) % 10);
    Players[1].place = static_cast<s16>(place == 1 ? 2 : 1);
    UpdateRaceRecords();

    WinWords after;
    for (int k = 0; k < 5; ++k) after.course[k] = SaveBlock.courseState[k];
    for (int k = 0; k < 10; ++k) after.character[k] = SaveBlock.characterState[k];
    for (int k = 0; k < 5; ++k) after.courseWon[k] = SaveBlock.characterCourseWon[type][k];
    after.wins = SaveBlock.characterWins[type];
    after.podium = CharacterRecordFlags[4];
    for (int t = 0; t < 10; ++t) {
      if (t == type) continue;
      for (int k = 0; k < 5; ++k) {
        if (SaveBlock.characterCourseWon[t][k] != 7) after.wins = -1000 - t;  // shows as a mismatch
      }
      if (SaveBlock.characterWins[t] != 70 + t) after.wins = -2000 - t;
    }
    return after;
  }

  // Every course word 0, 1 or 2 and the fifth character's word 0, 1 or 2
  // (the other characters as a fresh save holds them: four available, the
  // rest closed): the states a save can hold, those a game reaches among
  // them. The character whose words count varies with the state.
  template <typename Each>
  static void EveryState(Each each) {
    for (int n = 0; n < 3 * 3 * 3 * 3 * 3 * 3; ++n) {
      WinWords w;
      int code = n;
      for (int k = 0; k < 5; ++k) {
        w.course[k] = code % 3;
        code /= 3;
      }
      w.character = {2, 2, 2, 2, code % 3, 0, 0, 0, 0, 0};
      w.character[5 + n % 5] = n % 2 == 0 ? WinOpen : WinWon;
      for (int k = 0; k < 5; ++k) w.courseWon[k] = w.course[k] == WinWon ? 1 : 0;
      w.wins = n % 7;
      each(w, n % 10);
    }
  }

  // The first mismatches, readable; empty when the race did what the rule says.
  std::vector<std::string> mismatches_;
  int count_ = 0;
  void Compare(const WinWords& before, s32 type, s32 gameMode, s32 course, s32 place) {
    const WinWords want = WinModel(before, gameMode, course, place);
    const WinWords got = Race(before, type, gameMode, course, place);
    ++count_;
    if (got == want || mismatches_.size() >= 8) return;
    std::ostringstream out;
    out << "mode " << gameMode << ", course " << course << ", place " << place << ", character " << type
        << "\n  before " << WinText(before) << "\n  want   " << WinText(want) << "\n  got    " << WinText(got);
    mismatches_.push_back(out.str());
  }

  testing::SavedGlobals saved_;
};

TEST_F(WinOpensTest, ASingleRaceWinOpensWhatItsCourseAndTheCourseWordsSay) {
  EveryState([&](const WinWords& before, s32 type) {
    for (s32 course = 1; course <= 5; ++course) {
      for (s32 place = 1; place <= 5; ++place) Compare(before, type, 0, course, place);
    }
  });
  EXPECT_EQ(count_, 729 * 25);
  for (const std::string& m : mismatches_) ADD_FAILURE() << m;
}

TEST_F(WinOpensTest, NoOtherKindOfRaceOpensAnything) {
  for (s32 gameMode : {1, 2, 3, 4}) {
    EveryState([&](const WinWords& before, s32 type) {
      for (s32 course = 1; course <= 5; ++course) Compare(before, type, gameMode, course, 1);
    });
  }
  for (const std::string& m : mismatches_) ADD_FAILURE() << m;
}

// The game's own way through: a fresh save's words, then the courses won one
// by one in the order a player might win them, the fifth course opening
// only with the last of the first four and character 4 only with the fifth.
TEST_F(WinOpensTest, WinningTheCoursesInTurnOpensTheFifthCourseAndThenCharacterFour) {
  WinWords w;
  w.course = {WinOpen, WinOpen, WinOpen, WinOpen, WinClosed};
  w.character = {2, 2, 2, 2, 1, 0, 0, 0, 0, 0};
  struct Step {
    s32 course, place;
    std::array<s32, 5> courses;
    s32 character4;
  };
  const Step steps[] = {
      {3, 1, {1, 1, 2, 1, 0}, 1},  // the factory
      {3, 1, {1, 1, 2, 1, 0}, 1},  // again: nothing more
      {1, 2, {1, 1, 2, 1, 0}, 1},  // second on the island
      {1, 1, {2, 1, 2, 1, 0}, 1},
      {4, 1, {2, 1, 2, 2, 0}, 1},
      {2, 1, {2, 2, 2, 2, 1}, 1},  // the last of the four opens the fifth
      {5, 3, {2, 2, 2, 2, 1}, 1},  // third on it opens nothing
      {5, 1, {2, 2, 2, 2, 2}, 2},  // a win on it makes character 4 available
      {2, 1, {2, 2, 2, 2, 2}, 2},
  };
  s32 wins = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("course " + std::to_string(s.course) + " place " + std::to_string(s.place));
    const bool counts = s.place == 1 && w.course[s.course - 1] != WinWon;
    w = Race(w, 6, 0, s.course, s.place);
    wins += counts ? 1 : 0;
    EXPECT_EQ(w.course, s.courses);
    EXPECT_EQ(w.character[4], s.character4);
    EXPECT_EQ(w.wins, wins);
    EXPECT_EQ(w.podium, 1);
  }
  EXPECT_EQ(w.courseWon, (std::array<s32, 5>{1, 1, 1, 1, 1}));
  EXPECT_EQ(wins, 5);
}

}  // namespace
}  // namespace tarvex
