// The wait at the end of a race frame ends on the first reading of the clock
// at which 1000 / (ms since the frame began + 1) is at the frame's limit or
// below (30 for a drawn frame, 15 for every second skipped frame), however
// the clock moves between readings; a skipped frame with an odd frame number
// does not wait. On the frame clock of scripted runs the wait ends within
// the frame, so every race frame takes exactly one thirtieth of a second.
#include <gtest/gtest.h>

#include "platform/timer.h"
#include "race/race_state.h"
#include "support/saved_globals.h"
#include "shell/loops.h"

namespace tarvex {
namespace {

DWORD FakeNow = 0;
DWORD FakeStep = 1;
// Each reading returns the time and moves the clock on by the step.
DWORD SteppingClock() {
  const DWORD now = FakeNow;
  FakeNow += FakeStep;
  return now;
}

struct PaceCase {
  const char* name;
  bool skipped;
  s32 animFrame;
  DWORD step;          // ms between two readings of the clock
  DWORD startedAgo;    // ms between the frame's start and the first reading
  s32 readings;        // readings of the clock the wait takes
  s32 measuredFps;     // MeasuredFPS after the wait (-1: left alone)
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class FramePacingTest : public ::testing::TestWithParam<PaceCase> {
 protected:
  void TearDown() override { SetTimeSource(nullptr); }
};

TEST_P(FramePacingTest, WaitEndsOnTheFirstReadingWithinTheLimit) {
  const PaceCase& c = GetParam();
  const DWORD first = 0xFFFFFFF0u;  // the clock wraps during the wait
  FakeNow = first;
  FakeStep = c.step;
  FrameStartTime = first - c.startedAgo;
  AnimFrame = c.animFrame;
  MeasuredFPS = -1;
  SetTimeSource(SteppingClock);
  PaceFrame(c.skipped);
  SetTimeSource(nullptr);
  EXPECT_EQ(static_cast<s32>((FakeNow - first) / c.step), c.readings);
  EXPECT_EQ(MeasuredFPS, c.measuredFps);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FramePacingTest,
    ::testing::Values(
        // 1000 / 33 = 30: the 33rd reading, 32 ms after the start.
        PaceCase{"DrawnMillisecondClock", false, 0, 1, 0, 33, 30},
        // Readings at 0, 5, ... 35: 1000 / 36 = 27.
        PaceCase{"DrawnFiveMillisecondClock", false, 0, 5, 0, 8, 27},
        // Already late: one reading, 1000 / 101 = 9.
        PaceCase{"DrawnLate", false, 0, 1, 100, 1, 9},
        // 1000 / 63 = 15: the 63rd reading, 62 ms after the start.
        PaceCase{"SkippedEvenFrame", true, 4, 1, 0, 63, 15},
        PaceCase{"SkippedEvenFrameHalfDone", true, 2, 1, 40, 23, 15},
        PaceCase{"SkippedOddFrame", true, 3, 1, 0, 0, -1}),
    [](const auto& test) { return std::string(test.param.name); });

// Race frames as the race loop paces them, on the frame clock: each frame's
// wait ends before the next message read, which comes a thirtieth of a
// second after the one before.
TEST(FramePacingOnTheFrameClock, EachDrawnFrameTakesAThirtieth) {
  testing::SavedGlobals saved;
  saved.KeepAll(FrameStartTime, MeasuredFPS);
  StartFrameClock();
  for (s32 n = 1; n <= 30; ++n) {
    AdvanceFrameClock();
    const DWORD read = timeGetTime();
    EXPECT_EQ(read, FrameClockStartMs + static_cast<DWORD>(n * 1000 / 30));
    FrameStartTime = read;
    MeasuredFPS = -1;
    PaceFrame(false);
    EXPECT_EQ(MeasuredFPS, 30);
  }
  AdvanceFrameClock();
  EXPECT_EQ(timeGetTime(), FrameClockStartMs + 1000 + 33);
  StopFrameClock();
}

}  // namespace
}  // namespace tarvex
