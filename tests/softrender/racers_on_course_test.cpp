// Five racers on each sample course, drawn by the runner's own race at 16
// bits and saved by its own grab: racer 0 turns round on the start grid so
// that its camera looks back over the other four, and the grabbed frame
// shows each racer's figure as its model, drawn alone under the frame's
// camera, gives it, with a shadow under each.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/level_start.h"
#include "display/framework.h"
#include "frame_grab.h"
#include "race/cameras.h"
#include "race/headless_race_fixture.h"
#include "race/race_state.h"
#include "raster/draw_list_walk.h"
#include "shell/function_keys.h"
#include "softrender/draw_list.h"
#include "softrender/presentation.h"
#include "softrender/racer_pass.h"

namespace tarvex::testing {
namespace {

namespace fs = std::filesystem;

// Racer 0 turns left on the spot from the start for two seconds: half round.
constexpr const char* kTurnRound = "60 180 0 0x4000\n";
constexpr s64 kGrabFrame = 260;

class RacersOnCourseTest : public HeadlessGameTest {};

// What one racer alone draws under the current view and camera: the
// screen's pixels it covers, as R, G, B bytes of the grab (empty where it
// draws nothing), and how many records it made.
struct Alone {
  std::vector<bool> covered;
  std::vector<u8> rgb;
  size_t records = 0;
};

Alone DrawAlone(const std::function<void()>& emit) {
  std::vector<DrawPoly> pool(4096);
  DrawPoly* const list = DrawList;
  const s32 max = DrawPolyMax, count = DrawPolyCount;
  DrawList = pool.data();
  DrawPolyMax = static_cast<s32>(pool.size());
  DrawPolyCount = 0;
  std::fill_n(DrawBuckets, DrawBucketsPerView, nullptr);
  emit();
  Alone alone;
  alone.records = static_cast<size_t>(DrawPolyCount);
  // Drawn twice over two backgrounds: a pixel the racer covers is the same
  // in both.
  const size_t pixels = static_cast<size_t>(TWIDTH) * static_cast<size_t>(SHEIGHT);
  std::vector<u16> a(pixels, 0x0001), b(pixels, 0xFFFE);
  for (std::vector<u16>* s : {&a, &b}) {
    SurfacePtr = s->data();
    PXL_RenderDrawList(DrawDistance, 0);
  }
  SurfacePtr = nullptr;
  std::fill_n(DrawBuckets, DrawBucketsPerView, nullptr);
  DrawList = list;
  DrawPolyMax = max;
  DrawPolyCount = count;
  alone.rgb = ScreenToRGB(a.data());
  alone.covered.assign(static_cast<size_t>(SWIDTH) * static_cast<size_t>(SHEIGHT), false);
  for (s32 y = 0; y < SHEIGHT; ++y)
    for (s32 x = 0; x < SWIDTH; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(TWIDTH) + static_cast<size_t>(x);
      alone.covered[static_cast<size_t>(y) * static_cast<size_t>(SWIDTH) + static_cast<size_t>(x)] = a[at] == b[at];
    }
  return alone;
}

std::vector<u8> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(RacersOnCourseTest, EveryRacerShowsAsItsPosedFigureWithItsShadow) {
  racerun::PadScript script;
  std::string error;
  ASSERT_TRUE(script.Parse(kTurnRound, "turn round", &error)) << error;
  const fs::path grabs = fs::temp_directory_path() / ("tarvex-racers-" + std::to_string(::getpid()));
  for (int course = 1; course <= 5; ++course) {
    SCOPED_TRACE("course " + std::to_string(course));
    racerun::HeadlessRace race(RaceOptions(course, 0, 5, 1), script);
    while (race.Running() && !(race.AtRaceFrames() && race.RaceFrames() > kGrabFrame)) race.Advance();
    ASSERT_TRUE(race.Running()) << race.Reason();
    ASSERT_TRUE(racerun::MakeGrabFolder(grabs.string(), &error)) << error;
    ASSERT_TRUE(racerun::GrabPresentedFrame(grabs.string(), kGrabFrame, &error)) << error;
    const std::vector<u8> grab = ReadBytes(grabs / ("frame" + std::to_string(kGrabFrame) + ".raw"));
    ASSERT_EQ(grab.size(), static_cast<size_t>(SWIDTH) * static_cast<size_t>(SHEIGHT) * 3);

    // The frame's one view and camera.
    SetViewport(&ViewRecords[0]);
    SetCamera(&CameraRecords[0], 0);
    std::set<u32> mainColours;
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE("racer " + std::to_string(k));
      const Alone figure = DrawAlone([k] { PXL_DrawRacerModel(&Players[k]); });
      size_t covered = 0, same = 0;
      std::map<u32, size_t> colours;
      for (size_t i = 0; i < figure.covered.size(); ++i) {
        if (!figure.covered[i]) continue;
        ++covered;
        ++colours[u32{figure.rgb[3 * i]} << 16 | u32{figure.rgb[3 * i + 1]} << 8 | figure.rgb[3 * i + 2]];
        same += grab[3 * i] == figure.rgb[3 * i] && grab[3 * i + 1] == figure.rgb[3 * i + 1] &&
                grab[3 * i + 2] == figure.rgb[3 * i + 2];
      }
      EXPECT_GE(covered, 150u);
      EXPECT_GE(same * 10, covered * 8) << same << " of " << covered << " pixels";
      // The colour the figure shows most: its own character's.
      auto most = colours.begin();
      for (auto it = colours.begin(); it != colours.end(); ++it)
        if (it->second > most->second) most = it;
      if (most != colours.end()) mainColours.insert(most->first);
      EXPECT_EQ(DrawAlone([k] { PXL_DrawRacerShadow(&Players[k]); }).records, 1u);
    }
    EXPECT_EQ(mainColours.size(), 5u);
  }
  std::error_code ignored;
  fs::remove_all(grabs, ignored);
}

}  // namespace
}  // namespace tarvex::testing
