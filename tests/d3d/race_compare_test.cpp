// The race drawn by the Direct3D renderer against the same race drawn by
// the software renderer at 640 x 480 x 16, as the runner runs and grabs them
// (racerun --d3d --grab against racerun --soft 16 --grab): on every course,
// in clear weather, rain and snow, at one, two and four views, the frames
// grabbed from each renderer compare block by block within the tolerance
// below. The same checks fail a software frame with its sky, its racers or
// its playfield left out against the whole frame, so a Direct3D pass that
// is missing fails the comparison.
//
// Compared: every course, clear weather, rain and snow, at one, two and
// four views. Course 5's emerald colour waves add their light to the texels
// in software and multiply them in Direct3D, so half its frame differs: its
// frames are compared by a model of the two rules instead (see
// CompareEmeraldFrames), with faults of their own planted. Not compared: the
// racers' shadows, an alpha disc in Direct3D, a subtractive blob in
// software; they differ in a few blocks under each racer, which the shares
// allow for. And the renderer changes nothing of
// the race: its per-frame hashes are the same drawn in Direct3D, in software
// and not drawn at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "assets/level_state.h"
#include "assets/sample_tree.h"
#include "assets/track.h"
#include "display/framework.h"
#include "frame_grab.h"
#include "headless_race.h"
#include "pad_script.h"
#include "race/cameras/cameras.h"
#include "race/courses/course_effects.h"
#include "race/courses/texture_animation.h"
#include "race/effects/weather.h"
#include "race/race_hash.h"
#include "race/race_state.h"
#include "support/saved_globals.h"
#include "raster/polygon_functions.h"
#include "shell/loop_steps.h"
#include "shell/loops.h"
#include "support/block_compare.h"
#include "support/scratch_folder.h"
#include "support/started_game.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using testing::BlockDifference;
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
    if (!grabs_.Made()) return;
    folder_ = grabs_.Path().string();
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
    // The ground effects' slots outlive a race: the level start frees them
    // but leaves each one's frame and snow target, so a flake that was still
    // settling when the last race (of any test before) ended settles on at
    // the next snow race's start, and its slot, never freed, is drawn where
    // it lay. Every race here starts them as the program starts them.
    kept_.KeepAll(GroundEffects, GroundEffectLife, GroundEffectFrame, GroundEffectTarget, GroundEffectOwner);
    std::fill(std::begin(GroundEffectFrame), std::end(GroundEffectFrame), 0);
    std::fill(std::begin(GroundEffectTarget), std::end(GroundEffectTarget), 0);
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
  testing::ScratchFolder grabs_{"d3drace", testing::ScratchFolder::Aside};
  std::string home_, folder_;  // the working folder to go back to, the grabs' folder
  bool started_ = false, scriptRead_ = false;
};

// The emerald course (course 5) lights its course objects by three colour
// waves: every drawn vertex of the track sections and the scenery gets the
// light 128 ± 128 in each channel, from the sine of its stored x, y or z
// plus that channel's phase, which each race frame moves on. Both renderers
// give the vertices the same light, and each uses it by its own rule: the
// software renderer adds it to the texel around its neutral light of 96
// (t + l - 96, clamped to 0-255), the Direct3D renderer multiplies the texel
// by it (t × l / 255). So where the course shows, the two frames differ by
// far more than the other courses' tolerance allows, and by design.
//
// The frame is therefore cut in two by a third grab, the software frame of
// the same race drawn without the course objects: the pixels where that one
// differs from the whole software frame are lit by the waves, the others
// (the sky, the racers and their shadows over the sky, the particles, the
// HUD) are not.
// - Unlit: blocks of at least a quarter unlit pixels (those 2 pixels or more
//   from any lit one) compare those pixels' averages as on the other courses
//   (within 32 a channel, the Direct3D ones against the software ones as
//   they are or dimmed by the frame's one factor down to 0.7).
// - Lit: in the blocks' 4 x 4 cells wholly lit, the two rules give one
//   relation for each channel: with the texel t = s + 96 - l of the software
//   cell s, the Direct3D cell is d = (s + 96 - l) × l / 255. One light l
//   (0 to 256) for the block's channel must fit all its cells (the waves
//   change the light slowly across a block) within the RMS misfit below, the
//   Direct3D cells taken where they fit best up to a pixel off (edges and
//   texels a pixel apart); cells the software rule may have clamped (a pixel
//   under 9 or over 246) say nothing of l and are left out. The slope and
//   the level of the relation both come from l: a cell pattern that is not
//   the software one (another object, the sky where the course should be)
//   does not fit, and neither does a block whose three lights all come out
//   nearly 0 (a black block, as where the course is missing below the
//   horizon: the three waves run apart, so of the drawn course's blocks
//   only a few, far and dark, come out so, up to 6 of a frame's).
// A block differs when either part does; a share of them may, for the
// shadows (an alpha disc in Direct3D, a subtractive blob in software), the
// depth fade at the far clip and the edges a pixel apart.
struct EmeraldTolerance {
  int block = 16;
  int cell = 4;
  int channel = 32;      // unlit averages, 0 to 255
  double dimmest = 0.7;  // the unlit part's dimming factor, down to this
  double misfit = 12;    // RMS misfit of a lit block's cells, 0 to 255
  double share = 0.05;
};

// The whole frame: the frames compared differ in up to 61 of its 1200
// blocks (the sparkles of the course, drawn where each renderer's random
// numbers put them, the shadows, the HUD's clock a few seconds apart, and
// below the horizon the software renderer's fill, where the Direct3D sky
// leaves the view black).
constexpr EmeraldTolerance D3DEmeraldTolerance{.share = 0.06};

// In a single view, as on the other courses, the blocks where the chase
// camera keeps the player's racer, tighter: the renderers differ in up to 4
// of these 120 at 24 a channel, a frame without racers in 33 or more.
constexpr EmeraldTolerance D3DEmeraldPlayerTolerance{.channel = 24, .share = 0.125};

// And the top rows of a single view, mostly sky, at 12 a channel: the
// Direct3D sky picture is scaled to the view and stands on the horizon, the
// software one keeps its own height and goes on below it, so even the whole
// frames differ in up to 114 of these 480 blocks; without the sky in 330 or
// more, with the sky moved 16 rows up in 184 or more.
constexpr testing::PixelRegion D3DEmeraldSkyRegion{.x = 0, .y = 0, .width = 640, .height = 192};
constexpr EmeraldTolerance D3DEmeraldSkyTolerance{.channel = 12, .share = 0.3};

// A picture's pixels as a mask, row by row.
using PixelMask = std::vector<bool>;

// The pixels lit by the waves: where the whole software frame differs from
// the one drawn without the course objects.
PixelMask EmeraldLitPixels(const RgbPicture& software, const RgbPicture& withoutCourse) {
  PixelMask lit(software.rgb.size() / 3, false);
  for (std::size_t i = 0; i < lit.size(); ++i) {
    lit[i] = software.rgb[3 * i] != withoutCourse.rgb[3 * i] || software.rgb[3 * i + 1] != withoutCourse.rgb[3 * i + 1] ||
             software.rgb[3 * i + 2] != withoutCourse.rgb[3 * i + 2];
  }
  return lit;
}

// The pixels `radius` pixels or more from any lit one.
PixelMask FarFromLit(const PixelMask& lit, int width, int height, int radius) {
  PixelMask far(lit.size(), true);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (!lit[static_cast<std::size_t>(y) * width + x]) continue;
      for (int yy = std::max(0, y - radius + 1); yy < std::min(height, y + radius); ++yy) {
        for (int xx = std::max(0, x - radius + 1); xx < std::min(width, x + radius); ++xx) {
          far[static_cast<std::size_t>(yy) * width + xx] = false;
        }
      }
    }
  }
  return far;
}

// The relation of the two rules: the Direct3D value of a texel the software
// renderer shows as `s` under the light `l`.
double EmeraldDirect3DValue(double s, int l) { return (s + 96 - l) * l / 255.0; }

// A software pixel's channel outside these may have been clamped by the
// software rule, and its cell tells nothing of the light.
constexpr int EmeraldUnclampedLow = 9, EmeraldUnclampedHigh = 246;

// The light below which all three channels of a lit block hardly ever lie.
constexpr int EmeraldDarkestLight = 16;

// A lit cell: its average R G B in each frame, and for each channel whether
// a software pixel of it may have been clamped.
struct EmeraldCell {
  double software[3] = {};
  double direct3d[9][3] = {};  // at each placement up to a pixel off, row by row
  bool clamped[3] = {};
};

// One block of the comparison: its unlit part's averages, its lit cells.
struct EmeraldBlock {
  BlockDifference d;  // the unlit part's averages (first Direct3D, second software)
  int unlit = 0;      // unlit pixels
  std::vector<EmeraldCell> cells;
};

// The RMS misfit of the best light for one channel of a block's lit cells
// (the light in *light); negative when too few cells tell the light.
double EmeraldMisfit(const std::vector<EmeraldCell>& cells, int placement, int k, int* light) {
  std::vector<std::pair<double, double>> used;
  for (const EmeraldCell& c : cells) {
    if (!c.clamped[k]) used.emplace_back(c.software[k], c.direct3d[placement][k]);
  }
  if (used.size() < 4) return -1;
  double best = 1e18;
  for (int l = 0; l <= 256; ++l) {
    double sum = 0;
    for (const auto& [s, d] : used) {
      const double e = d - EmeraldDirect3DValue(s, l);
      sum += e * e;
    }
    if (sum < best) {
      best = sum;
      *light = l;
    }
  }
  return std::sqrt(best / static_cast<double>(used.size()));
}

testing::BlockComparison CompareEmeraldFrames(const RgbPicture& direct3d, const RgbPicture& software,
                                              const RgbPicture& withoutCourse, const EmeraldTolerance& t,
                                              testing::PixelRegion region = {}) {
  testing::BlockComparison result;
  result.allowed = t.share;
  if (direct3d.Empty() || software.Empty() || withoutCourse.Empty() || direct3d.width != software.width ||
      direct3d.height != software.height || withoutCourse.width != software.width ||
      withoutCourse.height != software.height) {
    result.error = "the three pictures are not all of one size";
    return result;
  }
  const int w = software.width, h = software.height;
  const PixelMask lit = EmeraldLitPixels(software, withoutCourse);
  const PixelMask unlit = FarFromLit(lit, w, h, 2);
  const auto at = [w](int x, int y) { return static_cast<std::size_t>(y) * w + x; };

  std::vector<EmeraldBlock> blocks;
  if (region.width <= 0 || region.height <= 0) region = {0, 0, w, h};
  const int top = std::clamp(region.y, 0, h), bottom = std::clamp(region.y + region.height, top, h);
  const int left = std::clamp(region.x, 0, w), right = std::clamp(region.x + region.width, left, w);
  for (int by = top; by < bottom; by += t.block) {
    for (int bx = left; bx < right; bx += t.block) {
      EmeraldBlock b;
      b.d.x = bx;
      b.d.y = by;
      b.d.width = std::min(t.block, right - bx);
      b.d.height = std::min(t.block, bottom - by);
      long sum[6] = {};
      for (int y = by; y < by + b.d.height; ++y) {
        for (int x = bx; x < bx + b.d.width; ++x) {
          if (!unlit[at(x, y)]) continue;
          ++b.unlit;
          for (int k = 0; k < 3; ++k) {
            sum[k] += direct3d.At(x, y)[k];
            sum[3 + k] += software.At(x, y)[k];
          }
        }
      }
      if (b.unlit > 0) {
        for (int k = 0; k < 3; ++k) {
          b.d.first[k] = static_cast<int>((sum[k] + b.unlit / 2) / b.unlit);
          b.d.second[k] = static_cast<int>((sum[3 + k] + b.unlit / 2) / b.unlit);
        }
      }
      for (int cy = by; cy + t.cell <= by + b.d.height; cy += t.cell) {
        for (int cx = bx; cx + t.cell <= bx + b.d.width; cx += t.cell) {
          EmeraldCell c;
          bool whole = true;
          for (int y = cy; y < cy + t.cell && whole; ++y) {
            for (int x = cx; x < cx + t.cell; ++x) {
              if (!lit[at(x, y)]) {
                whole = false;
                break;
              }
              for (int k = 0; k < 3; ++k) {
                const u8 s = software.At(x, y)[k];
                c.software[k] += s;
                if (s < EmeraldUnclampedLow || s > EmeraldUnclampedHigh) c.clamped[k] = true;
              }
              // The Direct3D cell at each placement up to a pixel off.
              for (int p = 0; p < 9; ++p) {
                const int dx = std::clamp(x + p % 3 - 1, 0, w - 1), dy = std::clamp(y + p / 3 - 1, 0, h - 1);
                for (int k = 0; k < 3; ++k) c.direct3d[p][k] += direct3d.At(dx, dy)[k];
              }
            }
          }
          if (!whole) continue;
          for (int k = 0; k < 3; ++k) {
            c.software[k] /= t.cell * t.cell;
            for (auto& placed : c.direct3d) placed[k] /= t.cell * t.cell;
          }
          b.cells.push_back(c);
        }
      }
      blocks.push_back(std::move(b));
    }
  }

  // The unlit parts' one dimming factor (in 1/256), the one under which the
  // most of them match.
  const int minUnlit = t.block * t.block / 4;
  const auto unlitDifference = [](const BlockDifference& d, int gain) {
    int asIs = 0, scaled = 0;
    for (int k = 0; k < 3; ++k) {
      asIs = std::max(asIs, std::abs(d.first[k] - d.second[k]));
      scaled = std::max(scaled, std::abs(d.first[k] - (d.second[k] * gain + 128) / 256));
    }
    return std::min(asIs, scaled);
  };
  const int lowest = std::clamp(static_cast<int>(std::ceil(t.dimmest * 256)), 0, 256);
  int gain = 256, mostMatching = -1;
  for (int g = 256; g >= lowest; --g) {
    int matching = 0;
    for (const EmeraldBlock& b : blocks) {
      if (b.unlit >= minUnlit && unlitDifference(b.d, g) <= t.channel) ++matching;
    }
    if (matching > mostMatching) {
      mostMatching = matching;
      gain = g;
    }
  }
  result.dimming = gain / 256.0;

  std::string row;
  int rowY = top;
  for (EmeraldBlock& b : blocks) {
    if (b.d.y != rowY) {
      result.map.push_back(row);
      row.clear();
      rowY = b.d.y;
    }
    const int unlitApart = b.unlit >= minUnlit ? unlitDifference(b.d, gain) : 0;
    // The placement of the Direct3D cells that fits best counts.
    double misfit = 1e9;
    bool judged = false;
    for (int p = 0; p < 9; ++p) {
      double placed = 0;
      int brightest = -1;
      for (int k = 0; k < 3; ++k) {
        int light = 0;
        const double m = EmeraldMisfit(b.cells, p, k, &light);
        if (m < 0) continue;
        judged = true;
        placed = std::max(placed, m);
        brightest = std::max(brightest, light);
      }
      // The three waves run apart, so a block lit by none of them (the
      // Direct3D cells black, as where the course is missing below the
      // horizon) does not fit either.
      if (brightest >= 0 && brightest < EmeraldDarkestLight) placed = 1e9;
      misfit = std::min(misfit, placed);
    }
    if (!judged) misfit = 0;
    ++result.blocks;
    const bool bad = unlitApart > t.channel || misfit > t.misfit;
    row += bad ? '#' : (judged ? 'o' : '.');
    if (bad) {
      ++result.differing;
      // The larger excess over its limit, in the unlit part's units.
      b.d.channel = std::max(unlitApart, static_cast<int>(std::ceil(misfit * t.channel / t.misfit)));
      result.worst.push_back(b.d);
    }
  }
  result.map.push_back(row);
  std::stable_sort(result.worst.begin(), result.worst.end(),
                   [](const BlockDifference& a, const BlockDifference& b) { return a.channel > b.channel; });
  return result;
}

// The checks on an emerald frame of a race of `views` views: what differs,
// "" when the frames match.
std::string D3DEmeraldMismatch(const RgbPicture& direct3d, const RgbPicture& software,
                               const RgbPicture& withoutCourse, int views) {
  const testing::BlockComparison whole = CompareEmeraldFrames(direct3d, software, withoutCourse, D3DEmeraldTolerance);
  if (!whole.Match()) return whole.Describe();
  if (views != 1) return "";
  const testing::BlockComparison player =
      CompareEmeraldFrames(direct3d, software, withoutCourse, D3DEmeraldPlayerTolerance, D3DRacePlayerRegion);
  if (!player.Match()) return "around the player's racer: " + player.Describe();
  const testing::BlockComparison sky =
      CompareEmeraldFrames(direct3d, software, withoutCourse, D3DEmeraldSkyTolerance, D3DEmeraldSkyRegion);
  return sky.Match() ? "" : "in the top rows: " + sky.Describe();
}

// Leaves a part of the scene out: its count (the racers', the course
// objects') is none while the scene is built and put back before the
// simulation reads it. Called around the frames drawn, as
// D3DRaceGame::Grabs calls it.
template <s32& Count>
void LeaveOut(bool before) {
  static void (*const without)() = [] {
    const s32 count = Count;
    Count = 0;
    GameRaceFrameSteps.RenderRace();
    Count = count;
  };
  RaceSteps.RenderRace = before ? without : GameRaceFrameSteps.RenderRace;
}
void LeaveOutRacers(bool before) { LeaveOut<RacerCount>(before); }
void LeaveOutCourseObjects(bool before) { LeaveOut<VisObjCount>(before); }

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
  std::map<std::string, std::vector<RgbPicture>> direct3d;
  std::map<std::string, std::vector<bool>> direct3dFlashes;
  {
    D3DRaceGame game(true);
    ASSERT_TRUE(game.Started()) << "the game did not start in Direct3D at 640 x 480";
    for (const D3DRaceCase& c : cases) {
      direct3d[D3DRaceName(c)] = game.Grabs(c);
      direct3dFlashes[D3DRaceName(c)] = game.Flashes();
    }
  }

  std::vector<std::string> failures;
  int compared = 0, total = 0;
  D3DRaceGame game(false);
  ASSERT_TRUE(game.Started()) << "the game did not start in software at 640 x 480 x 16";
  const bool emerald = GetParam() == 5;
  for (const D3DRaceCase& c : cases) {
    const std::string name = D3DRaceName(c);
    const std::vector<RgbPicture> software = game.Grabs(c);
    ASSERT_EQ(software.size(), direct3d[name].size());
    ASSERT_EQ(game.Flashes().size(), software.size());
    // The emerald course's frames are held against the software ones and
    // those drawn without the course objects, which tell the lit pixels.
    std::vector<RgbPicture> withoutCourse;
    if (emerald) {
      withoutCourse = game.Grabs(c, LeaveOutCourseObjects);
      ASSERT_EQ(withoutCourse.size(), software.size());
    }
    for (std::size_t k = 0; k < software.size(); ++k) {
      // The lightning strikes when the standard random generator says so,
      // and the weather's particles draw on it as often as their renderer
      // finds them on screen: the two races flash in frames of their own,
      // and a frame lit by a flash in either is not compared.
      ++total;
      if (game.Flashes()[k] || direct3dFlashes[name][k]) continue;
      ++compared;
      const std::string mismatch =
          emerald ? D3DEmeraldMismatch(direct3d[name][k], software[k], withoutCourse[k], c.views)
                  : D3DRaceMismatch(direct3d[name][k], software[k], c.views);
      if (mismatch.empty()) continue;
      const std::string what = name + ", frame " + std::to_string(D3DRaceGrabbed[k]) + " (Direct3D against software): ";
      failures.push_back(what + mismatch);
    }
  }
  for (const std::string& f : failures) ADD_FAILURE() << f;
  // Flashes are rare: most frames are compared.
  EXPECT_GE(compared * 4, total * 3) << compared << " of " << total << " frames compared";
}

INSTANTIATE_TEST_SUITE_P(Courses, D3DRaceCompare, ::testing::Range(1, 6),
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
  const std::function<void(bool)> noRacers = LeaveOutRacers;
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

// The emerald course's checks see a Direct3D pass left out: the Direct3D
// frames of a single-view race drawn without the racers, without the course
// objects, without the sky or with the sky moved up fail against the
// software frames, where the frames of the whole race match. (The Direct3D
// sky picture already stands higher than the software one, by the two
// renderers' rules, so a sky moved down comes nearer the software one and is
// not among these.)
TEST(D3DRaceCompareTolerance, AnEmeraldFrameWithAPassLeftOutFails) {
  ASSERT_FALSE(testing::SampleTree::Root().empty()) << "mkdata did not write the sample tree";
  // On the emerald course the sky's horizon lies half the sky picture's
  // height below the camera's: a height changed while the frames are drawn
  // moves the Direct3D sky up or down by half the change (above the view's
  // top, it is not drawn at all), and nothing else.
  const auto skyMovedDown = [](s32 rows) {
    return std::function<void(bool)>([rows, kept = s32{0}](bool before) mutable {
      if (before) {
        kept = ParallaxHeight;
        ParallaxHeight += 2 * rows;
      } else {
        ParallaxHeight = kept;
      }
    });
  };
  struct LeftOut {
    const char* pass;
    std::function<void(bool)> during;
  };
  const LeftOut leftOut[] = {{"the racers", LeaveOutRacers},
                             {"the course objects", LeaveOutCourseObjects},
                             {"the sky", skyMovedDown(-100000)},
                             {"the sky where it is (moved 16 rows up)", skyMovedDown(-16)},
                             {"the sky where it is (moved 32 rows up)", skyMovedDown(-32)}};
  const D3DRaceCase c{5, 0, 1};
  std::vector<RgbPicture> whole;
  std::vector<std::vector<RgbPicture>> faulty;
  {
    D3DRaceGame game(true);
    ASSERT_TRUE(game.Started()) << "the game did not start in Direct3D at 640 x 480";
    whole = game.Grabs(c);
    for (const LeftOut& l : leftOut) faulty.push_back(game.Grabs(c, l.during));
  }
  D3DRaceGame game(false);
  ASSERT_TRUE(game.Started()) << "the game did not start in software at 640 x 480 x 16";
  const std::vector<RgbPicture> software = game.Grabs(c);
  const std::vector<RgbPicture> withoutCourse = game.Grabs(c, LeaveOutCourseObjects);
  ASSERT_EQ(software.size(), whole.size());
  ASSERT_EQ(withoutCourse.size(), whole.size());
  for (std::size_t k = 0; k < whole.size(); ++k) {
    EXPECT_EQ(D3DEmeraldMismatch(whole[k], software[k], withoutCourse[k], c.views), "")
        << "the whole race, frame " << D3DRaceGrabbed[k];
    for (std::size_t f = 0; f < std::size(leftOut); ++f) {
      ASSERT_EQ(faulty[f].size(), whole.size());
      EXPECT_NE(D3DEmeraldMismatch(faulty[f][k], software[k], withoutCourse[k], c.views), "")
          << "without " << leftOut[f].pass << ", frame " << D3DRaceGrabbed[k];
    }
  }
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
