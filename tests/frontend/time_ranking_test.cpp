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
#include "frontend/marked_scene.h"
#include "base/save_block.h"
#include "frontend/screen_fixture.h"
#include "frontend/screens.h"
#include "frontend/showcase_racer.h"
#include "frontend/slot_screens.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "support/saved_globals.h"
#include "softrender/draw_list.h"
#include "softrender/models_at_place.h"
#include "softrender/racer_pass.h"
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

// The software frame puts the menu background's 49 quads into the draw
// list first, then the page's items (labels, times, arrows): the records
// of the background page come before every other record.
TEST_F(TimeRankingTest, TheSoftwareFrameQueuesTheBackgroundBeforeTheItems) {
  std::vector<s32> pages;
  Pad1([&](s32 frame) -> PadWord {
    if (frame == 3) {
      for (s32 i = 0; i < DrawPolyCount; ++i) pages.push_back(DrawList[i].tpage);
    }
    return frame > 3 && FadeState == 0 ? PAD_B : 0;
  });
  EXPECT_EQ(TimeRankingScreen(), SCREEN_BACK);
  const s32 back = TPageRole[TPSLOT_MENU];
  ASSERT_GT(pages.size(), 49u);
  for (std::size_t i = 0; i < 49; ++i) EXPECT_EQ(pages[i], back) << "record " << i;
  for (std::size_t i = 49; i < pages.size(); ++i) EXPECT_NE(pages[i], back) << "record " << i;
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

// Every course item's page: each of the eight rows shows its label and the
// shown character's record of its row kind in the item's course column
// (island 0, city 1, ruin 3, factory 2, emerald 4). Every record of the
// character is a time of its own, (column + 1) minutes and (row + 10)
// seconds; the other characters' are all nine minutes.
TEST_F(TimeRankingTest, EveryCourseItemShowsItsColumnOfTheCharactersRecords) {
  for (s32 ch = 0; ch < 10; ++ch) {
    for (s32 row = 0; row < 8; ++row) {
      for (s32 col = 0; col < 5; ++col) {
        SaveBlock.characterRecord[ch].rows[row][col] = ch == 7 ? (col + 1) * 3600 + (row + 10) * 60 : 9 * 3600;
      }
    }
  }
  Players[0].type = 7;
  WorkArea[0] = 7;
  SetViewport(&GameViewRecord);
  struct Row {
    s32 y, labelV, record;  // record: the characterRecord row
  };
  const Row rows[8] = {{24, 0, 1},   {64, 16, 0},  {116, 0, 3},  {156, 16, 2},
                       {206, 32, 5}, {246, 48, 4}, {316, 64, 6}, {404, 80, 7}};
  const s32 columns[5] = {0, 1, 3, 2, 4};
  for (s32 item = 0; item < 5; ++item) {
    SCOPED_TRACE("item " + std::to_string(item));
    WorkArea[10] = item;
    ClearScreenBuckets();
    DrawTimeRankingItems();
    for (const Row& row : rows) {
      SCOPED_TRACE("row at " + std::to_string(row.y));
      const s32 top = ViewClipTop + row.y * ViewScaleY / 512;
      s32 digit[4] = {-1, -1, -1, -1};  // minutes and seconds, at 308, 324, 348, 364
      s32 labelV = -1;
      for (s32 i = 0; i < DrawPolyCount; ++i) {
        const DrawPoly& p = DrawList[i];
        if ((p.flags & POLY_SPRITE) == 0 || p.corner[0].y != top) continue;
        const s32 x = (p.corner[0].x - ViewClipLeft) * 512 / ViewScaleX;
        const s32 u = p.corner[0].u >> 16, v = p.corner[0].v >> 16;
        if (p.tpage == BackTPage() + 1 && x == 8) labelV = v;
        if (p.tpage != TPageRole[TPSLOT_ICONS] || v != 136) continue;
        const s32 at[4] = {308, 324, 348, 364};
        for (s32 k = 0; k < 4; ++k) {
          if (x == at[k]) digit[k] = u / 8;
        }
      }
      EXPECT_EQ(labelV, row.labelV);
      const s32 minutes = columns[item] + 1, seconds = row.record + 10;
      EXPECT_EQ(digit[0], 0);
      EXPECT_EQ(digit[1], minutes);
      EXPECT_EQ(digit[2], seconds / 10);
      EXPECT_EQ(digit[3], seconds % 10);
    }
  }
}

// The page's models: the column of five menu models, the item's course
// model (menu objects 2, 3, 0, 1, 4 for the island, city, ruin, factory and
// emerald course, the emerald course lit by its colour waves) and the
// character at its height (120, 65 for character 4, 115 for character 8),
// each as the model drawers draw them at the page's places and turns.
TEST_F(TimeRankingTest, EveryCourseItemAndCharacterDrawsItsModelsInTheirPlaces) {
  testing::MarkedScene scene;
  SetViewport(&GameViewRecord);
  AnimFrame = 37;
  const s32 a = (37 & 127) << 5, turn = (37 & 255) << 4;
  const s32 courseModels[5] = {2, 3, 0, 1, 4};
  const s32 columnModels[5] = {10, 6, 7, 8, 9};
  for (s32 item = 0; item < 5; ++item) {
    SCOPED_TRACE("item " + std::to_string(item));
    WorkArea[10] = item;
    Course = 0;
    ClearScreenBuckets();
    DrawTimeRankingItems();
    const std::vector<testing::SceneRecord> drawn = testing::MarkedRecords();
    EXPECT_EQ(Course, 0);
    ClearScreenBuckets();
    for (s32 k = 0; k < 5; ++k) {
      PXL_DrawModelAt(-125, 450 - 225 * k, 1280, 0, (a + 800 * k) & 4095, 0, scene.Object(columnModels[k]), 0, 0, 2);
    }
    if (item == 4) Course = 5;
    PXL_DrawModelAt(215, -100, 512, 0, 4095 - turn, 0, scene.Object(courseModels[item]), 0, 0, 4);
    Course = 0;
    EXPECT_EQ(drawn, testing::MarkedRecords());
  }
  WorkArea[10] = 0;
  for (s32 ch = 0; ch < 10; ++ch) {
    SCOPED_TRACE("character " + std::to_string(ch));
    Racer& r = Players[0];
    r.type = r.modelIndex = static_cast<s16>(ch);
    r.animId = 0;
    RestartShowcaseAnimation(r);
    StepShowcaseAnimation(r);
    ClearScreenBuckets();
    DrawTimeRankingItems();
    const std::vector<testing::SceneRecord> drawn = testing::MarkedRecords(false);
    ASSERT_FALSE(drawn.empty());
    ClearScreenBuckets();
    PXL_DrawRacerAt(215, ch == 4 ? 65 : ch == 8 ? 115 : 120, 512, 3904, turn, 0, &r, 0);
    EXPECT_EQ(drawn, testing::MarkedRecords(false));
  }
}

}  // namespace
}  // namespace tarvex
