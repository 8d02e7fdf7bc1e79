// One race frame of the same race drawn and shown by each renderer: the
// software renderer at 640 x 480 x 16, and the Direct3D renderer (OpenGL;
// Mesa's llvmpipe on a machine without a GPU) at 640 x 480 and at
// 1920 x 1080, beside a memcpy of a 16-bit frame of each size.
//
// The game runs headless as the race runner runs it (tools/racerun: the
// game's start-up steps, race set-up and race frame, the runner's clock) on
// the sample tree that mkdata writes into a temporary folder. The race, a
// single race of five on the course given, clear weather, is run undrawn to
// race frame 64 (the countdown over, the chase camera behind racer 0); what
// is timed is that frame drawn and shown as the race loop does: the views'
// scenes built (RenderRace, which in Direct3D issues the draws) and the
// frame presented (software: PXL_RenderRaceFrame and the flip; Direct3D:
// D3DAppShowBackBuffer), then OpenGL waited for, so that the drawing done in
// OpenGL's own threads is inside the frame.
//
//   BM_RaceFrame/renderer:0/w:640/h:480    software, 16 bits
//   BM_RaceFrame/renderer:1/w:640/h:480    Direct3D
//   BM_RaceFrame/renderer:1/w:1920/h:1080  Direct3D
//     time            wall time of a frame (to OpenGL's finish)
//     cpu time        the whole process's CPU time (llvmpipe's threads
//                     included)
//     "thread_cpu"    the game's thread alone, CPU seconds per frame
//     "x_memcpy"      that over the memcpy of a 16-bit frame of the size
//     "draws"         draw calls per frame (the device trace of one frame;
//                     0 for software)
//   BM_MemcpyFrame    memcpy of a 16-bit frame of each size
//
// While the Direct3D race passes are placeholders, the Direct3D frame is
// the clear, the HUD and the overlays only; "draws" says how much it draws.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_profile.h"
#include "bench_support.h"
#include "display/framework.h"
#include "headless_race.h"
#include "pad_script.h"
#include "platform/d3d_internal.h"
#include "platform/d3d_trace.h"
#include "platform/machine_profile.h"
#include "race/race_state.h"
#include "sample_tree_folder.h"
#include "shell/loop_steps.h"
#include "shell/loops.h"
#include "shell/race_drawing.h"

namespace tarvex {
namespace {

constexpr s64 kRaceFrame = 64;

// The game started in one renderer and screen size in a sample tree of its
// own, with the race at the timed frame; one at a time.
class RaceBenchGame {
 public:
  RaceBenchGame(bool direct3d, s32 width, s32 height, int course)
      : direct3d_(direct3d), width_(width), height_(height), course_(course) {
    bench::InstallLargeScreenProfile();
    DDrawShowUnseenWindows(true);  // each frame is shown as in a seen window
    started_ = racerun::StartGame(16, direct3d, width << 16 | height);
    if (!started_ || SWIDTH != width || SHEIGHT != height || (RenderMode == RENDER_D3D) != direct3d) {
      started_ = false;
      return;
    }
    racerun::Options o;
    o.course = course;
    o.racers = 5;
    o.players = 1;
    o.views = 1;
    for (int i = 0; i < 5; ++i) o.chars[i] = i;
    o.weather = 0;
    o.timeOfDay = 1;
    options_ = o;
    race_ = std::make_unique<racerun::HeadlessRace>(options_, script_);
    SkipFrames = 0x3FFFFFFF;
    while (race_->Running() && race_->RaceFrames() < kRaceFrame) race_->Advance();
    SkipFrames = 0;
    if (race_->Running()) race_->Advance();
    started_ = race_->Running();
  }
  ~RaceBenchGame() {
    race_.reset();
    SkipFrames = 0;
    racerun::StopGame();
    InstallDefaultMachineProfile();
  }
  bool Same(bool direct3d, s32 width, s32 height, int course) const {
    return direct3d == direct3d_ && width == width_ && height == height_ && course == course_;
  }
  bool Ready() const { return started_; }

 private:
  bench::SampleTreeFolder tree_{"d3drace"};
  bool direct3d_;
  s32 width_, height_;
  int course_;
  bool started_ = false;
  racerun::Options options_;
  racerun::PadScript script_;
  std::unique_ptr<racerun::HeadlessRace> race_;
};

// The game of the last case; stopped before the program's end (main), while
// the stand-ins' own tables still stand.
std::unique_ptr<RaceBenchGame>& TheGame() {
  static std::unique_ptr<RaceBenchGame> game;
  return game;
}

RaceBenchGame* Game(bool direct3d, s32 width, s32 height, int course) {
  std::unique_ptr<RaceBenchGame>& game = TheGame();
  if (game == nullptr || !game->Same(direct3d, width, height, course)) {
    game.reset();
    game = std::make_unique<RaceBenchGame>(direct3d, width, height, course);
  }
  return game->Ready() ? game.get() : nullptr;
}

// The frame as the race loop draws and shows it, then OpenGL's finish.
void DrawAndShow() {
  DrawPolyCount = 0;
  RaceSteps.RenderRace();
  if (RenderMode == RENDER_SOFT) {
    RaceSteps.PXL_RenderRaceFrame();
    RaceSteps.FlipFrontBuffer();
  } else {
    RaceSteps.D3DAppShowBackBuffer();
  }
  if (dd::MakeGlCurrent()) glFinish();
  benchmark::ClobberMemory();
}

void BM_RaceFrame(benchmark::State& state) {
  const bool direct3d = state.range(0) != 0;
  const s32 w = static_cast<s32>(state.range(1));
  const s32 h = static_cast<s32>(state.range(2));
  const int course = 1;
  if (Game(direct3d, w, h, course) == nullptr) {
    state.SkipWithError("the game did not start at this size in this renderer, or the race ended");
    return;
  }
  // The first frames make the OpenGL objects and the driver's own memory.
  for (int i = 0; i < 10; ++i) DrawAndShow();
  D3DTraceStart();
  DrawAndShow();
  s64 draws = 0;
  for (const D3DTraceEvent& e : D3DTraceStop()) draws += e.kind == D3DTraceEvent::Kind::Draw ? 1 : 0;

  const double start = bench::ThreadSeconds();
  for (auto _ : state) DrawAndShow();
  const double perFrame = (bench::ThreadSeconds() - start) / static_cast<double>(state.iterations());
  const std::size_t frameBytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 2;
  state.counters["thread_cpu"] = perFrame;
  state.counters["x_memcpy"] = perFrame / bench::MemcpySeconds(frameBytes);
  state.counters["draws"] = static_cast<double>(draws);
  state.SetLabel(std::string(direct3d ? "Direct3D " : "software 16-bit ") + std::to_string(w) + "x" +
                 std::to_string(h) + ", course " + std::to_string(course));
}
BENCHMARK(BM_RaceFrame)
    ->Args({0, 640, 480})
    ->Args({1, 640, 480})
    ->Args({1, 1920, 1080})
    ->ArgNames({"renderer", "w", "h"})
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_MemcpyFrame(benchmark::State& state) {
  bench::CopyFrames(state, static_cast<std::size_t>(state.range(0) * state.range(1) * 2));
}
BENCHMARK(BM_MemcpyFrame)->Args({640, 480})->Args({1920, 1080})->ArgNames({"w", "h"})->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tarvex

int main(int argc, char** argv) {
  return tarvex::bench::RunBenchmarksThen(argc, argv, [] { tarvex::TheGame().reset(); });
}
