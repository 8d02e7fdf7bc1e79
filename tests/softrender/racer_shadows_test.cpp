// Every character's shadow in the software renderer at 16 bits, in races of
// the game: the racers stood in front of the player's camera, each one's
// shadow is the subtractive record of its character's cell lying where the
// racer pass must lay it, and the frame's draw list drawn with and without
// the shadow cells shows it darkening the floor as a round blob under the
// racer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "display/framework.h"
#include "headless_race.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "raster/draw_list_walk.h"
#include "frontend/function_keys.h"
#include "shell/loop_steps.h"
#include "shell/loops.h"
#include "softrender/draw_list.h"
#include "softrender/grab_game_fixture.h"
#include "shell/race_drawing.h"
#include "support/racer_shadow_scene.h"

namespace tarvex {
namespace {

using testing::ExpectedShadow;
using testing::RgbFrame;

// The software shadow cells, 32 x 32: (96, 208) for most characters,
// (192, 176) for characters 3 and 8.
constexpr s32 kSoftShadowCells[2][2] = {{96, 208}, {192, 176}};

// The frame's draw list drawn over a plain grey screen, as R, G, B bytes.
RgbFrame DrawListOverGrey() {
  const size_t size = static_cast<size_t>(TWIDTH) * static_cast<size_t>(SHEIGHT);
  std::vector<u16> screen(size, 0x8410);
  void* const kept = SurfacePtr;
  SurfacePtr = screen.data();
  PXL_RenderDrawList(DrawDistance, 0);
  SurfacePtr = kept;
  RgbFrame f;
  f.width = SWIDTH;
  f.height = SHEIGHT;
  f.rgb = ScreenToRGB(screen.data());
  return f;
}

struct SoftShadowFrame {
  RgbFrame shadowed, plain;
  std::vector<ExpectedShadow> expected;
  std::vector<DrawPoly> records;
};

// The software shadow record of a racer of character `type`: subtractive,
// keyed, a quad of the character's 31 x 31 cell on the effects page, its
// corners where the square must lie. What is wrong, or "".
std::string CheckShadowRecord(const std::vector<DrawPoly>& records, const ExpectedShadow& e, int type) {
  const s32 u = type == 3 || type == 8 ? 192 : 96, v = type == 3 || type == 8 ? 176 : 208;
  const s32 us[4] = {u, u + 31, u + 31, u}, vs[4] = {v, v, v + 31, v + 31};
  const u8 page = static_cast<u8>(TPageRole[TPSLOT_EFFECTS]);
  int cells = 0;
  for (const DrawPoly& p : records) {
    if (p.tpage != page || p.flags != (POLY_SUBTRACTIVE | POLY_COLOURKEY | POLY_QUAD)) continue;
    bool cell = true, placed = true;
    for (int k = 0; k < 4; ++k) {
      cell = cell && p.corner[k].u == us[k] << 16 && p.corner[k].v == vs[k] << 16;
      placed = placed && std::abs(p.corner[k].x - e.sx[k]) <= e.slack && std::abs(p.corner[k].y - e.sy[k]) <= e.slack;
    }
    cells += cell;
    if (cell && placed) return "";
  }
  std::ostringstream s;
  s << "no shadow record of cell (" << u << ", " << v << ") at (" << e.sx[0] << ", " << e.sy[0] << ") ("
    << e.sx[1] << ", " << e.sy[1] << ") (" << e.sx[2] << ", " << e.sy[2] << ") (" << e.sx[3] << ", " << e.sy[3]
    << "); " << cells << " records of the cell elsewhere";
  return s.str();
}

class SoftRacerShadowsTest : public testing::GrabGameTest {
 protected:
  static void SetUpTestSuite() { StartGame(16, "softshadows"); }
  void TearDown() override {
    RaceSteps.RenderRace = GameRaceFrameSteps.RenderRace;
    GrabGameTest::TearDown();
  }

  static inline SoftShadowFrame* frame_ = nullptr;

  // The racers stood ahead of racer 0, the frame's draw list built, then
  // drawn over grey with the shadow cells blanked and as they are.
  static void DrawShadowFrame() {
    testing::StandRacersAheadOfTheFirst(RacerCount);
    GameRaceFrameSteps.RenderRace();
    SoftShadowFrame& out = *frame_;
    SetViewport(&ViewRecords[0]);
    SetCamera(&CameraRecords[0], 0);
    out.records.assign(DrawList, DrawList + DrawPolyCount);
    out.expected.clear();
    for (int k = 0; k < RacerCount; ++k) out.expected.push_back(testing::ExpectShadow(Players[k]));
    out.shadowed = DrawListOverGrey();
    u16* const page = static_cast<u16*>(TPageSlot[TPageRole[TPSLOT_EFFECTS]]);
    std::vector<u16> kept(page, page + 256 * 256);
    for (const auto& cell : kSoftShadowCells) {
      for (s32 y = 0; y < 32; ++y) std::fill_n(page + (cell[1] + y) * 256 + cell[0], 32, u16{0});
    }
    out.plain = DrawListOverGrey();
    std::copy(kept.begin(), kept.end(), page);
    SetViewport(&GameViewRecord);
  }
};

TEST_F(SoftRacerShadowsTest, EveryCharactersShadowLiesUnderItAndDarkensTheFloorAsADisc) {
  ASSERT_EQ(RenderMode, RENDER_SOFT);
  for (int first : {0, 5}) {
    SCOPED_TRACE("characters " + std::to_string(first) + " to " + std::to_string(first + 4));
    racerun::Options o;
    o.course = 1;
    o.racers = 5;
    o.players = 1;
    o.weather = 0;
    for (int k = 0; k < 5; ++k) o.chars[k] = first + k;
    const racerun::PadScript standStill;
    racerun::HeadlessRace race(o, standStill);
    SkipFrames = 0x3FFFFFFF;
    while (race.Running() && race.RaceFrames() < 30) race.Advance();
    SkipFrames = 0;
    ASSERT_TRUE(race.Running()) << race.Reason();
    SoftShadowFrame frame;
    frame_ = &frame;
    RaceSteps.RenderRace = DrawShadowFrame;
    race.Advance();
    RaceSteps.RenderRace = GameRaceFrameSteps.RenderRace;
    frame_ = nullptr;
    ASSERT_EQ(frame.expected.size(), 5u);
    for (int k = 0; k < 5; ++k) {
      SCOPED_TRACE("racer " + std::to_string(k) + ", character " + std::to_string(Players[k].type));
      ASSERT_EQ(Players[k].type, first + k);
      EXPECT_EQ(CheckShadowRecord(frame.records, frame.expected[k], Players[k].type), "");
    }
    EXPECT_EQ(testing::CheckShadowPixels(frame.shadowed, frame.plain, frame.expected, 12), "");
  }
}

}  // namespace
}  // namespace tarvex
