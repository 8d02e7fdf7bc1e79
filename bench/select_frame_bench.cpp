// One frame of the character screen and one of the course screen at
// 640 x 480 x 16, beside a memcpy of one frame of pixels (the
// memory-bandwidth floor). The aim: a screen frame costs no more than a race
// frame (bench_soft_frame_bench's BM_SoftFrame).
//
// The game runs headless as the race runner starts it (tools/racerun: the
// game's start-up steps and the runner's clock) on a sample tree that
// mkdata writes into a temporary folder, with the menu scene loaded as the
// shell loads it before the menus. Each screen is first run for real until
// its fade-in is over and then left (B), so that its pages, words and
// display models are as its frames leave them; what is timed is then a
// frame of it as its loop draws one, at full brightness: the draw list
// emptied, the screen's rectangles and models queued, the rippling
// background, and the frame drawn into the back buffer (PXL_RenderMenuFrame:
// lock, buckets, unlock), without the flip (bench_present_bench times that).
//
//   BM_CharacterSelectFrame/<players>  1 to 4 players' display models
//   BM_CourseSelectFrame/<item>        the preview of course item 0 to 4
//   BM_MemcpyFrame                     memcpy of the 614,400 bytes of a frame
//
// "polygons" counts the frame's draw-list records; "x_memcpy" is the frame's
// CPU time over the memcpy's (measured once, the least of 20 runs of 100
// copies). On a shared machine, run with repetitions and read the "_min"
// rows: --benchmark_repetitions=5 --benchmark_report_aggregates_only.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "assets/level_state.h"
#include "bench_support.h"
#include "devices/input.h"
#include "display/framework.h"
#include "display/screen_fade.h"
#include "frontend/menu_vars.h"
#include "base/save_block.h"
#include "frontend/screen_loop.h"
#include "frontend/screens.h"
#include "frontend/select_frames.h"
#include "frontend/view_reset.h"
#include "headless_race.h"
#include "race/race_state.h"
#include "softrender/draw_list.h"
#include "softrender/frame.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;

using bench::Least;

// The screens' pads: nothing until the fade-in is over, then B.
s32 PadReads = 0;
void LeaveAfterFadeIn(PadWord (&pads)[PadCount]) {
  ++PadReads;
  if (FadeState == 0 && PadReads > 30) pads[0] = PAD_B;
}

// The game started at 16 bits in a sample tree of its own, with the menu
// scene loaded, for the life of the program.
class BenchMenus {
 public:
  BenchMenus() {
    folder_ = bench::HeadlessGameFolder("select");
    const std::string command = std::string("'") + TARVEX_MKDATA_PATH + "' '" + folder_ + "' > /dev/null";
    if (std::system(command.c_str()) != 0) std::abort();
    fs::current_path(folder_);
    started_ = racerun::StartGame(16);
    if (started_) {
      // As the shell enters the menus.
      ResetView();
      InitOptionStuff();
      SetPadSource(LeaveAfterFadeIn);
    }
  }
  ~BenchMenus() {
    racerun::StopGame();
    std::error_code ignored;
    fs::current_path("/", ignored);
    fs::remove_all(folder_, ignored);
  }

  // Runs a screen until it is left after its fade-in; false when the game
  // did not start at 640 x 480 x 16.
  bool Enter(s32 (*screen)()) {
    if (!started_ || SWIDTH != 640 || SHEIGHT != 480 || SBPP != 16) return false;
    PadReads = 0;
    screen();
    return true;
  }

 private:
  std::string folder_;
  bool started_ = false;
};

BenchMenus& Menus() {
  static BenchMenus menus;
  return menus;
}

// Frames of a screen as its loop draws them, at full brightness.
void DrawFrames(benchmark::State& state, void (*draw)()) {
  FadeLevel = 0;
  FadeState = 0;
  bench::TimeFrames(
      state,
      [draw] {
        ClearScreenBuckets();
        draw();
        PXL_DrawMenuBackground();
      },
      [] { PXL_RenderMenuFrame(); });
}

void BM_CharacterSelectFrame(benchmark::State& state) {
  const s32 players = static_cast<s32>(state.range(0));
  GameMode = players > 1 ? 1 : 0;
  PlayerCount = players;
  RacerCount = players > 1 ? players : 5;
  if (!Menus().Enter(CharacterSelectScreen)) {
    state.SkipWithError("the game did not start at 640 x 480 x 16");
    return;
  }
  DrawFrames(state, DrawCharacterSelectFrame);
}
BENCHMARK(BM_CharacterSelectFrame)
    ->DenseRange(1, 4)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Least);

void BM_CourseSelectFrame(benchmark::State& state) {
  SaveBlock.courseState[4] = 1;
  MenuVars[20] = static_cast<s32>(state.range(0));
  if (!Menus().Enter(CourseSelectScreen)) {
    state.SkipWithError("the game did not start at 640 x 480 x 16");
    return;
  }
  DrawFrames(state, DrawCourseSelectFrame);
}
BENCHMARK(BM_CourseSelectFrame)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Least);

void BM_MemcpyFrame(benchmark::State& state) { bench::CopyFrames(state); }
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);

}  // namespace
}  // namespace tarvex
