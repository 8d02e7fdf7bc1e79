// Race frames as the runner draws and grabs them, at 640 x 480 and 15 and
// 16 bits, on every course of the sample tree, with one, two and four
// views: each view's sky above its horizon row shows the course's sky
// picture at the view's scroll, the course below the horizon is drawn over
// the sea and the playfield (varied colours, most of them neither the sky's
// nor the playfield's near the camera), the views have the rectangles of the
// split-screen layout and the dividers between them are black rows and
// columns of the width the screen size gives; where a layout has no
// divider, none is drawn.
//
// The races run in-process through the runner's own race; frames before
// the grabbed ones are simulated but not drawn (frame skip), so each case
// draws only a few frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "assets/level_state.h"
#include "assets/playfield_data.h"
#include "assets/sample_tree.h"
#include "display/framework.h"
#include "frame_grab.h"
#include "grab_game_fixture.h"
#include "headless_race.h"
#include "pad_script.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "shell/loops.h"
#include "base/settings.h"
#include "softrender/sky_playfield.h"

namespace tarvex {
namespace {

using testing::ReadFile;

namespace fs = std::filesystem;

// The playfield tiles a course's picture fills.
constexpr int CourseTiles = 120;

constexpr int RaceViewsScreenWidth = 640;
constexpr int RaceViewsScreenHeight = 480;

// The race frame grabbed: the start countdown is over (it ends on frame
// 60) and the chase camera has settled behind its racer.
constexpr s64 GrabbedFrame = 64;
// Frames drawn before it: the last frames, as a player sees them.
constexpr s64 DrawnFrames = 3;

struct Rgb {
  u8 r, g, b;
  bool operator==(const Rgb&) const = default;
  bool operator<(const Rgb& o) const {
    return r != o.r ? r < o.r : (g != o.g ? g < o.g : b < o.b);
  }
};

// A pixel of the screen as the grab writes it: the high bits of each
// channel, 5-6-5 at 16 bits and 5-5-5 at 15.
Rgb ScreenRgb(u16 c, int depth) {
  if (depth == 15) {
    return {static_cast<u8>((c >> 10 & 0x1F) << 3), static_cast<u8>((c >> 5 & 0x1F) << 3),
            static_cast<u8>((c & 0x1F) << 3)};
  }
  return {static_cast<u8>((c >> 11) << 3), static_cast<u8>((c >> 5 & 0x3F) << 2),
          static_cast<u8>((c & 0x1F) << 3)};
}

// A grabbed frame, R G B bytes row by row.
struct Frame {
  std::vector<u8> rgb;
  Rgb At(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * RaceViewsScreenWidth + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

struct RaceViewsRect {
  int left, top, right, bottom;  // right and bottom inclusive
  bool operator==(const RaceViewsRect&) const = default;
};

// The layouts at 640 x 480 with the whole screen as the game view.
enum class RaceViewsLayout { One, Stacked, SideBySide, Four };

struct ViewsCase {
  int course;
  RaceViewsLayout layout;
};

int ViewsOf(RaceViewsLayout layout) {
  return layout == RaceViewsLayout::One ? 1 : (layout == RaceViewsLayout::Four ? 4 : 2);
}

std::vector<RaceViewsRect> Rectangles(RaceViewsLayout layout) {
  switch (layout) {
    case RaceViewsLayout::One: return {{0, 0, 639, 479}};
    case RaceViewsLayout::Stacked: return {{0, 0, 639, 239}, {0, 240, 639, 479}};
    case RaceViewsLayout::SideBySide: return {{0, 0, 319, 479}, {320, 0, 639, 479}};
    case RaceViewsLayout::Four:
      return {{0, 0, 319, 239}, {320, 0, 639, 239}, {0, 240, 319, 479}, {320, 240, 639, 479}};
  }
  return {};
}

// Above 320 x 240 the dividers are four pixels wide: rows 238-241 across
// the screen, columns 318-321 down it.
bool HasRowDivider(RaceViewsLayout layout) { return layout == RaceViewsLayout::Stacked || layout == RaceViewsLayout::Four; }
bool HasColumnDivider(RaceViewsLayout layout) {
  return layout == RaceViewsLayout::SideBySide || layout == RaceViewsLayout::Four;
}
bool InRowDivider(int y) { return y >= 238 && y <= 241; }
bool InColumnDivider(int x) { return x >= 318 && x <= 321; }

// The sky texel that view `view` shows at screen (x, y) above its horizon:
// the picture's first texel above the picture, else the picture row that
// ends on the row before the horizon, from the scroll column on, wrapping;
// `turn` columns further on for a sky scrolled by that much.
u16 SkyTexel(const RaceViewsRect& view, const ViewHorizon& horizon, int x, int y, int turn = 0) {
  const u16* picture = static_cast<const u16*>(ParallaxBuffer);
  const int w = ParallaxWidth, h = ParallaxHeight, r = horizon.horizonRow;
  if (y < r - h) return picture[0];
  const int column = ((horizon.scrollColumn + turn + x - view.left) % w + w) % w;
  return picture[static_cast<std::size_t>(y - (r - h)) * w + column];
}

// What a view of the frame shows, counted over its pixels off the dividers.
struct ViewCounts {
  int skyRows = 0;        // rows above the horizon
  int skyPixels = 0;      // pixels above the horizon
  int skyMatches = 0;     // of them, the sky texel
  int topPixels = 0;      // in the view's first 12 rows above the horizon
  int topMatches = 0;
  // Above the horizon where the picture a quarter turn further on differs:
  int turnPixels = 0;
  int turnMatches = 0;    // of them, the sky texel
  int turnedMatches = 0;  // of them, the texel a quarter turn on
  int groundPixels = 0;   // in the bottom third of the view, below the horizon
  int groundDrawn = 0;    // of them, a colour of neither the sky nor the playfield
  std::set<Rgb> belowColours;  // below the horizon
};

ViewCounts CountView(const Frame& frame, const RaceViewsRect& view, const ViewHorizon& horizon, int depth) {
  ViewCounts c;
  const u16* picture = static_cast<const u16*>(ParallaxBuffer);
  // What the view shows where the course draws nothing: the sky, the sea
  // (the sky's colours) and the playfield tiles.
  std::set<Rgb> backdrop;
  for (int i = 0; i < ParallaxWidth * ParallaxHeight; ++i) {
    backdrop.insert(ScreenRgb(picture[i], depth));
  }
  for (int i = 0; i < CourseTiles * PlayfieldTileTexels; ++i) {
    backdrop.insert(ScreenRgb(PlayfieldTiles[i], depth));
  }
  const bool splitRows = view.bottom - view.top < RaceViewsScreenHeight - 1;
  const bool splitColumns = view.right - view.left < RaceViewsScreenWidth - 1;
  int firstSkyRow = -1;
  for (int y = view.top; y <= view.bottom; ++y) {
    if (splitRows && InRowDivider(y)) continue;
    const bool sky = y < horizon.horizonRow;
    const bool ground = !sky && y > view.bottom - (view.bottom - view.top + 1) / 3;
    if (sky && firstSkyRow < 0) firstSkyRow = y;
    if (sky) ++c.skyRows;
    for (int x = view.left; x <= view.right; ++x) {
      if (splitColumns && InColumnDivider(x)) continue;
      const Rgb seen = frame.At(x, y);
      if (sky) {
        const u16 texel = SkyTexel(view, horizon, x, y);
        const bool match = seen == ScreenRgb(texel, depth);
        ++c.skyPixels;
        c.skyMatches += match ? 1 : 0;
        const u16 turned = SkyTexel(view, horizon, x, y, ParallaxWidth / 4);
        if (turned != texel) {
          ++c.turnPixels;
          c.turnMatches += match ? 1 : 0;
          c.turnedMatches += seen == ScreenRgb(turned, depth) ? 1 : 0;
        }
        if (y < firstSkyRow + 12) {
          ++c.topPixels;
          c.topMatches += match ? 1 : 0;
        }
        continue;
      }
      c.belowColours.insert(seen);
      if (ground) {
        ++c.groundPixels;
        c.groundDrawn += backdrop.count(seen) == 0 ? 1 : 0;
      }
    }
  }
  return c;
}

template <int Depth>
class RaceViewsTest : public testing::GrabGameTest {
 protected:
  static void SetUpTestSuite() {
    StartGame(Depth, "views");
  }

  // Runs the case's race to the grabbed frame and grabs it as the runner
  // does; false (with a failure) when the race or the grab went wrong.
  static bool RunAndGrab(const ViewsCase& c, Frame* frame) {
    const int views = ViewsOf(c.layout);
    racerun::Options o;
    o.course = c.course;
    // Split-screen views come with a multiplayer race of that many players.
    o.mode = views > 1 ? 1 : 0;
    o.racers = views > 1 ? views : 5;
    o.players = views;
    o.views = views;
    for (int i = 0; i < 5; ++i) o.chars[i] = i;
    o.weather = 0;
    o.timeOfDay = 1;
    const s32 savedSplit = GameSettings.SplitVertical;
    GameSettings.SplitVertical = c.layout == RaceViewsLayout::SideBySide ? 1 : 0;
    racerun::PadScript script;
    std::string error;
    bool grabbed = false;
    {
      racerun::HeadlessRace race(o, script);
      // The frames before the last few are simulated, not drawn.
      SkipFrames = 0x3FFFFFFF;
      while (race.Running() && race.RaceFrames() < GrabbedFrame + 1 - DrawnFrames) race.Advance();
      SkipFrames = 0;
      while (race.Running() && race.RaceFrames() < GrabbedFrame + 1) race.Advance();
      EXPECT_TRUE(race.Running()) << "the race ended: " << race.Reason();
      grabbed = race.Running() && racerun::GrabPresentedFrame(grabs_, GrabbedFrame, &error);
    }
    SkipFrames = 0;
    GameSettings.SplitVertical = savedSplit;
    EXPECT_TRUE(grabbed) << error;
    if (!grabbed) return false;

    const fs::path base = fs::path(grabs_) / ("frame" + std::to_string(GrabbedFrame));
    const std::string raw = ReadFile(base.string() + ".raw");
    const std::string ppm = ReadFile(base.string() + ".ppm");
    const std::string header = "P6\n640 480\n255\n";
    EXPECT_EQ(ppm.substr(0, header.size()), header);
    EXPECT_EQ(raw.size(), std::size_t{RaceViewsScreenWidth} * RaceViewsScreenHeight * 3);
    if (raw.size() != std::size_t{RaceViewsScreenWidth} * RaceViewsScreenHeight * 3) return false;
    frame->rgb.assign(raw.begin(), raw.end());
    return true;
  }

  static void CheckCases(const std::vector<ViewsCase>& cases) {
    // The runner's screen, at the depth asked for.
    ASSERT_EQ(SWIDTH, RaceViewsScreenWidth);
    ASSERT_EQ(SHEIGHT, RaceViewsScreenHeight);
    ASSERT_EQ(SBPP, Depth);
    for (const ViewsCase& c : cases) {
      SCOPED_TRACE("course " + std::to_string(c.course) + ", " + std::to_string(ViewsOf(c.layout)) +
                   " views" + (c.layout == RaceViewsLayout::SideBySide ? " side by side" : ""));
      Frame frame;
      if (!RunAndGrab(c, &frame)) continue;
      ASSERT_NE(ParallaxBuffer, nullptr);
      ASSERT_GT(ParallaxWidth, 0);
      ASSERT_GT(ParallaxHeight, 0);
      ASSERT_EQ(ViewCount, ViewsOf(c.layout));

      const std::vector<RaceViewsRect> rects = Rectangles(c.layout);
      for (std::size_t v = 0; v < rects.size(); ++v) {
        SCOPED_TRACE("view " + std::to_string(v));
        const ViewRecord& record = ViewRecords[v];
        const RaceViewsRect laid{record.clipLeft, record.clipTop, record.clipRight, record.clipBottom};
        EXPECT_EQ(laid, rects[v]);
        EXPECT_EQ(record.bucketOffset, static_cast<s32>(v) * 1024);

        const ViewHorizon& horizon = ViewHorizons[v];
        const ViewCounts n = CountView(frame, rects[v], horizon, Depth);
        // The camera looks along the course: sky in the upper part of the
        // view, the course in the lower.
        EXPECT_GE(n.skyRows, 16) << "horizon row " << horizon.horizonRow;
        EXPECT_GT(n.groundPixels, 0) << "horizon row " << horizon.horizonRow;
        // The sky's first rows are the sky picture at the view's horizon
        // row and scroll (a post, a sign or a chimney may reach into them);
        // lower down the course's scenery stands in front of more of it.
        EXPECT_GE(n.topMatches, n.topPixels * 2 / 3)
            << n.topMatches << " of " << n.topPixels << " at the top of the sky";
        EXPECT_GE(n.skyMatches, n.skyPixels / 4)
            << n.skyMatches << " of " << n.skyPixels << " above the horizon";
        // The sky is turned to the view's heading: where the picture a
        // quarter turn on differs, the frame shows the view's own texel
        // (a sky scrolled by a few columns shows both about as often).
        EXPECT_GE(n.turnMatches, 100) << "of " << n.turnPixels;
        EXPECT_GE(n.turnMatches, 8 * n.turnedMatches)
            << n.turnMatches << " against " << n.turnedMatches << " a quarter turn on";
        // Below it the course in many colours; near the camera its road,
        // walls and objects cover most of the playfield, the sea and the
        // sky's fill.
        EXPECT_GE(n.belowColours.size(), 8u) << "colours below the horizon";
        EXPECT_GE(n.groundDrawn, n.groundPixels / 3)
            << n.groundDrawn << " of " << n.groundPixels << " drawn by the course near the camera";
      }

      // The dividers: black across the whole screen where the layout has
      // them, not drawn where it has none.
      int blackRowPixels = 0, blackColumnPixels = 0;
      for (int y = 238; y <= 241; ++y) {
        for (int x = 0; x < RaceViewsScreenWidth; ++x) blackRowPixels += frame.At(x, y) == Rgb{0, 0, 0};
      }
      for (int y = 0; y < RaceViewsScreenHeight; ++y) {
        for (int x = 318; x <= 321; ++x) blackColumnPixels += frame.At(x, y) == Rgb{0, 0, 0};
      }
      if (HasRowDivider(c.layout)) {
        EXPECT_EQ(blackRowPixels, 4 * RaceViewsScreenWidth) << "rows 238-241 not all black";
      } else {
        EXPECT_LT(blackRowPixels, RaceViewsScreenWidth) << "a divider across the screen";
      }
      if (HasColumnDivider(c.layout)) {
        EXPECT_EQ(blackColumnPixels, 4 * RaceViewsScreenHeight) << "columns 318-321 not all black";
      } else {
        EXPECT_LT(blackColumnPixels, RaceViewsScreenHeight) << "a divider down the screen";
      }
      // Next to the dividers the views are drawn.
      if (HasRowDivider(c.layout)) {
        int black = 0;
        for (int x = 0; x < RaceViewsScreenWidth; ++x) {
          black += frame.At(x, 237) == Rgb{0, 0, 0};
          black += frame.At(x, 242) == Rgb{0, 0, 0};
        }
        EXPECT_LT(black, RaceViewsScreenWidth) << "black beside the row divider";
      }
      if (HasColumnDivider(c.layout)) {
        int black = 0;
        for (int y = 0; y < RaceViewsScreenHeight; ++y) {
          black += frame.At(317, y) == Rgb{0, 0, 0};
          black += frame.At(322, y) == Rgb{0, 0, 0};
        }
        EXPECT_LT(black, RaceViewsScreenHeight) << "black beside the column divider";
      }
    }
  }

};

std::vector<ViewsCase> EveryCourse(RaceViewsLayout layout) {
  std::vector<ViewsCase> cases;
  for (int course = 1; course <= 5; ++course) cases.push_back({course, layout});
  return cases;
}

using RaceViews16Test = RaceViewsTest<16>;
using RaceViews15Test = RaceViewsTest<15>;

TEST_F(RaceViews16Test, OneViewShowsSkyAndCourseOnEveryCourse) {
  CheckCases(EveryCourse(RaceViewsLayout::One));
}
TEST_F(RaceViews16Test, TwoViewsStackedOrSideBySideOnEveryCourse) {
  std::vector<ViewsCase> cases = EveryCourse(RaceViewsLayout::Stacked);
  for (const ViewsCase& c : EveryCourse(RaceViewsLayout::SideBySide)) cases.push_back(c);
  CheckCases(cases);
}
TEST_F(RaceViews16Test, FourViewsOnEveryCourse) { CheckCases(EveryCourse(RaceViewsLayout::Four)); }

TEST_F(RaceViews15Test, OneViewShowsSkyAndCourseOnEveryCourse) {
  CheckCases(EveryCourse(RaceViewsLayout::One));
}
TEST_F(RaceViews15Test, TwoViewsStackedOrSideBySideOnEveryCourse) {
  std::vector<ViewsCase> cases = EveryCourse(RaceViewsLayout::Stacked);
  for (const ViewsCase& c : EveryCourse(RaceViewsLayout::SideBySide)) cases.push_back(c);
  CheckCases(cases);
}
TEST_F(RaceViews15Test, FourViewsOnEveryCourse) { CheckCases(EveryCourse(RaceViewsLayout::Four)); }

}  // namespace
}  // namespace tarvex
