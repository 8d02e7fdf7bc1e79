// The best-times ranking, run on the test clock with scripted pads: the
// three-minute time-out, the course pages it can reach (the emerald course
// only once open), the characters it steps over, the page kept between
// visits, and the record times drawn as the time drawers' digit cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assets/texture_pages.h"
#include "d3d/texture_pages.h"
#include "devices/input.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "frontend/menu_vars.h"
#include "frontend/save_block.h"
#include "frontend/screen_fixture.h"
#include "frontend/screens.h"
#include "frontend/slot_screens.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "race/saved_globals.h"
#include "softrender/draw_list.h"
#include "support/log_lines.h"

namespace tarvex {
namespace {

using TimeRankingTest = testing::SelectScreenTest;

TEST_F(TimeRankingTest, ReturnsTheTimeOutAfterThreeIdleMinutes) {
  Pad1([this](s32) -> PadWord {
    if (FadeState == 0 && Elapsed() > 2000) SkipTo(179000);
    return 0;
  });
  EXPECT_EQ(TimeRankingScreen(), SCREEN_TIMEOUT);
  EXPECT_GT(Elapsed(), 181000u);
  EXPECT_LT(Elapsed(), 183000u);
  EXPECT_EQ(CountHeard(0), 1);
}

// Up pages forward, down back, each press once however long it is held;
// the emerald page only while that course is open.
struct TimeRankingPageCase {
  const char* name;
  s32 emeraldState;
  s32 highest;  // the highest item reached
};

void PrintTo(const TimeRankingPageCase& c, std::ostream* os) { *os << c.name; }

class TimeRankingPageTest : public testing::SelectScreenTest,
                            public ::testing::WithParamInterface<TimeRankingPageCase> {};

TEST_P(TimeRankingPageTest, UpPagesThroughTheOpenCourses) {
  const TimeRankingPageCase& c = GetParam();
  SaveBlock.courseState[4] = c.emeraldState;
  s32 highest = 0;
  // Six presses of up, each held for five frames, then back.
  Pad1([&](s32 frame) -> PadWord {
    highest = std::max(highest, WorkArea[10]);
    if (FadeState != 0) return 0;
    if (frame >= 30 && frame < 30 + 6 * 8) return (frame - 30) % 8 < 5 ? PAD_UP : 0;
    return frame > 100 ? PAD_B : 0;
  });
  EXPECT_EQ(TimeRankingScreen(), SCREEN_BACK);
  EXPECT_EQ(highest, c.highest);
  EXPECT_EQ(MenuVars[24], c.highest);
  EXPECT_EQ(CountHeard(1), c.highest);
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeRankingPageTest,
                         ::testing::Values(TimeRankingPageCase{"EmeraldLocked", 0, 3},
                                           TimeRankingPageCase{"EmeraldOpen", 1, 4}),
                         [](const auto& test) { return std::string(test.param.name); });

// Right steps to the next selectable character (a locked one is passed
// over); with none above, nothing happens. The character and the course
// are kept for the next visit; a kept emerald page opens on the island
// while that course is locked, a kept character no longer selectable as 0.
TEST_F(TimeRankingTest, StepsOverLockedCharactersAndKeepsThePage) {
  for (s32 k = 4; k < 10; ++k) SaveBlock.characterState[k] = k == 6 ? 2 : 1;
  MenuVars[24] = 2;
  MenuVars[25] = 3;
  std::vector<s32> shown;
  Pad1([&](s32 frame) -> PadWord {
    if (shown.empty() || shown.back() != WorkArea[0]) shown.push_back(WorkArea[0]);
    if (FadeState != 0) return 0;
    if (frame >= 30 && frame < 60) return (frame - 30) % 10 < 6 ? PAD_RIGHT : 0;
    return frame > 70 ? PAD_B : 0;
  });
  EXPECT_EQ(TimeRankingScreen(), SCREEN_BACK);
  EXPECT_EQ(shown, (std::vector<s32>{3, 6}));
  EXPECT_EQ(Players[0].type, 6);
  EXPECT_EQ(MenuVars[24], 2);
  EXPECT_EQ(MenuVars[25], 6);
  EXPECT_EQ(CountHeard(1), 1);

  MenuVars[24] = 4;
  SaveBlock.characterState[6] = 1;
  Pad1([](s32 frame) -> PadWord { return FadeState == 0 && frame > 30 ? PAD_B : 0; });
  EXPECT_EQ(TimeRankingScreen(), SCREEN_BACK);
  EXPECT_EQ(MenuVars[24], 0);
  EXPECT_EQ(MenuVars[25], 0);
}

// The ranking's software frame: a record of 3723 ticks in the first row
// (the best lap of a single race on the island) is drawn as 0 1 : 0 2 . 0 5,
// and the arrows are lit only where a step can go.
TEST_F(TimeRankingTest, DrawsTheRecordAsDigitCellsAndLightsTheArrows) {
  SaveBlock.characterRecord[2].rows[1][0] = 3723;
  Players[0].type = 2;
  WorkArea[0] = 2;
  WorkArea[10] = 0;
  // The screen draws into the game view, as the frame before it leaves it.
  SetViewport(&GameViewRecord);
  ClearScreenBuckets();
  DrawTimeRankingItems();
  struct Cell {
    s32 x, u;
    bool operator==(const Cell&) const = default;
  };
  std::vector<Cell> row1;
  std::vector<u16> arrows;
  const s32 top = ViewClipTop + 24 * ViewScaleY / 512;
  for (s32 i = 0; i < DrawPolyCount; ++i) {
    const DrawPoly& p = DrawList[i];
    if ((p.flags & POLY_SPRITE) == 0) continue;
    const s32 u = p.corner[0].u >> 16, v = p.corner[0].v >> 16;
    if (p.tpage == TPageRole[TPSLOT_ICONS] && v == 136 && p.corner[0].y == top) {
      row1.push_back({(p.corner[0].x - ViewClipLeft) * 512 / ViewScaleX, u});
    }
    if (p.tpage == BackTPage() + 1 && v == 0 && u >= 128) arrows.push_back(p.flags & (POLY_ADDITIVE | POLY_SUBTRACTIVE));
  }
  std::sort(row1.begin(), row1.end(), [](const Cell& a, const Cell& b) { return a.x < b.x; });
  const std::vector<Cell> expected = {{308, 0},   {324, 8},  {342, 80},  {348, 0},
                                      {364, 16},  {382, 80}, {388, 0},   {404, 40}};
  EXPECT_EQ(row1, expected);
  // Characters 0 and 1 lie below, 3 above; the island is the first page of
  // four.
  EXPECT_EQ(arrows, (std::vector<u16>{POLY_ADDITIVE, POLY_ADDITIVE, POLY_SUBTRACTIVE, POLY_ADDITIVE}));
}

// The Direct3D path on a card of 4 MB: only the shown course's preview
// pages stay on the device, swapped as the page turns (the island's at the
// entry, the city's after a step up), and the screen runs to its back. The
// entry loads the island's pages once the previous screen's pages are
// dropped (the background page among them) and before the background and
// the screen's picture.
TEST_F(TimeRankingTest, Direct3DOnASmallCardSwapsTheCoursePreviewPages) {
  testing::SavedGlobals saved;
  saved.KeepAll(RenderMode, PCVRAM, d3dappi.TextureStatus, d3dappi.TextureType);
  RenderMode = RENDER_D3D;
  PCVRAM = 4;
  for (s32 page = 0; page <= 12; ++page) d3dappi.TextureStatus[page] = D3DTEXTURE_STATUS_READY;
  const s32 back = BackTPage();
  d3dappi.TextureStatus[back] = D3DTEXTURE_STATUS_READY;
  const std::size_t before = testing::ReadLines("tarvex.log").size();
  Pad1([](s32 frame) -> PadWord {
    if (FadeState != 0) return 0;
    if (frame >= 30 && frame < 34) return PAD_UP;
    return frame > 50 ? PAD_B : 0;
  });
  EXPECT_EQ(TimeRankingScreen(), SCREEN_BACK);
  EXPECT_EQ(MenuVars[24], 1);
  std::vector<std::string> lines = testing::ReadLines("tarvex.log");
  lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(before, lines.size())));
  // Without a device the loaded pages cannot become textures and are freed
  // again, so the swap shows in the loads.
  EXPECT_TRUE(testing::InOrder(
      lines, {"TimeRankingScreen", "Texture " + std::to_string(back) + " -> D3DTEXTURE_STATUS_DESTROY",
              "Texture 10 -> D3DTEXTURE_STATUS_DESTROY", "D3D_LoadTPageRGB(6,island\\island01.raw)",
              "D3D_LoadTPageRGB(" + std::to_string(back) + ",general\\tarvex.raw)",
              "D3D_LoadTPageRGB(" + std::to_string(back + 1) + ",bin\\option\\rank00.raw)",
              "D3D_LoadTPageRGB(10,city\\city02.raw)"}));
}

}  // namespace
}  // namespace tarvex
