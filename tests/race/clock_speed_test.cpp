/*
 * Checks the conversion of an average timing into a clock speed, first directly and then through a
 * whole measurement. The fixture feeds the measurement a scripted list of clock readings in place
 * of real time, then compares the speed it leaves in CPUSPEED and the lines it writes to the log.
 * The list and its read position are globals shared with the fake clock, so Run resets both before
 * each measurement.
 */
#include "race/clock_speed.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/timer.h"
#include "base/debug_log.h"
#include "support/files.h"
#include "support/scratch_folder.h"

namespace tarvex {
namespace {

TEST(ClockSpeed, QuotientOfTheAverageTime) {
  struct Case {
    s32 avg;
    s32 speed;
  };
  // The expected speeds are 28,220,000,000 / avg with the fraction dropped: 170 gives 166,000,000.
  // The dividend itself needs more than 32 bits, and a quotient above INT32_MAX is held at that
  // limit.
  const Case cases[] = {
      {170, 166000000},
      {100, 282200000},
      {28220, 1000000},
      {28220000, 1000},
      {14, 2015714285},  // the smallest average that still fits
      {13, INT32_MAX},   // 2,170,769,230 does not
      {1, INT32_MAX},
      {0, INT32_MAX},    // no division by zero
  };
  for (const Case& c : cases) EXPECT_EQ(ClockSpeedFromAverage(c.avg), c.speed) << "avg " << c.avg;
}

// A fake clock: each reading returns the next of a list of times.
std::vector<DWORD> FakeTimes;
std::size_t FakeIndex = 0;
DWORD ClockSpeedFakeClock() { return FakeIndex < FakeTimes.size() ? FakeTimes[FakeIndex++] : 0; }

class ClockSpeedMeasure : public ::testing::Test {
 protected:
  void SetUp() override { FirstLogMessage = 1; }
  void TearDown() override { SetTimeSource(nullptr); }
  void Run(const std::vector<DWORD>& times) {
    FakeTimes = times;
    FakeIndex = 0;
    SetTimeSource(&ClockSpeedFakeClock);
    CalculateClockSpeed();
    EXPECT_EQ(FakeIndex, 20u);  // two readings per timing
  }
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    std::istringstream in(testing::ReadFileText("tarvex.log"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  testing::ScratchFolder folder_;
};

TEST_F(ClockSpeedMeasure, LogsTheTenTimesTheAverageAndTheSpeed) {
  // Timings of 170 ms each: 166 MHz.
  std::vector<DWORD> times;
  // Only the difference within a pair counts; the 830 ms between one pair and the next must not
  // reach the average.
  for (int i = 0; i < 10; ++i) {
    times.push_back(1000u * i);
    times.push_back(1000u * i + 170);
  }
  Run(times);
  EXPECT_EQ(CPUSPEED, 166000000);
  const std::vector<std::string> expected = {
      "CalculateClockSpeed->time[0]=170",
      "                   ->time[1]=170",
      "                   ->time[2]=170",
      "                   ->time[3]=170",
      "                   ->time[4]=170",
      "                   ->time[5]=170",
      "                   ->time[6]=170",
      "                   ->time[7]=170",
      "                   ->time[8]=170",
      "                   ->time[9]=170",
      "                   ->avgtime=170",
      "                   ->CPUSPEED=166000000",
  };
  EXPECT_EQ(LogLines(), expected);
}

TEST_F(ClockSpeedMeasure, UnevenBackwardAndFastTimings) {
  // Times 1..10 ms, the third one read backwards, one across the clock's wrap:
  // the sum 55 gives an average of 5 and a quotient past 32 bits.
  std::vector<DWORD> times;
  for (DWORD i = 0; i < 10; ++i) {
    // Timing 4 starts at 0xFFFFFFFE and ends at 3, which unsigned subtraction still makes 5.
    // Timing 2 runs from 1000 back to 997 and must be logged as 3, its size without the sign.
    const DWORD t0 = i == 4 ? 0xFFFFFFFEu : 500 * i;
    times.push_back(t0);
    times.push_back(i == 2 ? t0 - 3 : t0 + i + 1);
  }
  Run(times);
  const auto lines = LogLines();
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "CalculateClockSpeed->time[0]=1");
  EXPECT_EQ(lines[2], "                   ->time[2]=3");
  EXPECT_EQ(lines[4], "                   ->time[4]=5");
  EXPECT_EQ(lines[9], "                   ->time[9]=10");
  // 55 / 10 is cut to 5, and 28,220,000,000 / 5 = 5,644,000,000 is capped.
  EXPECT_EQ(lines[10], "                   ->avgtime=5");
  EXPECT_EQ(lines[11], "                   ->CPUSPEED=2147483647");
  EXPECT_EQ(CPUSPEED, INT32_MAX);

  // Every timing 0 ms.
  FirstLogMessage = 1;
  Run(std::vector<DWORD>(20, 77));
  EXPECT_EQ(CPUSPEED, INT32_MAX);
  EXPECT_EQ(LogLines()[10], "                   ->avgtime=0");
}

}  // namespace
}  // namespace tarvex
