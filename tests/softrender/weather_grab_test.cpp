// WeatherGrabGrabs of every course in clear weather, rain and snow at every time of
// day, drawn by the software renderer at 15 and 16 bits. Each race frame
// grabbed is drawn twice, once with the weather left out of the scene, so
// the two grabs differ by the weather particles: added to the picture,
// bluish streaks and splashes in rain, grey flakes in snow, none in clear
// weather or on the emerald course. The sky at the top of the screen
// is the picture of the race's own weather and time, the course light is
// the table's, and a rainy day's sky holds the rainbow opposite the sun.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "assets/file_formats.h"
#include "assets/level_state.h"
#include "assets/sample_tree.h"
#include "assets/texture_pages.h"
#include "display/framework.h"
#include "frame_grab.h"
#include "grab_game_fixture.h"
#include "headless_race.h"
#include "pad_script.h"
#include "race/cameras/cameras.h"
#include "assets/course_light.h"
#include "race/race_state.h"
#include "race/effects/weather.h"
#include "race/courses/texture_animation.h"
#include "shell/loop_steps.h"
#include "shell/loops.h"
#include "base/tables.h"
#include "softrender/draw_list.h"
#include "shell/race_drawing.h"

namespace tarvex {
namespace {

using testing::ReadFile;

namespace fs = std::filesystem;

constexpr int WeatherGrabScreenWidth = 640;
constexpr int WeatherGrabScreenHeight = 480;
// The countdown is over and the chase camera has settled.
constexpr s64 GrabFrame = 70;
constexpr s64 DrawnBeforeGrab = 16;
// The texture animations as the process started with them (taken before
// any test runs).
const std::vector<TexAnimRow> StartUpRows(std::begin(TexAnimRows), std::end(TexAnimRows));

struct WeatherGrabRgb {
  int r, g, b;
  auto operator<=>(const WeatherGrabRgb&) const = default;
};

// A pixel of the screen's depth as the grab writes it.
WeatherGrabRgb PixelRgb(u16 c) {
  if (SBPP == 15) return {((c >> 10) & 0x1F) << 3, (c & 0x3E0) >> 2, (c & 0x1F) << 3};
  return {(c >> 8) & 0xF8, (c & 0x7E0) >> 3, (c & 0x1F) << 3};
}

struct Race {
  s32 course, weather, time;
};

// What a grabbed frame showed.
struct WeatherGrabGrabs {
  std::string withWeather, without;
  std::set<WeatherGrabRgb> sky;  // the colours of the race's sky picture
};

// The grabbed frame is built twice before the race frame ends, as the race
// builds it: first with the weather left out of its scene (the weather's
// own switch clear while the views are built) into a pool of its own, then
// as the race builds it. Both are presented after the frame's end (its
// counters advanced), the first grabbed as frame 0, the race's own as frame
// 1; the presenter's counters are put back between the two, so that the
// pictures differ by the weather alone.
struct TwoPictures {
  static inline std::string folder;
  static inline bool grabbed = false;
  static inline std::string error;
  static inline std::vector<DrawPoly> pool;
  static inline std::vector<DrawPoly*> heads;
  static void RenderRace() {
    const s32 weather = Weather;
    Weather = 0;
    // Built once first: building a scene lets go of what it does not draw
    // (ground effects out of range), which a second build no longer meets.
    GameRaceFrameSteps.RenderRace();
    DrawPoly* const racePool = DrawList;
    pool.assign(static_cast<std::size_t>(DrawPolyMax), DrawPoly{});
    DrawList = pool.data();
    DrawPolyCount = 0;
    GameRaceFrameSteps.RenderRace();
    heads.assign(std::begin(DrawBucketBase), std::end(DrawBucketBase));
    DrawList = racePool;
    Weather = weather;
    DrawPolyCount = 0;
    GameRaceFrameSteps.RenderRace();
  }
  static s32 Present() {
    const std::vector<DrawPoly*> raceHeads(std::begin(DrawBucketBase), std::end(DrawBucketBase));
    const s32 interlace = InterlaceClearCount, clear = ScreenClearCount;
    std::copy(heads.begin(), heads.end(), DrawBucketBase);
    GameRaceFrameSteps.PXL_RenderRaceFrame();
    RaceSteps.FlipFrontBuffer();
    grabbed = racerun::GrabPresentedFrame(folder, 0, &error);
    InterlaceClearCount = interlace;
    ScreenClearCount = clear;
    std::copy(raceHeads.begin(), raceHeads.end(), DrawBucketBase);
    return GameRaceFrameSteps.PXL_RenderRaceFrame();
  }
};

class WeatherGrabTest : public testing::GrabGameTest {
 protected:
  static void Start(int depth) {
    StartGame(depth, "weather");
  }

  // Runs the race to GrabFrame without drawing, then draws and grabs that
  // frame twice. `atStart` runs once the race is set up.
  static WeatherGrabGrabs RunAndGrab(const Race& r, const std::function<void()>& atStart = {}) {
    racerun::Options o;
    o.course = r.course;
    o.mode = 0;
    // One racer, standing on the grid: a view down the empty track.
    o.racers = 1;
    o.players = 1;
    for (int i = 0; i < 5; ++i) o.chars[i] = i;
    o.weather = r.weather;
    o.timeOfDay = r.time;
    const racerun::PadScript script;
    // Each race starts as it would as the first of the process, whatever
    // ran before it: the generator, which the game seeds once at start-up,
    // seeded for the race, and the texture animations, which go on from
    // race to race, at their start-up frames.
    srand(static_cast<u32>(1000 + r.course * 100 + r.weather * 10 + r.time));
    std::copy(StartUpRows.begin(), StartUpRows.end(), TexAnimRows);
    racerun::HeadlessRace race(o, script);
    if (atStart) atStart();
    WeatherGrabGrabs g;
    const u16* picture = static_cast<const u16*>(ParallaxBuffer);
    if (picture != nullptr) {
      for (s64 i = 0; i < s64{ParallaxWidth} * ParallaxHeight; ++i) g.sky.insert(PixelRgb(picture[i]));
    }
    // Undrawn frames up to a few before the grab; the frames drawn before it
    // let the particles the drawing could not place come back in view.
    SkipFrames = 0x3FFFFFFF;
    while (race.Running() && race.RaceFrames() < GrabFrame - DrawnBeforeGrab) race.Advance();
    SkipFrames = 0;
    while (race.Running() && race.RaceFrames() < GrabFrame) race.Advance();
    EXPECT_TRUE(race.Running()) << race.Reason();
    TwoPictures::folder = grabs_;
    TwoPictures::grabbed = false;
    RaceSteps.RenderRace = TwoPictures::RenderRace;
    RaceSteps.PXL_RenderRaceFrame = TwoPictures::Present;
    race.Advance();
    RaceSteps.RenderRace = GameRaceFrameSteps.RenderRace;
    RaceSteps.PXL_RenderRaceFrame = GameRaceFrameSteps.PXL_RenderRaceFrame;
    TwoPictures::pool.clear();
    EXPECT_TRUE(TwoPictures::grabbed) << TwoPictures::error;
    std::string error;
    EXPECT_TRUE(racerun::GrabPresentedFrame(grabs_, 1, &error)) << error;
    g.without = ReadFile(fs::path(grabs_) / "frame0.raw");
    g.withWeather = ReadFile(fs::path(grabs_) / "frame1.raw");
    return g;
  }

  // WeatherGrabGrabs every race and checks each; then that the skies of a course's
  // weathers and times differ.
  static void CheckEveryRace() {
    std::map<std::tuple<s32, s32, s32>, std::set<WeatherGrabRgb>> skies;
    std::vector<Race> races;
    for (s32 course = 1; course <= 4; ++course) {
      for (s32 weather = 0; weather <= 2; ++weather) {
        for (s32 time = 0; time <= 3; ++time) races.push_back({course, weather, time});
      }
    }
    races.push_back({5, 0, 3});
    for (const Race& r : races) {
      SCOPED_TRACE(::testing::Message() << "course " << r.course << " weather " << r.weather << " time " << r.time);
      const WeatherGrabGrabs g = RunAndGrab(r);
      ASSERT_EQ(g.without.size(), std::size_t{WeatherGrabScreenWidth} * WeatherGrabScreenHeight * 3);
      ASSERT_EQ(g.withWeather.size(), g.without.size());
      CheckWeatherParticles(r, g);
      CheckSkyAtTheTop(g);
      skies[{r.course, r.weather, r.time == 2 ? 0 : r.time}] = g.sky;
    }
    // Each weather and time of day of a course has a sky of its own (times
    // 0 and 2 are both dusk).
    for (const auto& [a, skyA] : skies) {
      for (const auto& [b, skyB] : skies) {
        if (a < b && std::get<0>(a) == std::get<0>(b)) {
          EXPECT_NE(skyA, skyB) << std::get<0>(a) << ": " << std::get<1>(a) << "/" << std::get<2>(a) << " and "
                                << std::get<1>(b) << "/" << std::get<2>(b);
        }
      }
    }
  }

  // The pixels the weather changes are brightened (the sprites are added)
  // and no pixel is darkened; where nothing saturates, rain adds more blue
  // than red and snow mostly grey (the ground effects settling at the
  // racer's feet take a cell of their own, which is not). Without weather,
  // and on the emerald course, the two pictures are the same. Differences
  // of one step of a 5-bit channel do not count as weather pixels.
  static void CheckWeatherParticles(const Race& r, const WeatherGrabGrabs& g) {
    if (r.course == 5 || r.weather == 0) {
      EXPECT_TRUE(g.withWeather == g.without) << "the pictures differ";
      return;
    }
    constexpr s64 FewestWeatherPixels = 144;
    s64 darker = 0, brighter = 0, clear = 0, addedRed = 0, addedBlue = 0, grey = 0;
    for (std::size_t i = 0; i < g.without.size(); i += 3) {
      int d[3], top = 0, low = 0, high = 0;
      for (int c = 0; c < 3; ++c) {
        d[c] = static_cast<u8>(g.withWeather[i + c]) - static_cast<u8>(g.without[i + c]);
        low = std::min(low, d[c]);
        high = std::max(high, d[c]);
        top = std::max(top, static_cast<int>(static_cast<u8>(g.withWeather[i + c])));
      }
      if (low < 0) {
        ++darker;
        continue;
      }
      if (high <= 8) continue;
      ++brighter;
      if (top >= 240) continue;  // saturated
      ++clear;
      addedRed += d[0];
      addedBlue += d[2];
      grey += std::abs(d[0] - d[2]) <= 16;
    }
    EXPECT_EQ(darker, 0);
    EXPECT_GT(brighter, FewestWeatherPixels) << "weather pixels";
    // The colour shows only where the picture does not saturate.
    if (clear < 20) return;
    if (r.weather == 1) {
      EXPECT_GT(addedBlue, addedRed + addedRed / 8);
    } else {
      EXPECT_GE(grey * 10, clear * 5);
    }
  }

  // The top screen row shows the race's own sky picture (or the fill above
  // it, taken from the picture's top texels).
  static void CheckSkyAtTheTop(const WeatherGrabGrabs& g) {
    int inSky = 0;
    for (int x = 0; x < WeatherGrabScreenWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(x) * 3;
      const WeatherGrabRgb seen{static_cast<u8>(g.without[i]), static_cast<u8>(g.without[i + 1]),
                     static_cast<u8>(g.without[i + 2])};
      inSky += g.sky.count(seen) != 0;
    }
    EXPECT_GE(inSky, WeatherGrabScreenWidth * 9 / 10);
  }

  // A rainy day's sky holds the rainbow: against the same picture loaded
  // without it, only pixels of the two squares opposite the sun are changed,
  // each brightened.
  static void CheckRainbow(s32 course, s32 time) {
    SCOPED_TRACE(::testing::Message() << "course " << course << " time " << time);
    RunAndGrab({course, 1, time}, [course] {
      const s32 w = ParallaxWidth, h = ParallaxHeight;
      ASSERT_GT(w, 0);
      ASSERT_GT(h, 1);
      u16* buffer = static_cast<u16*>(ParallaxBuffer);
      ASSERT_NE(buffer, nullptr);
      const std::vector<u16> painted(buffer, buffer + static_cast<std::size_t>(w) * h);
      const s32 weather = Weather;
      Weather = 0;
      PXL_LoadAndScaleParallax(SkyFileName(course, 1, TimeOfDay).c_str(), w, h);
      Weather = weather;
      buffer = static_cast<u16*>(ParallaxBuffer);
      ASSERT_NE(buffer, nullptr);
      const std::vector<u16> plain(buffer, buffer + static_cast<std::size_t>(w) * h);
      std::copy(painted.begin(), painted.end(), buffer);

      const s64 sun = ParallaxLightTable[CourseLightRow(course)][0].sunX;
      const s64 centre = (sun + 1664) % 3328 * w / 3328, half = s64{w} * 448 / 3328;
      auto inSquare = [&](s64 x, s64 start) { return ((x - start) % w + w) % w < h; };
      s64 changed = 0;
      for (s64 y = 0; y < h; ++y) {
        for (s64 x = 0; x < w; ++x) {
          const u16 a = plain[y * w + x], b = painted[y * w + x];
          if (a == b) continue;
          ++changed;
          ASSERT_TRUE(inSquare(x, centre + half - h / 2) || inSquare(x, centre - half - h / 2)) << x << "," << y;
          const WeatherGrabRgb pa = PixelRgb(a), pb = PixelRgb(b);
          ASSERT_TRUE(pb.r >= pa.r && pb.g >= pa.g && pb.b >= pa.b) << x << "," << y;
        }
      }
      if (TimeOfDay == 1) {
        EXPECT_GT(changed, s64{h} * h / 8);  // the arc crosses both squares
      } else {
        EXPECT_EQ(changed, 0);  // only by day
      }
    });
  }

  // The course light of a few races, as the light tables give them.
  static void CheckCourseLight() {
    struct Case {
      Race race;
      s32 sunX;
      s32 light[3];
    };
    const Case cases[] = {
        {{1, 0, 1}, 1576, {0, 67, 255}},    // island, clear day: (68, 117, 254)
        {{1, 1, 3}, 2940, {0, 255, 95}},    // island, rain at night: (34, 58, 43)
        {{3, 2, 0}, 1244, {255, 0, 247}},   // factory, snow at dusk: (154, 121, 153)
        {{5, 2, 1}, 832, {255, 255, 255}},  // the emerald course is always grey
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << "course " << c.race.course << " weather " << c.race.weather);
      RunAndGrab(c.race, [&c] {
        EXPECT_EQ(LightSourceX, c.sunX);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(CourseLight[k], c.light[k]) << k;
      });
    }
  }

};

class WeatherGrab16Test : public WeatherGrabTest {
 protected:
  static void SetUpTestSuite() { Start(16); }
};
class WeatherGrab15Test : public WeatherGrabTest {
 protected:
  static void SetUpTestSuite() { Start(15); }
};

TEST_F(WeatherGrab16Test, EveryCourseWeatherAndTimeOfDay) { CheckEveryRace(); }
TEST_F(WeatherGrab15Test, EveryCourseWeatherAndTimeOfDay) { CheckEveryRace(); }

TEST_F(WeatherGrab16Test, RainbowOnlyOnARainyDayOppositeTheSun) {
  for (s32 course = 1; course <= 4; ++course) {
    CheckRainbow(course, 1);
    CheckRainbow(course, 0);
  }
}
TEST_F(WeatherGrab15Test, RainbowOnARainyDay) { CheckRainbow(2, 1); }

TEST_F(WeatherGrab16Test, CourseLightOfTheRacesWeatherAndTime) { CheckCourseLight(); }

// What a rainy day leaves behind (the rainbow in its sky, its drops,
// splashes and lightning) does not reach the next race: a clear day's race
// after it is the same picture, sky and course light as after a clear race.
TEST_F(WeatherGrab15Test, ARaceAfterARainyDayStartsAsAfterAClearOne) {
  const Race next{2, 0, 1};
  s32 light[2][3] = {};
  auto keepLight = [&light](int k) {
    return [&light, k] { std::copy(std::begin(CourseLight), std::end(CourseLight), light[k]); };
  };
  RunAndGrab({2, 0, 3});
  const WeatherGrabGrabs afterClear = RunAndGrab(next, keepLight(0));
  RunAndGrab({2, 1, 1});
  const WeatherGrabGrabs afterRain = RunAndGrab(next, keepLight(1));
  ASSERT_FALSE(afterClear.withWeather.empty());
  EXPECT_TRUE(afterRain.withWeather == afterClear.withWeather) << "the pictures differ";
  EXPECT_TRUE(afterRain.sky == afterClear.sky) << "the skies differ";
  EXPECT_TRUE(std::equal(std::begin(light[0]), std::end(light[0]), light[1]));
}

}  // namespace
}  // namespace tarvex
