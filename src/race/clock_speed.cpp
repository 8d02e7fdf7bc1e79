/*
 * Times ten runs of a million rand() calls and turns the average into a clock rate by proportion
 * to a reference machine. CalculateClockSpeed measures and stores CPUSPEED, which is 0 until then;
 * ClockSpeedFromAverage does the arithmetic.
 */
#include "race/clock_speed.h"

#include <algorithm>
#include <cstdint>

#include "platform/timer.h"
#include "base/debug_log.h"
#include "base/tables.h"

namespace tarvex {

s32 CPUSPEED = 0;

namespace {
constexpr int Timings = 10;
constexpr int CallsPerTiming = 1000000;
// 166,000,000 x 170: a machine needing 170 ms for a million calls is 166 MHz.
constexpr s64 ReferenceProduct = s64{166000000} * 170;
}  // namespace

s32 ClockSpeedFromAverage(s32 avgMilliseconds) {
  if (avgMilliseconds <= 0) return INT32_MAX;
  const s64 quotient = ReferenceProduct / avgMilliseconds;
  // An average of 14 ms gives 2,015,714,285, but 13 ms would give 2,170,769,230 and is capped.
  return quotient > INT32_MAX ? INT32_MAX : static_cast<s32>(quotient);
}

void CalculateClockSpeed() {
  s32 time[Timings];
  s64 sum = 0;
  for (int i = 0; i < Timings; ++i) {
    const DWORD t0 = timeGetTime();
    for (int n = 0; n < CallsPerTiming; ++n) rand();
    const DWORD t1 = timeGetTime();
    // |t1 - t0| of the wrapping millisecond clock.
    s64 elapsed = static_cast<s32>(t1 - t0);
    if (elapsed < 0) elapsed = -elapsed;
    time[i] = static_cast<s32>(std::min<s64>(elapsed, INT32_MAX));
    sum += time[i];
  }
  // Whole division: a total under 10 ms averages 0 and yields the highest rate.
  const s32 avg = static_cast<s32>(sum / Timings);
  CPUSPEED = ClockSpeedFromAverage(avg);

  DebugLog("CalculateClockSpeed->time[0]=%i\n", time[0]);
  for (int i = 1; i < Timings; ++i) DebugLog("                   ->time[%i]=%i\n", i, time[i]);
  DebugLog("                   ->avgtime=%i\n", avg);
  DebugLog("                   ->CPUSPEED=%i\n", CPUSPEED);
}

}  // namespace tarvex
