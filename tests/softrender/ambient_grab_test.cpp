// The emerald course's sparkles in grabs of a race drawn in the software
// renderer at 15 and at 16 bits: the same race is run twice, the second time
// with every sparkle put out just after the frame's update (so the cosmetic
// generator is drawn alike), and the two grabs differ only inside the
// rectangles the live sparkles project to, where the first is the brighter
// (the sparkles are added to the screen).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "support/test_paths.h"
#include "assets/sample_tree.h"
#include "frame_grab.h"
#include "grab_game_fixture.h"
#include "headless_race.h"
#include "pad_script.h"
#include "race/effects/ambient_particles.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "race/courses/texture_animation.h"
#include "shell/loop_steps.h"
#include "shell/loops.h"
#include "base/tables.h"
#include "softrender/draw_list.h"

namespace tarvex {
namespace {

using testing::ReadFileText;

namespace fs = std::filesystem;

constexpr int ScreenWidth = 640;
constexpr int ScreenHeight = 480;
constexpr s64 FirstGrab = 70;
constexpr s64 Grabs = 6;

struct AmbientGrabRect {
  s32 left, top, right, bottom;
};

// The grabs of race frames FirstGrab .. FirstGrab + Grabs - 1, and the
// rectangles of the sparkles live in each.
struct Grabbed {
  std::vector<std::string> frames;
  std::vector<std::vector<AmbientGrabRect>> sparkles;
};

void PutOutSparkles() {
  GameRaceFrameSteps.UpdateAmbientParticles();
  for (AmbientParticle& p : AmbientParticles) p.life = 0;
}

template <int Depth>
class AmbientGrabTest : public testing::GrabGameTest {
 protected:
  static void SetUpTestSuite() {
    StartGame(Depth, "ambient");
  }
  void TearDown() override {
    RaceSteps.UpdateAmbientParticles = GameRaceFrameSteps.UpdateAmbientParticles;
    testing::GrabGameTest::TearDown();
  }

  static Grabbed Run(bool sparkles) {
    RaceSteps.UpdateAmbientParticles = sparkles ? GameRaceFrameSteps.UpdateAmbientParticles : PutOutSparkles;
    racerun::Options o;
    o.course = 5;
    o.mode = 0;
    o.racers = 1;
    o.players = 1;
    for (int i = 0; i < 5; ++i) o.chars[i] = i;
    o.weather = 0;
    o.timeOfDay = 1;
    racerun::PadScript script;
    std::string error;
    EXPECT_TRUE(script.Load(std::string(tarvex::testing::PadScriptsPath()) + "/accelerate.pads", &error)) << error;
    std::copy(std::begin(rows_), std::end(rows_), TexAnimRows);
    srand(4711);
    racerun::HeadlessRace race(o, script);
    // The face blinking goes on from where the last race left it.
    Players[0].blinkTimer = 0;
    Players[0].faceState = 0;
    Grabbed g;
    SkipFrames = 0x3FFFFFFF;
    while (race.Running() && race.RaceFrames() < FirstGrab) race.Advance();
    SkipFrames = 0;
    EXPECT_TRUE(race.Running()) << race.Reason();
    for (s64 n = FirstGrab; n < FirstGrab + Grabs && race.Running(); ++n) {
      race.Advance();
      EXPECT_TRUE(racerun::GrabPresentedFrame(grabs_, n, &error)) << error;
      g.frames.push_back(ReadFileText(fs::path(grabs_) / ("frame" + std::to_string(n) + ".raw")));
      // The one view's camera and scales are still current.
      std::vector<AmbientGrabRect> rects;
      for (const AmbientParticle& p : AmbientParticles) {
        if (p.active == 0 || p.life == 0) continue;
        const ViewSpacePoint c = ToCameraSpace(CameraMatrix, CameraPos, p.x >> 8, p.y >> 8, p.z >> 8);
        if (c.z < 1) continue;
        rects.push_back({ProjectColumn(c.x - p.halfWidth, c.z), ProjectRow(c.y + p.halfHeight, c.z),
                         ProjectColumn(c.x + p.halfWidth, c.z), ProjectRow(c.y - p.halfHeight, c.z)});
      }
      g.sparkles.push_back(rects);
    }
    return g;
  }

  static void ExpectSparklesWhereTheyProject() {
    // The texture animations go on from where the last race left them: both
    // runs start them alike.
    std::copy(std::begin(TexAnimRows), std::end(TexAnimRows), rows_);
    const Grabbed with = Run(true);
    const Grabbed without = Run(false);
    ASSERT_EQ(with.frames.size(), static_cast<std::size_t>(Grabs));
    ASSERT_EQ(without.frames.size(), with.frames.size());
    int changed = 0;
    for (std::size_t f = 0; f < with.frames.size(); ++f) {
      SCOPED_TRACE("grab " + std::to_string(FirstGrab + static_cast<s64>(f)));
      const std::string& a = with.frames[f];
      const std::string& b = without.frames[f];
      ASSERT_EQ(a.size(), std::size_t{ScreenWidth} * ScreenHeight * 3);
      ASSERT_EQ(b.size(), a.size());
      EXPECT_FALSE(with.sparkles[f].empty());
      int stray = 0, darker = 0;
      for (int y = 0; y < ScreenHeight; ++y) {
        for (int x = 0; x < ScreenWidth; ++x) {
          const std::size_t i = (std::size_t(y) * ScreenWidth + x) * 3;
          if (a.compare(i, 3, b, i, 3) == 0) continue;
          ++changed;
          bool inside = false;
          for (const AmbientGrabRect& r : with.sparkles[f]) {
            inside = inside || (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom);
          }
          stray += !inside;
          for (int k = 0; k < 3; ++k) darker += static_cast<u8>(a[i + k]) < static_cast<u8>(b[i + k]);
        }
      }
      EXPECT_EQ(stray, 0);
      EXPECT_EQ(darker, 0);
    }
    // The sparkles showed.
    EXPECT_GT(changed, 50);
  }

  static inline TexAnimRow rows_[TexAnimRowCount];
};

using AmbientGrab15Test = AmbientGrabTest<15>;
using AmbientGrab16Test = AmbientGrabTest<16>;

TEST_F(AmbientGrab15Test, EmeraldSparklesShowWhereTheyProject) { ExpectSparklesWhereTheyProject(); }
TEST_F(AmbientGrab16Test, EmeraldSparklesShowWhereTheyProject) { ExpectSparklesWhereTheyProject(); }

}  // namespace
}  // namespace tarvex
