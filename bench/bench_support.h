// What the frame benchmarks share: the memory-bandwidth floor they print
// their frames beside (the CPU time of a memcpy of one 640 x 480 x 16
// frame, source and destination in the cache), their timing helpers, and
// the headless game's scratch folder.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ddraw.h"
#include "platform/types.h"
#include "softrender/draw_list.h"

namespace tarvex::bench {

inline constexpr std::size_t kFrameBytes = std::size_t{640} * 480 * sizeof(u16);

inline double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// The calling thread's CPU time in seconds: what the frame costs the game's
// thread, whatever else the machine runs.
inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The CPU time of a memcpy of `bytes` (one 16-bit frame unless given), in
// seconds: the least, over 20 runs, of a run of 100 copies' time over 100.
inline double MeasureMemcpySeconds(std::size_t bytes) {
  std::vector<u8> from(bytes, 0x5A), to(bytes, 0);
  std::vector<double> times;
  for (int run = 0; run < 20; ++run) {
    const double start = ThreadSeconds();
    for (int i = 0; i < 100; ++i) {
      std::memcpy(to.data(), from.data(), bytes);
      benchmark::DoNotOptimize(to.data());
      benchmark::ClobberMemory();
    }
    times.push_back((ThreadSeconds() - start) / 100);
  }
  return Least(times);
}
inline double MemcpySeconds(std::size_t bytes = kFrameBytes) {
  static const double frame = MeasureMemcpySeconds(kFrameBytes);
  static const double half = MeasureMemcpySeconds(kFrameBytes / 2);
  return bytes == kFrameBytes ? frame : bytes == kFrameBytes / 2 ? half : MeasureMemcpySeconds(bytes);
}

// The least, over 20 runs, of 20 calls' CPU time over 20.
inline double LeastSeconds(void (*run)()) {
  std::vector<double> times;
  for (int r = 0; r < 20; ++r) {
    const double start = ThreadSeconds();
    for (int i = 0; i < 20; ++i) run();
    times.push_back((ThreadSeconds() - start) / 20);
  }
  return Least(times);
}

// The body of a BM_MemcpyFrame: one frame (of `bytes`) copied per
// iteration.
inline void CopyFrames(benchmark::State& state, std::size_t bytes = kFrameBytes) {
  std::vector<u8> from(bytes, 0x5A), to(bytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<s64>(state.iterations()) * static_cast<s64>(bytes));
}

// Frames timed one an iteration: the scene built (`build`, which leaves its
// records in the draw list), then drawn (`draw`). Sets the counters
// "polygons" (the records of the last frame) and "x_memcpy" (a frame's CPU
// time over the memcpy's).
template <class Build, class Draw>
void TimeFrames(benchmark::State& state, Build build, Draw draw) {
  const double floor = MemcpySeconds();
  s32 polygons = 0;
  const double start = ThreadSeconds();
  for (auto _ : state) {
    build();
    polygons = DrawPolyCount;
    draw();
    benchmark::ClobberMemory();
  }
  const double perFrame = (ThreadSeconds() - start) / static_cast<double>(state.iterations());
  state.counters["polygons"] = polygons;
  state.counters["x_memcpy"] = perFrame / floor;
}

// A new temporary folder named after `tag` for a headless game (no display,
// no sound device); the program ends when it cannot be made.
inline std::string HeadlessGameFolder(const char* tag) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  // The frames are drawn into the unseen window as into a seen one.
  DDrawShowUnseenWindows(true);
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string("tarvex-bench-") + tag + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

// A benchmark program's main: the cases asked for, then `stop`, which ends
// what the cases left running while the program's statics still stand (a
// game stopped by a static's destructor meets statics already gone).
template <class Stop>
int RunBenchmarksThen(int argc, char** argv, Stop stop) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  stop();
  benchmark::Shutdown();
  return 0;
}

}  // namespace tarvex::bench
