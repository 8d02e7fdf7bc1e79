// Whole races of five racers, drawn by the software renderer in each
// weather, run to their end and then played back from the demo file they
// recorded: the playback must give the live race's state hash on every race
// frame it simulates and end on the same frame.
//
// The live race ends after the frame on which the fade-out that its end
// reason started is over. The playback's stream runs out on that same
// frame, and a demo played to its end is left as the attract mode leaves
// it, on that frame and before its simulation: the playback ends "left" on
// the live race's last frame, its race's end reason set as the live race's
// was, and every frame before it gives the live race's hash.
//
// Racer 0 drives the long drive script and then stands wherever it got to;
// the four computer racers drive the three laps, and the race ends when the
// fourth of them finishes (end reason 2). The weather is drawn from the
// game's own cosmetic random numbers and its drawing decides which falling
// particles are recycled, so neither the weather nor which frames are drawn
// may reach the race state: the live race is drawn on every LiveStride-th
// frame and its playback on every ReplayStride-th, the two strides sharing
// no factor, so nearly every frame drawn in one run is simulated undrawn in
// the other. (Every frame is simulated; the frame skip decides only which
// are drawn, which keeps whole races affordable under the sanitizers.)
//
// The table: every course runs in clear weather, rain and snow, and each
// course runs at both colour depths, the depth alternating over the three
// weathers (course 1 clear at 15 bits, rain at 16, snow at 15; course 2 the
// other way round, and so on), so all fifteen course-weather pairs and both
// depths of every course are covered without running every product. Course
// 5 has no falling weather of its own, but its races still choose one and
// record it. The time of day changes with the case, so the cases do not all
// share one course light, and course 4 runs in rain by day. Each case is a
// test of its own, so a whole-suite run spreads them over the cores.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "assets/sample_tree.h"
#include "display/framework.h"
#include "headless_race.h"
#include "pad_script.h"
#include "race/ghosts_demos.h"
#include "race/headless_race_fixture.h"
#include "race/race_state.h"
#include "support/saved_globals.h"
#include "shell/loops.h"
#include "base/settings.h"

namespace tarvex {
namespace {

// Race frames a race may take: the slowest of the sample races ends in
// about half of them.
constexpr s64 FullRaceWeatherFrameLimit = 20000;
// Every 48th frame of the live race is drawn, every 41st of the playback.
constexpr s32 LiveStride = 48;
constexpr s32 ReplayStride = 41;
// The demo file the live race is written to, in the sample tree.
constexpr const char* DemoFile = "fullrace.dem";

struct FullRaceCase {
  int course;
  int weather;  // 0 clear, 1 rain, 2 snow
  int depth;    // bits per pixel
  int timeOfDay;
};

const char* const WeatherNames[3] = {"Clear", "Rain", "Snow"};

std::vector<FullRaceCase> FullRaceWeatherCases() {
  std::vector<FullRaceCase> cases;
  for (int course = 1; course <= 5; ++course) {
    for (int weather = 0; weather < 3; ++weather) {
      const int depth = (course + weather) % 2 == 1 ? 15 : 16;
      cases.push_back({course, weather, depth, (course + weather) % 4});
    }
  }
  return cases;
}

// What a run to the end left: the race frames run, the hash of every race
// frame simulated to its end (not one that left the race loop), the frames
// drawn, and how it ended.
struct RaceToTheEnd {
  s64 frames = 0;
  std::vector<u64> hashes;
  s64 drawn = 0;
  std::string reason;
  s32 endReason = 0;
  s32 finished = 0;
  s32 racer0Laps = 0;
  s32 weather = -1, timeOfDay = -1;
};

RaceToTheEnd FullRaceWeatherRunToTheEnd(racerun::HeadlessRace& race, s32 stride) {
  RaceToTheEnd run;
  run.weather = Weather;
  run.timeOfDay = TimeOfDay;
  SkipFrames = stride - 1;
  while (race.Running()) {
    const bool isRace = race.AtRaceFrames();
    if (isRace && race.RaceFrames() >= FullRaceWeatherFrameLimit) break;
    const u64 hash = race.Step();
    if (!isRace || !race.Reason().empty()) continue;
    run.hashes.push_back(hash);
    run.drawn += SkipRender == 0 ? 1 : 0;
  }
  SkipFrames = 0;
  run.frames = race.RaceFrames();
  run.reason = race.Reason();
  run.endReason = RaceEndReason;
  run.finished = FinishedCount;
  run.racer0Laps = Players[0].lap;
  return run;
}

// The first race frame whose hash differs, or -1.
s64 FullRaceWeatherFirstDifference(const std::vector<u64>& a, const std::vector<u64>& b) {
  const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
  if (ia == a.end() && ib == b.end()) return -1;
  return ia - a.begin();
}

// The game started at the case's depth in the sample tree, for one case.
class FullRaceWeather : public ::testing::TestWithParam<FullRaceCase> {
 protected:
  void SetUp() override {
    const auto& root = testing::SampleTree::Root();
    ASSERT_FALSE(root.empty()) << "mkdata did not write the sample tree";
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    saved_cwd_ = cwd;
    ASSERT_EQ(chdir(root.c_str()), 0);
    saved_.KeepAll(SkipFrames, GameSettings.Difficulty);
    started_ = game_.Start(GetParam().depth);
    ASSERT_TRUE(started_) << "the game did not start";
  }
  void TearDown() override {
    if (started_) game_.Stop();
    saved_.Restore();
    std::error_code ignored;
    std::filesystem::remove(DemoFile, ignored);
    if (!saved_cwd_.empty() && chdir(saved_cwd_.c_str()) != 0) saved_cwd_.clear();
  }

  testing::StartedGame game_;
  testing::SavedGlobals saved_;
  bool started_ = false;
  std::string saved_cwd_;
};

TEST_P(FullRaceWeather, RaceRunsToItsEndAndItsDemoReplaysIt) {
  const FullRaceCase c = GetParam();
  ASSERT_EQ(SBPP, c.depth);
  ASSERT_EQ(SWIDTH << 16 | SHEIGHT, racerun::RunnerScreenMode);

  racerun::Options o = testing::RaceOptions(c.course, 0, 5, 1,
                                            {c.course % 10, (c.course + 2) % 10, (c.course + 4) % 10,
                                             (c.course + 6) % 10, (c.course + 8) % 10});
  o.weather = c.weather;
  o.timeOfDay = c.timeOfDay;
  const racerun::PadScript script = testing::LoadScript("drive.pads");
  RaceToTheEnd live;
  {
    racerun::HeadlessRace race(o, script);
    live = FullRaceWeatherRunToTheEnd(race, LiveStride);
  }
  const s64 frames = live.frames;
  RecordProperty("race_frames", std::to_string(frames));

  // The weather and time of day asked for stood; the four computer racers
  // finished the race in bounded time, ending it, and its frames were drawn
  // as the frame skip asked.
  EXPECT_EQ(live.weather, c.weather);
  EXPECT_EQ(live.timeOfDay, c.timeOfDay);
  ASSERT_LT(frames, FullRaceWeatherFrameLimit) << "the race did not end";
  EXPECT_EQ(live.hashes.size(), std::size_t(frames));
  EXPECT_EQ(live.reason, "2");
  EXPECT_EQ(live.endReason, 2);
  EXPECT_EQ(live.finished, 4);
  EXPECT_LT(live.racer0Laps, 3);
  EXPECT_GE(live.drawn, frames / LiveStride - 1);
  EXPECT_LE(live.drawn, frames / LiveStride + 1);

  // Every race frame's pads went into the demo.
  ASSERT_EQ(DemoFrameCount, frames);
  ASSERT_EQ(SaveDemoAs(DemoFile), 1);

  racerun::Options demo;
  demo.demoFile = DemoFile;
  const racerun::PadScript none;
  RaceToTheEnd replay;
  {
    racerun::HeadlessRace race(demo, none);
    ASSERT_EQ(race.DemoError(), "");
    EXPECT_EQ(PlayState, 1);
    replay = FullRaceWeatherRunToTheEnd(race, ReplayStride);
  }

  // The playback set itself up from the file with the same weather and time
  // of day, repeated the race hash for hash, its race ended as the live
  // one did, and it was left on the live race's last frame, which it does
  // not count among the frames it ran.
  EXPECT_EQ(replay.weather, c.weather);
  EXPECT_EQ(replay.timeOfDay, c.timeOfDay);
  EXPECT_EQ(replay.frames + 1, frames);
  EXPECT_EQ(replay.reason, "left");
  ASSERT_EQ(replay.hashes.size() + 1, live.hashes.size());
  live.hashes.pop_back();
  EXPECT_EQ(FullRaceWeatherFirstDifference(live.hashes, replay.hashes), -1);
  EXPECT_EQ(replay.endReason, live.endReason);
  EXPECT_EQ(replay.finished, live.finished);
  EXPECT_GT(replay.drawn, 0);
}

INSTANTIATE_TEST_SUITE_P(CoursesWeathers, FullRaceWeather, ::testing::ValuesIn(FullRaceWeatherCases()),
                         [](const ::testing::TestParamInfo<FullRaceCase>& info) {
                           const FullRaceCase& c = info.param;
                           return "Course" + std::to_string(c.course) + WeatherNames[c.weather] +
                                  std::to_string(c.depth);
                         });

}  // namespace
}  // namespace tarvex
