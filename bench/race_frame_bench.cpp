// One simulated race frame with five racers, as frames per second.
//
// The game runs headless as the race runner runs it (tools/racerun: the
// game's start-up steps, race set-up and race frame, the runner's clock) on
// the sample tree that mkdata writes into a temporary folder: a single race
// of five racers, one player holding up and steering through a pattern of
// turns, drifts and jumps, with racer 0 standing on the track. Every frame
// is a skipped one (the frame-skip count is set so high that no frame of
// the run is drawn) and the frame's pacing wait is left out, so what is
// timed is the simulation: the race frame's steps from the message peek to
// the end of the frame.
//
// BM_RaceFrame times one frame; BM_RaceFrameAndHash one frame and the
// race-state hash that the runner prints after it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "assets/track.h"
#include "headless_race.h"
#include "pad_script.h"
#include "race/race_hash.h"
#include "race/race_state.h"
#include "sample_tree_folder.h"
#include "shell/loop_steps.h"
#include "shell/loops.h"

namespace tarvex {
namespace {


// Up held throughout; every 90 frames a spell of left, right, a drift and
// a jump.
std::string PatternScript() {
  std::string text = "0 2000000000 0 0x1000\n";
  for (long at = 100; at < 200000; at += 90) {
    text += std::to_string(at) + " " + std::to_string(at + 14) + " 0 0x4000\n";
    text += std::to_string(at + 20) + " " + std::to_string(at + 34) + " 0 0x8000\n";
    text += std::to_string(at + 40) + " " + std::to_string(at + 55) + " 0 0x4008\n";
    text += std::to_string(at + 60) + " " + std::to_string(at + 61) + " 0 0x0400\n";
  }
  return text;
}

class BenchRace {
 public:
  BenchRace() {
    if (!racerun::StartGame(16)) std::abort();
    std::string error;
    if (!script_.Parse(PatternScript(), "bench", &error)) std::abort();
    options_.course = 2;
    options_.mode = 0;
    options_.racers = 5;
    options_.players = 1;
    options_.chars[0] = 0;
    options_.chars[1] = 1;
    options_.chars[2] = 2;
    options_.chars[3] = 3;
    options_.chars[4] = 4;
    options_.weather = 0;
    options_.timeOfDay = 0;
    Restart();
  }
  // A new race, through its pre-roll and countdown (a race runs to its end
  // in fewer frames than a long benchmark takes).
  void Restart() {
    race_.reset();
    race_ = std::make_unique<racerun::HeadlessRace>(options_, script_);
    // Racer 0 on the track at the first point of the racing line, facing
    // the second.
    const TrackPathPoint& a = PathList[3][0];
    const TrackPathPoint& b = PathList[3][1];
    Racer& r = Players[0];
    r.x = r.prevX = a.x * 4096;
    r.z = r.prevZ = a.z * 4096;
    r.y = r.prevY = r.floorY = -a.y * 4096;
    r.heading = r.headingSmooth = static_cast<s32>(
        std::lround(std::atan2(b.x - a.x, b.z - a.z) * 4096 / (2 * 3.14159265358979323846))) & 4095;
    // No frame is drawn, and no frame waits.
    SkipFrames = 0x3FFFFFFF;
    RaceSteps.PaceFrame = [](bool) {};
    // Through the pre-roll and the countdown.
    while (race_->RaceFrames() < 60) race_->Advance();
  }
  ~BenchRace() {
    race_.reset();
    RaceSteps.PaceFrame = GameRaceFrameSteps.PaceFrame;
    SkipFrames = 0;
    racerun::StopGame();
  }
  // The race, started again when it has ended (outside the timing).
  racerun::HeadlessRace& race(benchmark::State& state) {
    if (!race_->Running()) {
      state.PauseTiming();
      Restart();
      state.ResumeTiming();
    }
    return *race_;
  }

 private:
  bench::SampleTreeFolder tree_{"race"};
  racerun::Options options_;
  racerun::PadScript script_;
  std::unique_ptr<racerun::HeadlessRace> race_;
};

BenchRace& Race() {
  static BenchRace race;
  return race;
}

void BM_RaceFrame(benchmark::State& state) {
  s64 drawn = 0;
  for (auto _ : state) {
    Race().race(state).Advance();
    drawn += SkipRender == 0 ? 1 : 0;
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawn"] = static_cast<double>(drawn);
}
BENCHMARK(BM_RaceFrame)->MinTime(2.0);

void BM_RaceFrameAndHash(benchmark::State& state) {
  u64 sum = 0;
  for (auto _ : state) sum += Race().race(state).Step();
  benchmark::DoNotOptimize(sum);
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RaceFrameAndHash)->MinTime(2.0);

}  // namespace
}  // namespace tarvex
