// The weather in whole races: it draws only on the standard rand(), which no
// racer's motion reads, so a race whose rand() stream is disturbed every
// frame gives the same state hashes, and a race where nothing grips the
// ground (a racer standing on the grid) gives the same hashes in clear
// weather, rain and snow, lightning, splashes, settling flakes and all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless_race.h"
#include "race/courses/course_effects.h"
#include "race/headless_race_fixture.h"
#include "race/race_hash.h"
#include "race/race_state.h"
#include "race/effects/weather.h"
#include "base/tables.h"

namespace tarvex {
namespace {

using testing::HeadlessGameTest;
using testing::RaceOptions;
using testing::RecordedRace;

class WeatherRaceTest : public HeadlessGameTest {};

TEST_F(WeatherRaceTest, DisturbingTheCosmeticGeneratorLeavesTheRaceAlone) {
  const racerun::PadScript script = testing::LoadScript("drive.pads");
  for (s32 weather : {1, 2}) {
    SCOPED_TRACE("weather " + std::to_string(weather));
    racerun::Options o = RaceOptions(1, 0, 5, 1);
    o.weather = weather;
    o.timeOfDay = 1;
    int strikes = 0, groundEffects = 0;
    const RecordedRace plain(o, script, 400, {}, [&](const testing::FrameRecord&) {
      strikes += LightningFrames == 5;
      for (s32 life : GroundEffectLife) groundEffects += life != 0;
    });
    std::vector<s32> plainDrops;
    for (const WeatherParticle& p : WeatherParticles) plainDrops.push_back(p.x);
    const RecordedRace disturbed(o, script, 400, {}, [](const testing::FrameRecord& f) {
      for (s64 k = 0; k <= f.number % 7; ++k) rand();
    });
    std::vector<s32> disturbedDrops;
    for (const WeatherParticle& p : WeatherParticles) disturbedDrops.push_back(p.x);

    ASSERT_EQ(plain.frames.size(), 400u);
    EXPECT_EQ(plain.Hashes(), disturbed.Hashes());
    // The weather ran, and the disturbance reached it.
    if (weather == 1) {
      EXPECT_GT(strikes, 0);
    }
    EXPECT_GT(groundEffects, 0);
    EXPECT_NE(plainDrops, disturbedDrops);
  }
}

TEST_F(WeatherRaceTest, ARacerStandingOnTheGridRacesAlikeInEveryWeather) {
  const racerun::PadScript none;
  for (int course = 1; course <= 4; ++course) {
    SCOPED_TRACE("course " + std::to_string(course));
    std::vector<std::vector<u64>> hashes;
    for (s32 weather = 0; weather <= 2; ++weather) {
      racerun::Options o = RaceOptions(course, 0, 1, 1);
      o.weather = weather;
      o.timeOfDay = 1;
      racerun::HeadlessRace race(o, none);
      std::vector<u64> h;
      while (race.Running() && race.RaceFrames() < 240) {
        race.Advance();
        // The weather itself is part of the race's set-up.
        const s32 w = Weather;
        Weather = 0;
        h.push_back(RaceStateHash());
        Weather = w;
      }
      hashes.push_back(h);
    }
    ASSERT_GE(hashes[0].size(), 240u);
    EXPECT_EQ(hashes[1], hashes[0]) << "rain";
    EXPECT_EQ(hashes[2], hashes[0]) << "snow";
  }
}

}  // namespace
}  // namespace tarvex
