// What the frame benchmarks share: the calling thread's CPU time, the least
// of repeated runs, the memcpy of one 640 x 480 x 16 frame (the
// memory-bandwidth floor the frames are compared with), and the sample tree
// that mkdata writes into a temporary folder for a benchmark's game.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/types.h"
#include "sample_tree.h"

namespace tarvex::bench {

inline constexpr std::size_t FrameBytes = std::size_t{640} * 480 * sizeof(u16);

inline double Least(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// What the frame costs the game's thread, whatever else the machine runs.
inline double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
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

// The CPU time of a memcpy of one frame, in seconds: the least, over 20
// runs, of a run of 100 copies' time over 100.
inline double MemcpySeconds() {
  static const double seconds = [] {
    std::vector<u8> from(FrameBytes, 0x5A), to(FrameBytes, 0);
    std::vector<double> times;
    for (int run = 0; run < 20; ++run) {
      const double start = ThreadSeconds();
      for (int i = 0; i < 100; ++i) {
        std::memcpy(to.data(), from.data(), FrameBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
      }
      times.push_back((ThreadSeconds() - start) / 100);
    }
    return Least(times);
  }();
  return seconds;
}

// The courses, characters, general pictures and sounds of the sample tree in
// a temporary folder named after `tag`, made the working folder, with no
// window and no sound device as the runner runs; gone with the object.
class SampleTreeFolder {
 public:
  explicit SampleTreeFolder(const char* tag) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / (std::string("tarvex-bench-") + tag + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    folder_ = pattern;
    using namespace mkdata;
    if (!WriteCourses(folder_) || !WriteCharacters(folder_) || !WriteGeneral(folder_) ||
        !WriteSounds(folder_)) {
      std::abort();
    }
    fs::current_path(folder_);
  }
  ~SampleTreeFolder() {
    std::error_code ignored;
    std::filesystem::current_path("/", ignored);
    std::filesystem::remove_all(folder_, ignored);
  }
  SampleTreeFolder(const SampleTreeFolder&) = delete;
  SampleTreeFolder& operator=(const SampleTreeFolder&) = delete;

 private:
  std::string folder_;
};

}  // namespace tarvex::bench
