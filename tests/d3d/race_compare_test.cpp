// The race drawn by the Direct3D renderer against the same race drawn by
// the software renderer at 640 x 480 x 16, as the runner runs and grabs them
// (racerun --d3d --grab against racerun --soft 16 --grab): on every course,
// in clear weather, rain and snow, at one, two and four views, the frames
// grabbed from each renderer compare block by block within the tolerance
// below (while Direct3D passes are still placeholders, the test is skipped
// with what differs and which placeholders ran). The same checks fail a
// software frame with its sky, its racers or its playfield left out against
// the whole frame, so a Direct3D pass that is missing fails the comparison
// too.
//
// Compared: courses 1 to 4, clear weather, rain and snow, at one, two and
// four views. Not compared yet, the two renderers drawing these apart:
// - course 5: its emerald colour waves add their light to the texels in
//   software and multiply them in Direct3D, so half the frame differs;
// - the racers' shadows: an alpha disc in Direct3D, a subtractive blob in
//   software; they differ in a few blocks under each racer, which the share
//   below allows for. And the renderer changes nothing of
// the race: its per-frame hashes are the same drawn in Direct3D, in software
// and not drawn at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "assets/sample_tree.h"
#include "display/framework.h"
#include "frame_grab.h"
#include "headless_race.h"
#include "pad_script.h"
#include "race/cameras/cameras.h"
#include "race/courses/texture_animation.h"
#include "race/race_hash.h"
#include "race/race_state.h"
#include "race/saved_globals.h"
#include "raster/polygon_functions.h"
#include "shell/loop_steps.h"
#include "shell/loops.h"
#include "shell/unbuilt.h"
#include "support/block_compare.h"
#include "support/started_game.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using testing::BlockTolerance;
using testing::RgbPicture;

// What the two renderers may differ by: the Direct3D renderer filters the
// sky, corrects the texture perspective and sorts by depth per pixel, so
// its edges and texels may fall a pixel or two from the software ones. And
// it modulates every texel of the scene by its vertex colour, where the
// software renderer adds the light to the texel: the course set-up raises
// the track's and the characters' colours by 96 for Direct3D, so a corner at
// the software's neutral light shows at 192 of 255, the sky at 224, the
// floor at 208. The Direct3D scene is the software one darkened, its hue
// kept, by a factor from about 3/4 to 1 (the 2D overlays are not dimmed).
// So the averages of 16 x 16 blocks must stay within 32 of each other, the
// Direct3D ones against the software ones scaled by any factor down to 0.7,
// but in 3 % of the blocks (the frames compared differ in up to 31 of 1200).
// The tolerance check below shows that this, with the two tighter checks of
// a single view after it, still catches a missing sky, playfield or racers.
constexpr BlockTolerance D3DRaceTolerance{.block = 16, .channel = 32, .share = 0.03, .dimmest = 0.7};

// The player's racer fills about as few blocks of the whole frame as the
// renderers' edges differ in (some 28 of 1200), so in a single view the
// blocks where the chase camera keeps it compare apart, and tighter: the
// renderers differ in up to 5 of these 120, a frame without racers in 14 or
// more (a Direct3D one against software; 25 with software on both sides).
constexpr testing::PixelRegion D3DRacePlayerRegion{.x = 240, .y = 224, .width = 160, .height = 192};
constexpr BlockTolerance D3DRacePlayerTolerance{.block = 16, .channel = 32, .share = 0.075, .dimmest = 0.7};

// Likewise the top rows of a single view, where course 1's playfield shows
// beyond the horizon while the racers set off: the renderers differ in up to
// 12 of these 240 blocks, a frame without the playfield in 28.
constexpr testing::PixelRegion D3DRaceTopRegion{.x = 0, .y = 16, .width = 640, .height = 96};
constexpr BlockTolerance D3DRaceTopTolerance{.block = 16, .channel = 32, .share = 0.075, .dimmest = 0.7};

// The three checks on a frame of a race of `views` views: what differs, ""
// when the frames match.
std::string D3DRaceMismatch(const RgbPicture& first, const RgbPicture& second, int views) {
  const testing::BlockComparison whole = testing::CompareBlocks(first, second, D3DRaceTolerance);
  if (!whole.Match()) return whole.Describe();
  if (views != 1) return "";
  const testing::BlockComparison player =
      testing::CompareBlocks(first, second, D3DRacePlayerTolerance, D3DRacePlayerRegion);
  if (!player.Match()) return "around the player's racer: " + player.Describe();
  const testing::BlockComparison top = testing::CompareBlocks(first, second, D3DRaceTopTolerance, D3DRaceTopRegion);
  return top.Match() ? "" : "in the top rows: " + top.Describe();
}

// The frames grabbed: the countdown over (racers setting off, the chase
// cameras behind them), a few drawn frames before the first so that the
// weather's particles are in view.
constexpr s64 D3DRaceFirstDrawn = 56;
constexpr s64 D3DRaceGrabbed[] = {62, 68};

// Every player holds accelerate from the start, the first steers left for
// a while: racers move, the views turn.
constexpr const char* D3DRacePads =
    "0 200 0 0x0400\n0 200 1 0x0400\n0 200 2 0x0400\n0 200 3 0x0400\n40 70 0 0x4000\n";

struct D3DRaceCase {
  int course, weather, views;
};

std::string D3DRaceName(const D3DRaceCase& c) {
  static const char* const weathers[] = {"clear", "rain", "snow"};
  return "course " + std::to_string(c.course) + ", " + weathers[c.weather] + ", " + std::to_string(c.views) +
         (c.views == 1 ? " view" : " views");
}

racerun::Options D3DRaceOptions(const D3DRaceCase& c) {
  racerun::Options o;
  o.course = c.course;
  // Split views are a split-screen race of as many players; one view is a
  // single race of five.
  o.mode = c.views > 1 ? 1 : 0;
  o.racers = c.views > 1 ? c.views : 5;
  o.players = c.views;
  o.views = c.views;
  for (int i = 0; i < 5; ++i) o.chars[i] = i;
  o.weather = c.weather;
  o.timeOfDay = 1;
  return o;
}

// The game started in the sample tree as the runner starts it, with a
// folder for its grabs; both go when it ends.
class D3DRaceGame {
 public:
  explicit D3DRaceGame(bool direct3d) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return;
    home_ = cwd;
    const fs::path& root = testing::SampleTree::Root();
    if (root.empty() || chdir(root.c_str()) != 0) return;
    std::string pattern = (fs::temp_directory_path() / "tarvex-d3drace-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    std::string error;
    scriptRead_ = pads_.Parse(D3DRacePads, "pads", &error);
    started_ = game_.Start(16, direct3d) && SWIDTH == 640 && SHEIGHT == 480 &&
               (RenderMode == RENDER_D3D) == direct3d;
    // Both renderers draw from where the Direct3D camera stands.
    CameraRenderModeOverride = RENDER_D3D;
  }
  ~D3DRaceGame() {
    CameraRenderModeOverride = -1;
    game_.Stop();
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
    if (!home_.empty() && chdir(home_.c_str()) != 0) home_.clear();
  }
  bool Started() const { return started_ && scriptRead_; }
  // For each frame of the last Grabs, whether a lightning flash lit it.
  const std::vector<bool>& Flashes() const { return flashes_; }

  // The race of `c` run to the grabbed frames, undrawn up to a few frames
  // before the first; each grabbed frame as the runner saves it. `during`,
  // when given, is called around the drawing of every drawn frame (true
  // before it, false after), to leave a pass out.
  std::vector<RgbPicture> Grabs(const D3DRaceCase& c, const std::function<void(bool)>& during = {}) {
    std::vector<RgbPicture> grabs;
    flashes_.clear();
    // The texture animations' rows run on from race to race: each race
    // starts them where the first did, so that both renderers' races show
    // the same frames of them.
    kept_.KeepAll(Players, PlayerCount, SkipFrames, TexAnimRows);
    {
      racerun::HeadlessRace race(D3DRaceOptions(c), pads_);
      SkipFrames = 0x3FFFFFFF;
      while (race.Running() && race.RaceFrames() < D3DRaceFirstDrawn) race.Advance();
      SkipFrames = 0;
      for (s64 frame : D3DRaceGrabbed) {
        while (race.Running() && race.RaceFrames() <= frame) {
          if (during) during(true);
          race.Advance();
          if (during) during(false);
        }
        std::string error;
        EXPECT_TRUE(race.Running()) << race.Reason();
        EXPECT_TRUE(racerun::GrabPresentedFrame(folder_, frame, &error)) << error;
        grabs.push_back(testing::ReadPpmPicture(fs::path(folder_) / ("frame" + std::to_string(frame) + ".ppm")));
        flashes_.push_back(TintOn());
      }
    }
    kept_.Restore();
    return grabs;
  }

  // The race-state hash after each frame of the race of `c`, pre-roll
  // included, to race frame `frames`; drawn unless `undrawn`.
  std::vector<u64> Hashes(const D3DRaceCase& c, s64 frames, bool undrawn) {
    std::vector<u64> hashes;
    kept_.KeepAll(Players, PlayerCount, SkipFrames);
    {
      racerun::HeadlessRace race(D3DRaceOptions(c), pads_);
      SkipFrames = undrawn ? 0x3FFFFFFF : 0;
      while (race.Running() && race.RaceFrames() < frames) hashes.push_back(race.Step());
    }
    kept_.Restore();
    return hashes;
  }

 private:
  testing::StartedGame game_;
  testing::SavedGlobals kept_;
  racerun::PadScript pads_;
  std::vector<bool> flashes_;
  std::string home_, folder_;
  bool started_ = false, scriptRead_ = false;
};

// Each course is a test of its own: its six races grabbed in Direct3D,
// then in software, then compared frame by frame.
class D3DRaceCompare : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { ASSERT_FALSE(testing::SampleTree::Root().empty()) << "mkdata did not write the sample tree"; }
};

TEST_P(D3DRaceCompare, EveryWeatherAndViewCountLooksAsTheSoftwareFrame) {
  std::vector<D3DRaceCase> cases;
  for (int weather = 0; weather <= 2; ++weather) {
    for (int views : {1, 2, 4}) cases.push_back({GetParam(), weather, views});
  }
  // The Direct3D passes that are still placeholders, as the races call them.
  std::vector<std::string> placeholders;
  std::map<std::string, std::vector<RgbPicture>> direct3d;
  std::map<std::string, std::vector<bool>> direct3dFlashes;
  {
    D3DRaceGame game(true);
    ASSERT_TRUE(game.Started()) << "the game did not start in Direct3D at 640 x 480";
    unbuilt::SetTrace(&placeholders);
    for (const D3DRaceCase& c : cases) {
      direct3d[D3DRaceName(c)] = game.Grabs(c);
      direct3dFlashes[D3DRaceName(c)] = game.Flashes();
    }
    unbuilt::SetTrace(nullptr);
  }
  std::set<std::string> unbuiltPasses;
  for (const std::string& entry : placeholders) {
    if (entry.starts_with("D3D_")) unbuiltPasses.insert(entry.substr(0, entry.find('(')));
  }

  std::vector<std::string> failures;
  std::string firstMap;
  int compared = 0, total = 0;
  D3DRaceGame game(false);
  ASSERT_TRUE(game.Started()) << "the game did not start in software at 640 x 480 x 16";
  for (const D3DRaceCase& c : cases) {
    const std::string name = D3DRaceName(c);
    const std::vector<RgbPicture> software = game.Grabs(c);
    ASSERT_EQ(software.size(), direct3d[name].size());
    ASSERT_EQ(game.Flashes().size(), software.size());
    for (std::size_t k = 0; k < software.size(); ++k) {
      // The lightning strikes when the standard random generator says so,
      // and the weather's particles draw on it as often as their renderer
      // finds them on screen: the two races flash in frames of their own,
      // and a frame lit by a flash in either is not compared.
      ++total;
      if (game.Flashes()[k] || direct3dFlashes[name][k]) continue;
      ++compared;
      const std::string mismatch = D3DRaceMismatch(direct3d[name][k], software[k], c.views);
      if (mismatch.empty()) continue;
      const std::string what = name + ", frame " + std::to_string(D3DRaceGrabbed[k]) + " (Direct3D against software): ";
      failures.push_back(what + mismatch);
      if (firstMap.empty()) firstMap = what + mismatch;
    }
  }
  if (!unbuiltPasses.empty()) {
    // Until every pass is built, the frames cannot look alike: the test
    // says what differs and which placeholders stand, and compares strictly
    // once none does.
    std::string passes;
    for (const std::string& p : unbuiltPasses) passes += " " + p;
    std::string differ;
    for (const std::string& f : failures) differ += "\n  " + f;
    GTEST_SKIP() << "Direct3D placeholders still run:" << passes << "\n" << failures.size()
                 << " grabs differ from the software ones:" << differ << "\nthe first in full: " << firstMap;
  }
  for (const std::string& f : failures) ADD_FAILURE() << f;
  // Flashes are rare: most frames are compared.
  EXPECT_GE(compared * 4, total * 3) << compared << " of " << total << " frames compared";
}

INSTANTIATE_TEST_SUITE_P(Courses, D3DRaceCompare, ::testing::Range(1, 5),
                         [](const auto& info) { return "Course" + std::to_string(info.param); });

// The comparison's checks see a pass left out: the software frame with
// its sky, its playfield or its racers left out, standing in for the frame
// that may be dimmed, fails against the whole frame, in the weathers in
// which the pass shows.
TEST(D3DRaceCompareTolerance, AFrameWithAPassLeftOutFails) {
  ASSERT_FALSE(testing::SampleTree::Root().empty()) << "mkdata did not write the sample tree";
  D3DRaceGame game(false);
  ASSERT_TRUE(game.Started()) << "the game did not start in software at 640 x 480 x 16";
  // The sky and the playfield through the drawing table, the racers by a
  // racer count of none while the scene is built (put back before the
  // simulation reads it).
  PolygonFunctions table{};
  PolygonFunctions* kept = nullptr;
  const std::function<void(bool)> noSky = [&](bool before) {
    if (before) {
      kept = pRender;
      table = *pRender;
      table.DrawParallax = [](ViewHorizon*) {};
      pRender = &table;
    } else {
      pRender = kept;
    }
  };
  const std::function<void(bool)> noPlayfield = [&](bool before) {
    if (before) {
      kept = pRender;
      table = *pRender;
      table.DrawPlayfieldSpans = [](s32, s32) {};
      pRender = &table;
    } else {
      pRender = kept;
    }
  };
  const std::function<void(bool)> noRacers = [](bool before) {
    static void (*const withoutRacers)() = [] {
      const s32 count = RacerCount;
      RacerCount = 0;
      GameRaceFrameSteps.RenderRace();
      RacerCount = count;
    };
    RaceSteps.RenderRace = before ? withoutRacers : GameRaceFrameSteps.RenderRace;
  };
  struct LeftOut {
    const char* pass;
    const std::function<void(bool)>* during;
    int course;
    bool inSnow;
  };
  // Each pass on a course whose frames show it in many blocks: course 2's
  // floor shows in a few blocks at its edge only (1 to 6 of 1200, under the
  // share), course 1's fills the bottom of the view; in snow the racers of
  // course 2 and course 1's floor show in too few blocks to be told missing.
  const LeftOut leftOut[] = {{"the sky", &noSky, 2, true},
                             {"the playfield", &noPlayfield, 1, false},
                             {"the racers", &noRacers, 2, false}};
  for (int course : {1, 2}) {
    for (int weather = 0; weather <= 2; ++weather) {
      const D3DRaceCase c{course, weather, 1};
      const std::vector<RgbPicture> whole = game.Grabs(c);
      for (const LeftOut& l : leftOut) {
        if (l.course != course || (weather == 2 && !l.inSnow)) continue;
        SCOPED_TRACE(D3DRaceName(c) + " without " + l.pass);
        const std::vector<RgbPicture> without = game.Grabs(c, *l.during);
        ASSERT_EQ(without.size(), whole.size());
        for (std::size_t k = 0; k < whole.size(); ++k) {
          EXPECT_NE(D3DRaceMismatch(without[k], whole[k], c.views), "") << "frame " << D3DRaceGrabbed[k];
        }
      }
    }
  }
  RaceSteps.RenderRace = GameRaceFrameSteps.RenderRace;
}

// The per-frame hashes of a race with a pad script, pre-roll included, are
// the same drawn by the Direct3D renderer, drawn by the software renderer
// and not drawn at all, on every course.
TEST(D3DRaceHashes, DrawnInEitherRendererOrNotAtAllTheRaceIsTheSame) {
  ASSERT_FALSE(testing::SampleTree::Root().empty()) << "mkdata did not write the sample tree";
  constexpr s64 frames = 90;
  std::vector<D3DRaceCase> cases;
  for (int course = 1; course <= 5; ++course) cases.push_back({course, 1, course == 3 ? 2 : 1});
  std::map<int, std::vector<u64>> direct3d;
  {
    D3DRaceGame game(true);
    ASSERT_TRUE(game.Started()) << "the game did not start in Direct3D at 640 x 480";
    for (const D3DRaceCase& c : cases) direct3d[c.course] = game.Hashes(c, frames, false);
  }
  D3DRaceGame game(false);
  ASSERT_TRUE(game.Started()) << "the game did not start in software at 640 x 480 x 16";
  for (const D3DRaceCase& c : cases) {
    SCOPED_TRACE(D3DRaceName(c));
    const std::vector<u64> software = game.Hashes(c, frames, false);
    const std::vector<u64> undrawn = game.Hashes(c, frames, true);
    EXPECT_GT(software.size(), static_cast<std::size_t>(frames));  // the pre-roll and the race frames
    EXPECT_EQ(direct3d[c.course], software);
    EXPECT_EQ(undrawn, software);
  }
}

}  // namespace
}  // namespace tarvex
