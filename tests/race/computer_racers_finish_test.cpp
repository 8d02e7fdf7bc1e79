// Whole races on the generated courses with no pad input: the player stands
// on the grid while the four computer racers drive the three laps, and the
// race ends when the fourth of them finishes. The finishers' places and lap
// times must be those of the race they drove, and the record tables after
// the race hold what the player's own laps give (none of the computer
// racers' laps count towards a record). No driver turns round or stands on
// the way.
//
// The frames are simulated without being drawn (the frame skip, which the
// simulation does not see), so that whole races stay quick under the
// sanitizers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "assets/level_state.h"
#include "base/save_block.h"
#include "race/headless_race_fixture.h"
#include "race/race_records.h"
#include "race/race_rules.h"
#include "race/saved_globals.h"
#include "shell/loops.h"

namespace tarvex {
namespace {

// Race frames a race may take: the slowest of the sample races ends in
// about half of them.
constexpr s64 FrameLimit = 20000;
// Every record before the race: beaten by any lap a racer drives.
constexpr s32 Slow = 0x00FFFFFF;

// What a race to its end left: the race frames run, the end reason, and
// for each racer the race frames in which its lap counter rose.
struct FinishedRace {
  s64 frames = 0;
  std::string reason;
  std::array<std::vector<s64>, 5> lapFrames;
  s64 clockStart = -1;  // the race frame in which the lap clocks first ran
  // For each computer racer until it finished: the most racing-line nodes
  // it fell behind the farthest it had reached and the longest run of race
  // frames in which it got no farther (a driver turning round or standing),
  // and the route spans its carrot planned.
  std::array<s64, 5> setback{}, held{};
  std::array<s32, 5> spans{};
};

FinishedRace RunToTheEnd(int course) {
  FinishedRace run;
  const racerun::PadScript noPads;
  racerun::HeadlessRace race(testing::RaceOptions(course, 0, 5, 1), noPads);
  // The records the course loaded with, beaten by any lap.
  CourseBestLap = Slow;
  for (s32& t : CourseBestLapByType) t = Slow;
  std::array<s64, 5> farthest{}, standing{};
  std::array<s32, 5> written{};
  while (race.Running()) {
    const bool raceFrame = race.AtRaceFrames();
    if (raceFrame && race.RaceFrames() >= FrameLimit) break;
    const s64 frame = race.RaceFrames();
    std::array<s16, 5> laps{};
    for (int i = 0; i < 5; ++i) laps[static_cast<std::size_t>(i)] = Players[i].lap;
    const u32 clock = Players[1].lapTime[0];
    race.Step();
    if (!raceFrame) continue;
    if (run.clockStart < 0 && Players[1].lapTime[0] != clock) run.clockStart = frame;
    for (std::size_t i = 0; i < 5; ++i) {
      if (Players[i].lap != laps[i]) run.lapFrames[i].push_back(frame);
    }
    for (std::size_t i = 1; i < 5; ++i) {
      const Racer& r = Players[i];
      // Emptying the ring sets its write cursor back to 0.
      run.spans[i] += r.aiRingWrite >= written[i] ? r.aiRingWrite - written[i] : r.aiRingWrite;
      written[i] = r.aiRingWrite;
      if (r.lap >= 3 || frame < testing::GoFrame) continue;
      const s64 node = static_cast<s64>(r.progress >> 21);
      standing[i] = node > farthest[i] ? 0 : standing[i] + 1;
      farthest[i] = std::max(farthest[i], node);
      run.setback[i] = std::max(run.setback[i], farthest[i] - node);
      run.held[i] = std::max(run.held[i], standing[i]);
    }
  }
  run.frames = race.RaceFrames();
  run.reason = race.Reason();
  return run;
}

class ComputerRacersFinish : public testing::HeadlessGameTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    HeadlessGameTest::SetUp();
    saved_.KeepAll(SkipFrames, SaveBlock, CourseBestLap, CourseBestLapByType, ResultLapTimes, ResultTotals,
                   CourseRecordFlags, CharacterRecordFlags, AllComplete);
    SkipFrames = 1 << 20;
  }
  void TearDown() override { saved_.Restore(); }

  testing::SavedGlobals saved_;
};

TEST_P(ComputerRacersFinish, FourComputerRacersDriveTheRaceToItsEnd) {
  const int course = GetParam();
  const FinishedRace run = RunToTheEnd(course);
  RecordProperty("race_frames", std::to_string(run.frames));
  std::string drivers;
  for (int i = 1; i < 5; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    drivers += " racer " + std::to_string(i) + ": setback " + std::to_string(run.setback[k]) + ", held " +
               std::to_string(run.held[k]) + ", spans " + std::to_string(run.spans[k]) + ";";
  }
  RecordProperty("drivers", drivers);
  // No driver turned round or stood. The node past the lap's wrap (or a
  // branch, or an alternative route) is planned again, in a span of its
  // own, while the route ring still reads the span before it; a carrot that
  // backs up there is sent to that span's end, behind its driver, which
  // then turns round and crawls back and forth until the stuck timer brings
  // the carrot back. The sample routes give each node a route enters that
  // way a twin on the same line, which the carrot steps onto at once: the
  // ring then reads the new span. Without the twins racer 3 on the factory
  // loses 419 frames and 9 nodes that way, and racer 3 on the island 89
  // frames. Otherwise a driver gets farther at least every 44 frames (the
  // longest is its start from the grid).
  for (int i = 1; i < 5; ++i) {
    SCOPED_TRACE("racer " + std::to_string(i));
    EXPECT_LE(run.setback[static_cast<std::size_t>(i)], 2) << "nodes behind the farthest reached";
    EXPECT_LE(run.held[static_cast<std::size_t>(i)], 60) << "frames without getting farther";
  }

  // The fourth finisher ends the race (end reason 2) in bounded time; the
  // player, with no pad input, never completed a lap.
  ASSERT_LT(run.frames, FrameLimit) << "the race did not end";
  EXPECT_EQ(run.reason, "2");
  EXPECT_EQ(RaceEndReason, 2);
  EXPECT_EQ(FinishedCount, 4);
  EXPECT_EQ(Players[0].lap, 0);
  EXPECT_TRUE(run.lapFrames[0].empty());
  ASSERT_GE(run.clockStart, 0);

  const s32 length = static_cast<s32>(2 * run.frames);  // the race's length in ticks of the lap clocks
  std::array<s32, 5> order{};                            // finishing order, then the player
  std::vector<s32> places;
  for (int i = 0; i < 5; ++i) places.push_back(Players[i].place);
  for (int i = 1; i < 5; ++i) {
    SCOPED_TRACE("racer " + std::to_string(i));
    const Racer& r = Players[i];
    const std::vector<s64>& laps = run.lapFrames[static_cast<std::size_t>(i)];
    // Three laps, each counted once.
    EXPECT_EQ(r.lap, 3);
    ASSERT_EQ(laps.size(), 3u);
    // The finishers' progress keys are the one's complements of their
    // finishing order, and their places follow it.
    const s32 finished = static_cast<s32>(~r.progress);
    ASSERT_GE(finished, 0);
    ASSERT_LT(finished, 4);
    order[static_cast<std::size_t>(finished)] = i;
    EXPECT_EQ(r.place, finished + 1);
    // Each lap time is the clock's two ticks a frame over the frames from
    // the start (or the last lap) to the crossing: above 0, below the
    // race's length, and with no record mark (only the player's laps are
    // compared with the records).
    s64 from = run.clockStart;
    for (std::size_t k = 0; k < 3; ++k) {
      SCOPED_TRACE("lap " + std::to_string(k + 1));
      const s32 t = static_cast<s32>(r.lapTime[k] & 0xFFFFFF);
      EXPECT_GT(t, 0);
      EXPECT_LT(t, length);
      EXPECT_EQ(t, 2 * (laps[k] - from));
      EXPECT_EQ(r.lapTime[k] >> 24, 0u);
      from = laps[k];
    }
  }
  order[4] = 0;
  // No two racers in one place; the leader first in RaceOrder.
  std::vector<s32> sorted = places;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<s32>{1, 2, 3, 4, 5}));
  EXPECT_EQ(Players[0].place, 5);
  for (int p = 0; p < 5; ++p) EXPECT_EQ(RaceOrder[p], order[static_cast<std::size_t>(p)]) << "place " << p + 1;
  // The lap records of the course are the player's: the computer racers'
  // laps, all below them, left them alone.
  EXPECT_EQ(CourseBestLap, Slow);
  for (s32 t : CourseBestLapByType) EXPECT_EQ(t, Slow);

  // The records after the race. Every record of the save block is Slow; the
  // rows of the three other players and the flags hold marks that the
  // update must clear or leave.
  SaveBlock = SaveBlockRecord{};
  for (auto& row : SaveBlock.courseRecord) std::fill(std::begin(row), std::end(row), Slow);
  for (CharacterRecordEntry& entry : SaveBlock.characterRecord) {
    for (auto& row : entry.rows) std::fill(std::begin(row), std::end(row), Slow);
  }
  for (int c = 0; c < 4; ++c) SaveBlock.courseState[c] = 1;
  u8 before[SaveBlockSize], after[SaveBlockSize];
  SaveBlockToBytes(SaveBlock, before);
  for (auto& row : ResultLapTimes) std::fill(std::begin(row), std::end(row), -1);
  std::fill(std::begin(ResultTotals), std::end(ResultTotals), -1);
  std::fill(std::begin(CourseRecordFlags), std::end(CourseRecordFlags), -1);
  std::fill(std::begin(CharacterRecordFlags), std::end(CharacterRecordFlags), -1);
  AllComplete = -1;
  UpdateRaceRecords();
  // The player's row: its clock ran on lap 1 from the start to the end.
  const s32 standing = static_cast<s32>(Players[0].lapTime[0] & 0xFFFFFF);
  EXPECT_EQ(standing, 2 * (run.frames - run.clockStart));
  EXPECT_EQ((std::vector<s32>(std::begin(ResultLapTimes[0]), std::end(ResultLapTimes[0]))),
            (std::vector<s32>{standing, 0, 0}));
  EXPECT_EQ(ResultTotals[0], standing);
  for (int p = 1; p < 4; ++p) {
    EXPECT_EQ((std::vector<s32>(std::begin(ResultLapTimes[p]), std::end(ResultLapTimes[p]))),
              (std::vector<s32>{-1, -1, -1}))
        << "player " << p + 1 << " did not race";
    EXPECT_EQ(ResultTotals[p], -1);
  }
  // No lap completed and fifth place: no record, no flag, no win; the
  // records stand, whatever laps the computer racers drove.
  for (s32 f : CourseRecordFlags) EXPECT_EQ(f, 0);
  for (s32 f : CharacterRecordFlags) EXPECT_EQ(f, 0);
  EXPECT_EQ(AllComplete, 0);
  SaveBlockToBytes(SaveBlock, after);
  EXPECT_EQ(std::memcmp(before, after, SaveBlockSize), 0) << "the save block changed";
}

INSTANTIATE_TEST_SUITE_P(Courses, ComputerRacersFinish, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Course" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace tarvex
