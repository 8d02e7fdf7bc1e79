// One software frame of the title screen at 640 x 480 x 16 beside a memcpy
// of one frame of pixels (the memory-bandwidth floor) and beside a software
// race frame (one view of a race of five on the island at race frame 64):
// every screen frame should cost at most a race frame.
//
// The game runs headless as the race runner starts it, on the sample tree
// that mkdata writes into a temporary folder. The race frame is measured
// first (the title's scene replaces the course); then the title's scene is
// loaded as the shell loads it (InitTitleStuff) and what is timed is the
// drawing of one title frame as the title draws it: its scene queued into
// the emptied buckets (wallpaper, emblem, the five models, the card, the
// particles) and the frame drawn into the back buffer by the menu presenter,
// without the flip (the present benchmark times that).
//
//   BM_TitleFrame    the title frame
//   BM_MenuFrame     a menu frame of the shared screen steps: the rippling
//                    background alone, drawn the same way
//   BM_MemcpyFrame   memcpy of the 614,400 bytes of a frame
//
// "polygons" counts the frame's draw-list records; "x_memcpy" is the frame's
// CPU time over the memcpy's and "x_race" over the race frame's (each
// measured once, the least of 20 runs of 20 frames or 100 copies). On a
// shared machine, run with repetitions and read the "_min" rows:
// --benchmark_repetitions=5 --benchmark_report_aggregates_only.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "display/framework.h"
#include "frontend/screen_loop.h"
#include "frontend/screens.h"
#include "frontend/title_screens.h"
#include "headless_race.h"
#include "pad_script.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "sample_tree_folder.h"
#include "shell/loops.h"
#include "softrender/draw_list.h"
#include "shell/race_drawing.h"

namespace tarvex {
namespace {

using bench::LeastSeconds;
using bench::MemcpySeconds;

void RaceFrame() {
  DrawPolyCount = 0;
  RenderRace();
  PXL_RenderRaceFrame();
  benchmark::ClobberMemory();
}

// The game started at 16 bits in a sample tree of its own, for the life of
// the program: the race frame measured, then the title's scene loaded.
class BenchTitle {
 public:
  BenchTitle() {
    started_ = racerun::StartGame(16);
    if (!started_) return;

    racerun::Options options;
    options.course = 1;
    options.racers = 5;
    options.players = 1;
    options.views = 1;
    for (int i = 0; i < 5; ++i) options.chars[i] = i;
    options.timeOfDay = 1;
    racerun::PadScript script;
    {
      racerun::HeadlessRace race(options, script);
      SkipFrames = 0x3FFFFFFF;
      while (race.Running() && race.RaceFrames() < 64) race.Advance();
      SkipFrames = 0;
      if (race.Running()) race.Advance();
      if (race.Running()) raceSeconds_ = LeastSeconds(RaceFrame);
    }

    InitTitleStuff();
    FadeLevel = 0;
    FadeState = 0;
    SetViewport(&GameViewRecord);
    ready_ = SWIDTH == 640 && SHEIGHT == 480 && SBPP == 16;
  }
  ~BenchTitle() { racerun::StopGame(); }
  bool Ready() const { return ready_; }
  double RaceSeconds() const { return raceSeconds_; }

 private:
  bench::SampleTreeFolder tree_{"title"};
  bool started_ = false;
  bool ready_ = false;
  double raceSeconds_ = 0;
};

BenchTitle& Title() {
  static BenchTitle title;
  return title;
}

void TitleFrame() {
  ClearScreenBuckets();
  PXL_DrawTitleScene();
  PXL_RenderMenuFrame();
  benchmark::ClobberMemory();
}

void MenuFrame() {
  ClearScreenBuckets();
  PXL_DrawMenuBackground();
  PXL_RenderMenuFrame();
  benchmark::ClobberMemory();
}

void RunFrame(benchmark::State& state, void (*frame)()) {
  if (!Title().Ready()) {
    state.SkipWithError("the game did not start at 640 x 480 x 16");
    return;
  }
  for (auto _ : state) frame();
  state.counters["polygons"] = DrawPolyCount;
  const double least = LeastSeconds(frame);
  state.counters["x_memcpy"] = least / MemcpySeconds();
  if (Title().RaceSeconds() > 0) state.counters["x_race"] = least / Title().RaceSeconds();
}

void BM_TitleFrame(benchmark::State& state) { RunFrame(state, TitleFrame); }
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", bench::Least);

void BM_MenuFrame(benchmark::State& state) { RunFrame(state, MenuFrame); }
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", bench::Least);

void BM_MemcpyFrame(benchmark::State& state) { bench::CopyFrames(state); }
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", bench::Least);

}  // namespace
}  // namespace tarvex
