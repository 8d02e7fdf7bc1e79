// The time drawers: the split of a time into its digits, the glyph cells and
// offsets of a queued menu time, and the digit clamp for times a save file
// or a peer can carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "assets/texture_pages.h"
#include "display/draw_buckets.h"
#include "frontend/hud.h"
#include "softrender/softrender_fixture.h"

namespace tarvex {
namespace {

class TimeDrawersTest : public testing::SoftRenderTest {};

struct TimeDrawersCell {
  s32 x, y, u, v;
};

// Every record of bucket 7, left to right, as (layout x, layout y, u, v) on
// a 640 x 480 view where one unit is one pixel.
std::vector<TimeDrawersCell> TimeDrawersBucketCells() {
  std::vector<TimeDrawersCell> cells;
  for (const DrawPoly* p = DrawBuckets[7]; p != nullptr; p = p->next) {
    cells.push_back({p->corner[0].x, p->corner[0].y, p->corner[0].u >> 16, p->corner[0].v >> 16});
  }
  std::sort(cells.begin(), cells.end(),
            [](const TimeDrawersCell& a, const TimeDrawersCell& b) { return a.x < b.x; });
  return cells;
}

TEST(TimeDrawers, SplitsTicksIntoDigits) {
  struct Case {
    const char* name;
    s32 ticks;
    s32 digits[6];
  };
  const Case cases[] = {
      {"one minute, two seconds, five hundredths", 3723, {0, 1, 0, 2, 0, 5}},
      {"zero", 0, {0, 0, 0, 0, 0, 0}},
      {"59.98 s", 3599, {0, 0, 5, 9, 9, 8}},
      {"99 minutes", 99 * 3600, {9, 9, 0, 0, 0, 0}},
      {"the tens of minutes have no modulo", 250 * 3600, {25, 0, 0, 0, 0, 0}},
      {"the largest time", 0x7FFFFFFF, {59652, 3, 1, 4, 1, 1}},
      {"a negative time draws zeros", -3723, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TimeDigits d = SplitTime(c.ticks);
    for (s32 i = 0; i < 6; ++i) EXPECT_EQ(d.digit[i], c.digits[i]) << "digit " << i;
  }
}

TEST_F(TimeDrawersTest, AMenuTimeQueuesEightGlyphsAtTheirOffsets) {
  TPageRole[TPSLOT_ICONS] = 3;
  struct Case {
    const char* name;
    s32 style;
    std::vector<TimeDrawersCell> cells;
  };
  const Case cases[] = {
      {"normal digits",
       TIME_NORMAL,
       {{100, 50, 0, 136}, {116, 50, 8, 136}, {134, 50, 80, 136}, {140, 50, 0, 136},
        {156, 50, 16, 136}, {174, 50, 80, 136}, {180, 50, 0, 136}, {196, 50, 40, 136}}},
      {"alternate digits",
       TIME_ALTERNATE,
       {{100, 50, 86, 136}, {116, 50, 94, 136}, {134, 50, 166, 136}, {140, 50, 86, 136},
        {156, 50, 102, 136}, {174, 50, 166, 136}, {180, 50, 86, 136}, {196, 50, 126, 136}}},
      {"dashes 14 units lower, separators kept",
       TIME_DASHES,
       {{100, 64, 177, 146}, {116, 64, 177, 146}, {134, 50, 80, 136}, {140, 64, 177, 146},
        {156, 64, 177, 146}, {174, 50, 80, 136}, {180, 64, 177, 146}, {196, 64, 177, 146}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
    DrawPolyCount = 0;
    UseView(0, 0, 640, 480);
    PXL_DrawMenuTime(100, 50, 7, 3723, c.style);
    const std::vector<TimeDrawersCell> cells = TimeDrawersBucketCells();
    ASSERT_EQ(cells.size(), c.cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(cells[i].x, c.cells[i].x);
      EXPECT_EQ(cells[i].y, c.cells[i].y);
      EXPECT_EQ(cells[i].u, c.cells[i].u);
      EXPECT_EQ(cells[i].v, c.cells[i].v);
    }
  }
}

// A time of 100 minutes or more shows minutes / 10 as its first glyph with
// no modulo: 100 minutes the cell of "10" (u 80 in the normal set), 250
// minutes u 200. A larger value stops at the last cell of its set on the
// 256-texel page (normal 31: u 248; alternate 86 + 8 x 20 = 246), and the
// lap drawer's small sets alike (normal 6 x 41 = 246, record 64 + 6 x 31 =
// 250), so no glyph reads past the page.
TEST_F(TimeDrawersTest, TheTensOfMinutesHaveNoModuloUpToThePagesEdge) {
  TPageRole[TPSLOT_ICONS] = 3;
  struct Case {
    const char* name;
    s32 minutes, style, firstU;
  };
  const Case cases[] = {
      {"100 minutes", 100, TIME_NORMAL, 80},
      {"250 minutes", 250, TIME_NORMAL, 200},
      {"250 minutes, alternate set", 250, TIME_ALTERNATE, 86 + 8 * 20},
      {"a huge time, normal set", 9000, TIME_NORMAL, 8 * 31},
      {"200 minutes, alternate set", 200, TIME_ALTERNATE, 86 + 8 * 20},
      {"150 minutes, alternate set", 150, TIME_ALTERNATE, 86 + 8 * 15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
    DrawPolyCount = 0;
    UseView(0, 0, 640, 480);
    PXL_DrawMenuTime(100, 50, 7, c.minutes * 3600, c.style);
    const std::vector<TimeDrawersCell> cells = TimeDrawersBucketCells();
    ASSERT_EQ(cells.size(), 8u);
    EXPECT_EQ(cells[0].u, c.firstU);
    EXPECT_EQ(cells[1].u, (c.style == TIME_ALTERNATE ? 86 : 0) + 8 * (c.minutes % 10));
  }
}

}  // namespace
}  // namespace tarvex
