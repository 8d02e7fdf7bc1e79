// One software race frame at 640 x 480 x 16 on each course of the sample
// tree, with one view and with four, in clear weather, rain and snow,
// beside a memcpy of one frame of pixels (the memory-bandwidth floor), and
// the simulated frame of the same race, for the simulation's share of the
// whole frame.
//
// The game runs headless as the race runner runs it (tools/racerun: the
// game's start-up steps, race set-up and race frame, the runner's clock) on
// the sample tree that mkdata writes into a temporary folder. Each case's
// race is run, undrawn, to race frame 64 (the countdown over, the chase
// cameras behind their racers); then what is timed is the drawing of that
// frame as the race loop draws it: the scene of every view built
// (RenderRace) and the frame drawn into the back buffer by the software
// presenter (PXL_RenderRaceFrame: sky, sea, playfield, draw list, dividers),
// without the flip (the present benchmark times that).
//
//   BM_SoftFrame/<course>           one view (a single race of five)
//   BM_SoftFrame8/<course>          the same frame at 640 x 480 x 8 (the
//                                   game started again at 8 bits); its
//                                   "x_memcpy8" is over the memcpy of an
//                                   8-bit frame
//   BM_SoftFrame8Plain/<course>     the same with the plain span loops of
//                                   the lit members
//   BM_SoftFrameUnculled/<course>, BM_SoftFrameAlwaysCulled/<course>
//                                   the one-view frame with the overdraw
//                                   culling (of the draw list and of the
//                                   ground under it) off, and on for every
//                                   walk (the game culls only where it
//                                   pays); "culled_per_frame", the pixels
//                                   it left out
//   BM_WeatherFrameUnculled/<course>/<w>
//                                   the five-racer frame (w 0) and the
//                                   weather frames without the culling
//   BM_SoftFrameFourViews/<course>  four views (a race of four players)
//   BM_SoftFramePlain/<course>, BM_SoftFrameFourViewsPlain/<course>
//                                   the same with the plain span loops in
//                                   place of the AVX2 ones
//   BM_SoftFrameFiveRacers/<course> one view at race frame 95, when the four
//                                   computer drivers have run past racer 0,
//                                   which stands on the grid: all five
//                                   racers in view
//   BM_RacerPass/<course>           of that frame, the racer pass alone: its
//                                   records made (PXL_DrawRacers) and drawn
//                                   into the back buffer
//   BM_WeatherFrame/<course>/<w>    the five-racer frame in rain (w 1) or
//                                   snow (w 2), the falling particles where
//                                   the frames before it left them
//   BM_WeatherSimFrame/<course>/<w> the same race simulated on from that frame
//                                   a frame at a time, undrawn and without
//                                   the pacing wait (2000 frames a run, each
//                                   run from the same frame)
//   BM_MemcpyFrame                  memcpy of the 614,400 bytes of a frame,
//                                   source and destination in the cache
//   BM_MemcpyFrame8                 memcpy of the 307,200 bytes of an 8-bit
//                                   frame
//
// "polygons" counts the frame's draw-list records (the racer pass's records
// for BM_RacerPass); "x_memcpy" is the frame's CPU time over the memcpy's
// (measured once, the least of 20 runs of copies); "share" is the racer
// pass's CPU time over its whole frame's (measured once, the least of 20
// runs of 20 frames). For BM_WeatherSimFrame, "x_memcpy" is the simulated
// frame's CPU time over the memcpy's and "share" the simulation's share of
// a whole race frame: the simulated frame's CPU time over itself plus the
// drawing of the five-racer frame in that weather (the drawing measured
// once, the least of 20 runs of 20 frames). On a shared machine, run with
// repetitions and read the "_min" rows: --benchmark_repetitions=5
// --benchmark_report_aggregates_only.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "assets/level_state.h"
#include "display/framework.h"
#include "bench_support.h"
#include "headless_race.h"
#include "race/cameras/cameras.h"
#include "raster/draw_list_walk.h"
#include "raster/lit_spans.h"
#include "raster/overdraw.h"
#include "raster/playfield_spans.h"
#include "pad_script.h"
#include "race/race_state.h"
#include "sample_tree_folder.h"
#include "shell/loop_steps.h"
#include "shell/loops.h"
#include "softrender/draw_list.h"
#include "shell/race_drawing.h"
#include "scene/racer_model_pose.h"
#include "softrender/racer_pass.h"

namespace tarvex {
namespace {

constexpr s64 kDrawnFrame = 64;
constexpr s64 kFiveRacersFrame = 95;

using bench::Least;
using bench::LeastSeconds;
using bench::MemcpySeconds;
using bench::ThreadSeconds;

// The game started at 16 bits (or 8) in a sample tree of its own, until a
// case asks for the other depth; one race at a time.
class BenchGame {
 public:
  explicit BenchGame(int depth) : depth_(depth) { started_ = racerun::StartGame(depth); }
  int Depth() const { return depth_; }
  ~BenchGame() {
    race_.reset();
    SkipFrames = 0;
    racerun::StopGame();
  }

  // The race of `course` with `views` views in `weather` at the frame that
  // is drawn; false when the game did not start or the race ended before it.
  bool RaceAt(int course, int views, s64 frame = kDrawnFrame, int weather = 0) {
    if (!started_) return false;
    if (race_ != nullptr && course_ == course && views_ == views && frame_ == frame && weather_ == weather) {
      return race_->Running();
    }
    race_.reset();
    options_ = racerun::Options{};
    options_.course = course;
    options_.mode = views > 1 ? 1 : 0;
    options_.racers = views > 1 ? views : 5;
    options_.players = views;
    options_.views = views;
    for (int i = 0; i < 5; ++i) options_.chars[i] = i;
    options_.weather = weather;
    options_.timeOfDay = 1;
    race_ = std::make_unique<racerun::HeadlessRace>(options_, script_);
    course_ = course;
    views_ = views;
    frame_ = frame;
    weather_ = weather;
    SkipFrames = 0x3FFFFFFF;
    while (race_->Running() && race_->RaceFrames() < frame) race_->Advance();
    SkipFrames = 0;
    // The frame itself, drawn and presented as the race loop does.
    if (race_->Running()) race_->Advance();
    return race_->Running() && SWIDTH == 640 && SHEIGHT == 480 && SBPP == depth_;
  }

  // The race, for running it on; RaceAt then sets it up afresh.
  racerun::HeadlessRace& RunOn() {
    frame_ = -1;
    return *race_;
  }

 private:
  bench::SampleTreeFolder tree_{"frame"};
  int depth_ = 16;
  bool started_ = false;
  racerun::Options options_;
  racerun::PadScript script_;
  std::unique_ptr<racerun::HeadlessRace> race_;
  int course_ = 0, views_ = 0, weather_ = 0;
  s64 frame_ = 0;
};

// The game of the cases; main stops it once they have run, before the
// program's statics go (some of them made by a race, after this one).
std::unique_ptr<BenchGame>& TheGame() {
  static std::unique_ptr<BenchGame> game;
  return game;
}

BenchGame& Game(int depth = 16) {
  std::unique_ptr<BenchGame>& game = TheGame();
  if (game == nullptr || game->Depth() != depth) {
    game.reset();
    game = std::make_unique<BenchGame>(depth);
  }
  return *game;
}

// One whole frame as the race loop draws it: the scene of every view, then
// the frame drawn into the back buffer.
void WholeFrame() {
  DrawPolyCount = 0;
  RenderRace();
  PXL_RenderRaceFrame();
  benchmark::ClobberMemory();
}

// The racer pass of the frame's one view alone: its records made, then
// drawn into the locked back buffer as the presenter draws the buckets.
// The number of records.
s32 RacerPassAlone() {
  SetViewport(&ViewRecords[0]);
  SetCamera(&CameraRecords[0], 0);
  std::fill_n(DrawBuckets, DrawBucketsPerView, nullptr);
  DrawPolyCount = 0;
  ClearRacerMatrixCache();
  PXL_DrawRacers(RacerCount);
  const s32 records = DrawPolyCount;
  DDSURFACEDESC desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  if (d3dappi.lpBackBuffer->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) == DD_OK) {
    SurfacePtr = desc.lpSurface;
    PXL_RenderDrawList(DrawDistance, 0);
    SurfacePtr = nullptr;
    d3dappi.lpBackBuffer->Unlock(nullptr);
  }
  SetViewport(&GameViewRecord);
  benchmark::ClobberMemory();
  return records;
}

void DrawFrame(benchmark::State& state, int views, s64 frame = kDrawnFrame, int weather = 0, int depth = 16) {
  const int course = static_cast<int>(state.range(0));
  if (!Game(depth).RaceAt(course, views, frame, weather)) {
    state.SkipWithError("the race did not reach its drawn frame at 640 x 480 at its depth");
    return;
  }
  bench::TimeFrames(
      state,
      [] {
        DrawPolyCount = 0;
        RenderRace();
      },
      [] { PXL_RenderRaceFrame(); });
}

void BM_SoftFrame(benchmark::State& state) { DrawFrame(state, 1); }
BENCHMARK(BM_SoftFrame)
    ->DenseRange(1, 5)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Least);

// The same frame with the overdraw culling off (every record and the ground
// draw all their pixels) and always on (never rested where it does not
// pay); "culled_per_frame" is the pixels left out a frame.
void CullCase(benchmark::State& state, raster::CullMode mode, s64 frame = kDrawnFrame, int weather = 0) {
  const raster::CullMode was = raster::UseOverdrawCull(mode);
  raster::TakeCulledPixels();
  DrawFrame(state, 1, frame, weather);
  state.counters["culled_per_frame"] =
      static_cast<double>(raster::TakeCulledPixels()) / static_cast<double>(std::max<s64>(state.iterations(), 1));
  raster::UseOverdrawCull(was);
}
void BM_SoftFrameUnculled(benchmark::State& state) { CullCase(state, raster::CullMode::Off); }
BENCHMARK(BM_SoftFrameUnculled)
    ->DenseRange(1, 5)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Least);
void BM_SoftFrameAlwaysCulled(benchmark::State& state) { CullCase(state, raster::CullMode::Always); }
BENCHMARK(BM_SoftFrameAlwaysCulled)
    ->DenseRange(1, 5)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Least);
void BM_WeatherFrameUnculled(benchmark::State& state) {
  CullCase(state, raster::CullMode::Off, kFiveRacersFrame, static_cast<int>(state.range(1)));
}
BENCHMARK(BM_WeatherFrameUnculled)
    ->ArgsProduct({{1, 2, 3, 4, 5}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Least);

void BM_SoftFrame8(benchmark::State& state) {
  DrawFrame(state, 1, kDrawnFrame, 0, 8);
  state.counters["x_memcpy8"] = state.counters["x_memcpy"] * MemcpySeconds() / MemcpySeconds(bench::kFrameBytes / 2);
}
BENCHMARK(BM_SoftFrame8)
    ->DenseRange(1, 5)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Least);

// The 8-bit frame with the plain span loops of the lit members.
void BM_SoftFrame8Plain(benchmark::State& state) {
  raster::UseLitSpansAVX2(false);
  BM_SoftFrame8(state);
  raster::UseLitSpansAVX2(raster::HaveLitSpansAVX2());
}
BENCHMARK(BM_SoftFrame8Plain)
    ->DenseRange(1, 5)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Least);

void BM_SoftFrameFourViews(benchmark::State& state) { DrawFrame(state, 4); }
BENCHMARK(BM_SoftFrameFourViews)
    ->DenseRange(1, 5)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Least);

// The one-view and four-view frames with the plain span loops in place of
// the AVX2 ones (lit members, unlit copy and blends, sprites, playfield):
// what the AVX2 loops save.
void PlainLoops(benchmark::State& state, int views) {
  raster::UseLitSpansAVX2(false);
  raster::UsePlayfieldSpansAVX2(false);
  DrawFrame(state, views);
  raster::UseLitSpansAVX2(raster::HaveLitSpansAVX2());
  raster::UsePlayfieldSpansAVX2(raster::HavePlayfieldSpansAVX2());
}
void BM_SoftFramePlain(benchmark::State& state) { PlainLoops(state, 1); }
BENCHMARK(BM_SoftFramePlain)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);
void BM_SoftFrameFourViewsPlain(benchmark::State& state) { PlainLoops(state, 4); }
BENCHMARK(BM_SoftFrameFourViewsPlain)
    ->DenseRange(1, 5)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Least);

void BM_SoftFrameFiveRacers(benchmark::State& state) { DrawFrame(state, 1, kFiveRacersFrame); }
BENCHMARK(BM_SoftFrameFiveRacers)
    ->DenseRange(1, 5)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Least);

void BM_RacerPass(benchmark::State& state) {
  const int course = static_cast<int>(state.range(0));
  if (!Game().RaceAt(course, 1, kFiveRacersFrame)) {
    state.SkipWithError("the race did not reach its drawn frame at 640 x 480 x 16");
    return;
  }
  const double floor = MemcpySeconds();
  const double share =
      LeastSeconds([] { RacerPassAlone(); }) / LeastSeconds(WholeFrame);
  s32 records = 0;
  const double start = ThreadSeconds();
  for (auto _ : state) records = RacerPassAlone();
  const double perPass = (ThreadSeconds() - start) / static_cast<double>(state.iterations());
  state.counters["polygons"] = records;
  state.counters["x_memcpy"] = perPass / floor;
  state.counters["share"] = share;
}
BENCHMARK(BM_RacerPass)->DenseRange(1, 5)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);

// Courses 1 to 5 in rain and in snow.
void WeatherArgs(benchmark::internal::Benchmark* b) {
  for (int course = 1; course <= 5; ++course) {
    for (int weather = 1; weather <= 2; ++weather) b->Args({course, weather});
  }
}

void BM_WeatherFrame(benchmark::State& state) {
  DrawFrame(state, 1, kFiveRacersFrame, static_cast<int>(state.range(1)));
}
BENCHMARK(BM_WeatherFrame)->Apply(WeatherArgs)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);

void BM_WeatherSimFrame(benchmark::State& state) {
  const int course = static_cast<int>(state.range(0));
  const int weather = static_cast<int>(state.range(1));
  if (!Game().RaceAt(course, 1, kFiveRacersFrame, weather)) {
    state.SkipWithError("the race did not reach its drawn frame at 640 x 480 x 16");
    return;
  }
  const double floor = MemcpySeconds();
  const double drawn = LeastSeconds(WholeFrame);
  racerun::HeadlessRace& race = Game().RunOn();
  // No frame is drawn, and no frame waits.
  SkipFrames = 0x3FFFFFFF;
  RaceSteps.PaceFrame = [](bool) {};
  const s64 first = race.RaceFrames();
  const double start = ThreadSeconds();
  for (auto _ : state) race.Advance();
  const double perFrame = (ThreadSeconds() - start) / static_cast<double>(state.iterations());
  RaceSteps.PaceFrame = GameRaceFrameSteps.PaceFrame;
  SkipFrames = 0;
  if (!race.Running() || race.RaceFrames() - first != static_cast<s64>(state.iterations())) {
    state.SkipWithError("the race loop ended before the run did");
    return;
  }
  state.counters["x_memcpy"] = perFrame / floor;
  state.counters["share"] = perFrame / (perFrame + drawn);
}
BENCHMARK(BM_WeatherSimFrame)
    ->Apply(WeatherArgs)
    ->Iterations(2000)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", Least);

void BM_MemcpyFrame(benchmark::State& state) { bench::CopyFrames(state); }
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);
void BM_MemcpyFrame8(benchmark::State& state) { bench::CopyFrames(state, bench::kFrameBytes / 2); }
BENCHMARK(BM_MemcpyFrame8)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", Least);

}  // namespace
}  // namespace tarvex

int main(int argc, char** argv) {
  return tarvex::bench::RunBenchmarksThen(argc, argv, [] { tarvex::TheGame().reset(); });
}
