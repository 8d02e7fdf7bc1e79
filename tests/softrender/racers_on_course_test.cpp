// Five racers on each sample course, drawn by the runner's own race at 16
// bits and saved by its own grab. Racer 0 stands on the start grid while
// the four computer drivers run past it; once all four are ahead and apart
// in its view, the grabbed frame shows each racer's figure as its model,
// drawn alone under the frame's camera, gives it, each in its own colours
// and with a shadow under it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/level_state.h"
#include "display/framework.h"
#include "frame_grab.h"
#include "race/cameras/cameras.h"
#include "race/headless_race_fixture.h"
#include "race/race_state.h"
#include "raster/draw_list_walk.h"
#include "frontend/function_keys.h"
#include "softrender/draw_list.h"
#include "softrender/frame.h"
#include "softrender/racer_pass.h"

namespace tarvex::testing {
namespace {

namespace fs = std::filesystem;

// The last race frame by which the drivers must have come past.
constexpr s64 kLastFrame = 300;
// A figure counts as shown when it lies wholly inside the view, covers this
// many pixels and at least eight in ten of them show it (the rest hidden by
// what stands nearer).
constexpr size_t kShownPixels = 150;

// The screen as the last frame left it: the front buffer after the flip.
std::vector<u16> FrontPixels() {
  std::vector<u16> pixels;
  DDSURFACEDESC desc;
  std::memset(&desc, 0, sizeof desc);
  desc.dwSize = sizeof desc;
  IDirectDrawSurface3* front = d3dappi.lpFrontBuffer;
  if (front == nullptr || front->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr) != DD_OK) {
    return pixels;
  }
  const u16* p = static_cast<const u16*>(desc.lpSurface);
  pixels.assign(p, p + static_cast<size_t>(TWIDTH) * static_cast<size_t>(SHEIGHT));
  front->Unlock(nullptr);
  return pixels;
}

// What one emitter draws alone under the current view and camera: each
// screen pixel it covers (-1 where it draws nothing), and its record count.
struct Alone {
  std::vector<s32> pixels;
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
  // Drawn twice over two backgrounds: a pixel the emitter covers comes out
  // the same over both.
  const size_t size = static_cast<size_t>(TWIDTH) * static_cast<size_t>(SHEIGHT);
  std::vector<u16> a(size, 0x0001), b(size, 0xFFFE);
  for (std::vector<u16>* s : {&a, &b}) {
    SurfacePtr = s->data();
    PXL_RenderDrawList(DrawDistance, 0);
  }
  SurfacePtr = nullptr;
  std::fill_n(DrawBuckets, DrawBucketsPerView, nullptr);
  DrawList = list;
  DrawPolyMax = max;
  DrawPolyCount = count;
  alone.pixels.assign(size, -1);
  for (size_t i = 0; i < size; ++i) {
    if (a[i] == b[i]) alone.pixels[i] = a[i];
  }
  return alone;
}

struct Figure {
  size_t covered = 0, shown = 0;
  bool inside = true;  // clear of the view's edges
  u16 mainColour = 0;  // the colour it shows most
};

Figure FigureOf(int racer, const std::vector<u16>& screen) {
  const Alone alone = DrawAlone([racer] { PXL_DrawRacerModel(&Players[racer]); });
  Figure f;
  std::map<u16, size_t> colours;
  for (size_t i = 0; i < alone.pixels.size(); ++i) {
    if (alone.pixels[i] < 0) continue;
    ++f.covered;
    ++colours[static_cast<u16>(alone.pixels[i])];
    const s32 x = static_cast<s32>(i % static_cast<size_t>(TWIDTH)), y = static_cast<s32>(i / static_cast<size_t>(TWIDTH));
    f.inside = f.inside && x > ViewClipLeft && x < ViewClipRight && y > ViewClipTop && y < ViewClipBottom;
    f.shown += screen[i] == alone.pixels[i];
  }
  size_t most = 0;
  for (const auto& [colour, n] : colours) {
    if (n > most) most = n, f.mainColour = colour;
  }
  return f;
}

bool Shown(const Figure& f) { return f.inside && f.covered >= kShownPixels && f.shown * 10 >= f.covered * 8; }

std::vector<u8> RacersOnCourseReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class RacersOnCourseTest : public HeadlessGameTest {};

TEST_F(RacersOnCourseTest, EveryRacerShowsAsItsPosedFigureWithItsShadow) {
  const racerun::PadScript standStill;
  const fs::path grabs = fs::temp_directory_path() / ("tarvex-racers-" + std::to_string(::getpid()));
  std::string error;
  ASSERT_TRUE(racerun::MakeGrabFolder(grabs.string(), &error)) << error;
  for (int course = 1; course <= 5; ++course) {
    SCOPED_TRACE("course " + std::to_string(course));
    racerun::HeadlessRace race(RaceOptions(course, 0, 5, 1), standStill);
    std::vector<u16> screen;
    s64 frame = -1;
    while (race.Running() && frame < 0 && race.RaceFrames() <= kLastFrame) {
      const bool raceFrame = race.AtRaceFrames();
      race.Advance();
      if (!raceFrame || race.RaceFrames() <= GoFrame) continue;
      screen = FrontPixels();
      ASSERT_FALSE(screen.empty());
      // The frame's one view and camera.
      SetViewport(&ViewRecords[0]);
      SetCamera(&CameraRecords[0], 0);
      bool all = true;
      for (int k = 0; k < 5 && all; ++k) all = Shown(FigureOf(k, screen));
      if (all) frame = race.RaceFrames() - 1;
    }
    ASSERT_GE(frame, 0) << "no frame up to " << kLastFrame << " shows all five racers";

    // The runner's grab of that frame is the screen checked.
    ASSERT_TRUE(racerun::GrabPresentedFrame(grabs.string(), frame, &error)) << error;
    EXPECT_EQ(RacersOnCourseReadBytes(grabs / ("frame" + std::to_string(frame) + ".raw")), ScreenToRGB(screen.data()));
    std::set<u16> colours;
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE("racer " + std::to_string(k));
      const Figure f = FigureOf(k, screen);
      EXPECT_TRUE(Shown(f)) << f.shown << " of " << f.covered << " pixels, inside " << f.inside;
      colours.insert(f.mainColour);
      EXPECT_EQ(DrawAlone([k] { PXL_DrawRacerShadow(&Players[k]); }).records, 1u);
    }
    // Each in the colours of its own character.
    EXPECT_EQ(colours.size(), 5u);
  }
  std::error_code ignored;
  fs::remove_all(grabs, ignored);
}

}  // namespace
}  // namespace tarvex::testing
