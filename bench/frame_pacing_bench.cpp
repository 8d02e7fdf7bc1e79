// What the frame pacing costs the machine: ten seconds of paced frames with
// nothing else in them, drawn frames (30 a second) and frame skip (every
// second frame waits to 15 a second). Besides the wall time it reports the
// process's CPU time over the run (user + system, from getrusage) and that
// time as a share of one core.
#include <sys/resource.h>

#include <benchmark/benchmark.h>

#include "platform/timer.h"
#include "race/race_state.h"
#include "shell/loops.h"

namespace tarvex {
namespace {

constexpr DWORD RunMilliseconds = 10000;

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Arg 0: every frame drawn. Arg 1: frame skip, every second frame skipped.
void BM_TenSecondsOfPacedFrames(benchmark::State& state) {
  const bool frameSkip = state.range(0) != 0;
  for (auto _ : state) {
    const double cpuBefore = ProcessCpuSeconds();
    const DWORD start = timeGetTime();
    s64 frames = 0;
    AnimFrame = 0;
    while (timeGetTime() - start < RunMilliseconds) {
      const bool skipped = frameSkip && AnimFrame % 2 == 1;
      // The skipped frame is paced from the start of the drawn one before it.
      if (!skipped) FrameStartTime = timeGetTime();
      ++AnimFrame;
      PaceFrame(skipped);
      ++frames;
    }
    const double wall = (timeGetTime() - start) / 1000.0;
    const double cpu = ProcessCpuSeconds() - cpuBefore;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["fps"] = frames / wall;
    state.counters["cpu_s"] = cpu;
    state.counters["cpu_pct_of_core"] = 100.0 * cpu / wall;
  }
}
BENCHMARK(BM_TenSecondsOfPacedFrames)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace tarvex
