// Whole races on the generated courses, through the game's race set-up and
// race frame: racer 0 carried over each course's lap line finishes three
// laps, the race ends with reason 1 and the records take its laps; racer 0
// at 59 minutes ends the race with reason 2 while the others still run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/save_block.h"
#include "race/headless_race_fixture.h"
#include "race/race_records.h"
#include "race/race_rules.h"
#include "support/saved_globals.h"

namespace tarvex {
namespace {

using testing::RecordedRace;

class RaceEndTest : public testing::HeadlessGameTest {
 protected:
  void SetUp() override {
    HeadlessGameTest::SetUp();
    saved_.KeepAll(SaveBlock, ResultLapTimes, ResultTotals, CourseRecordFlags, CharacterRecordFlags,
                   AllComplete);
  }
  void TearDown() override { saved_.Restore(); }

  testing::SavedGlobals saved_;
};

// The lap-line code racer 0 would have standing on racing-line node `node`.
s16 CodeAt(s32 node) {
  const Racer kept = Players[0];
  const testing::TrackSpot spot = testing::SpotAt(node);
  testing::StandRacer(Players[0], spot.x, spot.z, spot.height, spot.heading);
  UpdateLapCounter(&Players[0]);
  const s16 code = Players[0].lineCode;
  Players[0] = kept;
  return code;
}

TEST_F(RaceEndTest, ThreeLapsOverTheLapLineEndTheRaceAndMakeTheRecords) {
  // Racer 0 is carried from just behind the line to just past it (a
  // forward crossing), then away to a node where it is in neither of the
  // crossing codes, so that coming back behind the line is no backward
  // crossing. The first crossing only arms the counter.
  const s64 crossings[] = {70, 130, 200, 280};
  for (int course = 1; course <= 5; ++course) {
    SCOPED_TRACE(::testing::Message() << "course " << course);
    const racerun::PadScript none;
    s32 behind = -1, ahead = -1, away = -1;
    const auto place = [&] {
      const s32 n = PathCount[3];
      ASSERT_GT(n, 20);
      behind = n - 3;
      ahead = 3;
      ASSERT_EQ(CodeAt(behind), 7);
      ASSERT_EQ(CodeAt(ahead), 6);
      for (s32 k = n / 4; k < 3 * n / 4 && away < 0; ++k) {
        const s16 code = CodeAt(k);
        if (code != 6 && code != 7) away = k;
      }
      ASSERT_GE(away, 0);
    };
    s64 endFrame = -1;
    const auto beforeFrame = [&](const testing::FrameRecord& next) {
      if (endFrame < 0 && RaceEndReason != 0) endFrame = next.number - 1;
      if (!next.race) return;
      for (const s64 f : crossings) {
        s32 node = -1;
        if (next.number == f - 1) node = behind;
        if (next.number == f) node = ahead;
        if (next.number == f + 1) node = away;
        if (node < 0) continue;
        const testing::TrackSpot spot = testing::SpotAt(node);
        testing::StandRacer(Players[0], spot.x, spot.z, spot.height, spot.heading);
      }
    };
    const RecordedRace race(testing::RaceOptions(course, 0, 5, 1), none, 600, place, beforeFrame);
    ASSERT_EQ(race.reason, "1");
    // The end test comes before the racers in a frame: it finds lap 3 on
    // the frame after the third lap's crossing.
    EXPECT_EQ(endFrame, crossings[3] + 1);
    const Racer& r = Players[0];
    EXPECT_EQ(r.lap, 3);
    EXPECT_EQ(r.progress, 0xFFFFFFFFu);
    EXPECT_EQ(r.place, 1);
    EXPECT_EQ(RaceOrder[0], 0);
    EXPECT_EQ(FinishedCount, 1);
    // Two ticks a frame between the crossings; the first lap from the
    // countdown's end.
    EXPECT_EQ(r.lapTime[1] & 0xFFFFFF, static_cast<u32>(2 * (crossings[2] - crossings[1])));
    EXPECT_EQ(r.lapTime[2] & 0xFFFFFF, static_cast<u32>(2 * (crossings[3] - crossings[2])));
    EXPECT_GT(r.lapTime[0] & 0xFFFFFF, 0u);
    EXPECT_LT(r.lapTime[0] & 0xFFFFFF, static_cast<u32>(2 * crossings[1]));
    // Every other racer is still on its first lap, none finished.
    for (int i = 1; i < 5; ++i) EXPECT_EQ(Players[i].lap, 0) << i;

    // The results and records of the race just run.
    const s32 lapRecordBefore = SaveBlock.courseRecord[1][course - 1];
    const s32 totalRecordBefore = SaveBlock.courseRecord[0][course - 1];
    UpdateRaceRecords();
    s32 best = 0x7FFFFFFF, total = 0;
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(ResultLapTimes[0][k], static_cast<s32>(r.lapTime[k] & 0xFFFFFF));
      best = std::min(best, ResultLapTimes[0][k]);
      total += ResultLapTimes[0][k];
    }
    EXPECT_EQ(ResultTotals[0], total);
    EXPECT_EQ(SaveBlock.courseRecord[1][course - 1], std::min(lapRecordBefore, best));
    EXPECT_EQ(SaveBlock.courseRecord[0][course - 1], std::min(totalRecordBefore, total));
    EXPECT_EQ(SaveBlock.courseState[course - 1], 2);  // won
    EXPECT_EQ(CharacterRecordFlags[4], 1);
  }
}

TEST_F(RaceEndTest, RacerZeroAt59MinutesEndsTheRaceWithReason2) {
  const racerun::PadScript none;
  s64 endFrame = -1;
  const auto beforeFrame = [&](const testing::FrameRecord& next) {
    if (endFrame < 0 && RaceEndReason != 0) endFrame = next.number - 1;
    // Two ticks short of 59 minutes (212400 ticks of 1/60 s) before frame
    // 100: frame 100 brings it to the limit, frame 101 past it, and frame
    // 102 sees it.
    if (next.race && next.number == 100) Players[0].lapTime[0] = 212400 - 2;
  };
  const RecordedRace race(testing::RaceOptions(1, 0, 5, 1), none, 400, {}, beforeFrame);
  EXPECT_EQ(race.reason, "2");
  EXPECT_EQ(endFrame, 102);
  EXPECT_EQ(Players[0].lap, 0);
  EXPECT_EQ(FinishedCount, 0);
}

}  // namespace
}  // namespace tarvex
