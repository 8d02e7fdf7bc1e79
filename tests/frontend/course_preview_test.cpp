// The course previews on a 4 MB Direct3D card: for each course item the
// other courses' preview pages are marked for destruction (with a log line
// for each that held anything) and the item's own pages loaded; the pages
// after the previews are never touched.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "assets/texture_pages.h"
#include "base/debug_log.h"
#include "d3d/texture_pages.h"
#include "display/framework.h"
#include "frontend/course_items.h"
#include "frontend/course_preview.h"
#include "support/files.h"
#include "support/saved_globals.h"
#include "support/log_lines.h"

namespace tarvex {
namespace {

struct CoursePreviewCase {
  const char* name;
  s32 item;
  std::set<s32> destroyed;
  std::set<s32> loaded;
  // The log line of the item's first load, and whether the loads come
  // before the destroys.
  std::string firstLoad;
  bool loadsFirst;
  // Every page the item loads, with its file, in order.
  std::vector<std::string> loads;
};

void PrintTo(const CoursePreviewCase& c, std::ostream* os) { *os << c.name; }

std::set<s32> CoursePreviewPages(s32 first, s32 last, std::set<s32> more = {}) {
  for (s32 p = first; p <= last; ++p) more.insert(p);
  return more;
}

class CoursePreviewTest : public ::testing::TestWithParam<CoursePreviewCase> {
 protected:
  void SetUp() override {
    saved_.KeepAll(RenderMode, d3dappi.TextureStatus, d3dappi.TextureType, TPageSize);
    // The lines are read as those the log gained, so the log goes on from
    // where it stands rather than starting anew at the first line, whatever
    // an earlier test left of its restart mark; cleared is also how the
    // test's own first line would leave the mark, so it is not put back.
    FirstLogMessage = 0;
    // The page machine then only moves the status numbers: destroyed pages
    // end free, loaded ones ready.
    RenderMode = RENDER_SOFT;
    for (s32 p = 0; p < TPageMax; ++p) {
      if (TPage[p] == nullptr) unallocated_.push_back(p);
    }
  }
  void TearDown() override {
    for (s32 p : unallocated_) {
      std::free(TPage[p]);
      TPage[p] = nullptr;
    }
    saved_.Restore();
  }

 private:
  testing::SavedGlobals saved_;
  std::vector<s32> unallocated_;
};

// The pages hold something but page 11, which is free.
constexpr s32 kCoursePreviewFreePage = 11;

TEST_P(CoursePreviewTest, DestroysTheOtherCoursesAndLoadsItsOwn) {
  const CoursePreviewCase& c = GetParam();
  for (s32 p = 0; p <= 13; ++p) d3dappi.TextureStatus[p] = D3DTEXTURE_STATUS_READY;
  d3dappi.TextureStatus[kCoursePreviewFreePage] = D3DTEXTURE_STATUS_NULL;
  // What the log gained, from its byte on: a line an earlier test left
  // unended would take the first new line into it.
  const std::size_t before = testing::ReadFileText("tarvex.log").size();

  LoadCoursePreviewTPages(c.item);

  std::vector<std::string> lines;
  {
    std::istringstream gained(testing::ReadFileText("tarvex.log").substr(before));
    for (std::string line; std::getline(gained, line);) lines.push_back(line);
  }
  std::vector<std::string> destroyLines;
  for (const std::string& line : lines) {
    if (line.find("-> D3DTEXTURE_STATUS_DESTROY") != std::string::npos) destroyLines.push_back(line);
  }
  std::vector<std::string> wanted;
  for (s32 p : c.destroyed) {
    if (p != kCoursePreviewFreePage) wanted.push_back("Texture " + std::to_string(p) + " -> D3DTEXTURE_STATUS_DESTROY");
  }
  EXPECT_EQ(destroyLines, wanted);
  for (s32 p = 0; p <= 13; ++p) {
    u8 status = p == kCoursePreviewFreePage ? D3DTEXTURE_STATUS_NULL : D3DTEXTURE_STATUS_READY;
    if (c.destroyed.count(p) != 0) status = D3DTEXTURE_STATUS_NULL;
    if (c.loaded.count(p) != 0) status = D3DTEXTURE_STATUS_READY;
    EXPECT_EQ(d3dappi.TextureStatus[p], status) << "page " << p;
  }
  std::vector<std::string> loadLines;
  for (const std::string& line : lines) {
    if (line.starts_with("D3D_LoadTPageRGB(")) loadLines.push_back(line);
  }
  EXPECT_EQ(loadLines, c.loads);
  if (!c.firstLoad.empty()) {
    const auto load = std::find(lines.begin(), lines.end(), c.firstLoad);
    const auto destroy = std::find(lines.begin(), lines.end(), wanted.front());
    ASSERT_NE(load, lines.end());
    ASSERT_NE(destroy, lines.end());
    EXPECT_EQ(load < destroy, c.loadsFirst);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Items, CoursePreviewTest,
    ::testing::Values(
        CoursePreviewCase{"Island", 0, CoursePreviewPages(0, 5, CoursePreviewPages(10, 12)), {6, 7, 8, 9},
                    "D3D_LoadTPageRGB(6,island\\island01.raw)", false,
                    {"D3D_LoadTPageRGB(6,island\\island01.raw)", "D3D_LoadTPageRGB(7,island\\island04.raw)",
                     "D3D_LoadTPageRGB(8,island\\island03.raw)", "D3D_LoadTPageRGB(9,island\\island02.raw)"}},
        CoursePreviewCase{"City", 1, CoursePreviewPages(0, 9, {12}), {10, 11},
                    "D3D_LoadTPageRGB(10,city\\city02.raw)", false,
                    {"D3D_LoadTPageRGB(10,city\\city02.raw)", "D3D_LoadTPageRGB(11,city\\city00.raw)"}},
        CoursePreviewCase{"Ruin", 2, CoursePreviewPages(3, 12), {0, 1, 2},
                    "D3D_LoadTPageRGB(0,ruin\\ruin00.raw)", true,
                    {"D3D_LoadTPageRGB(0,ruin\\ruin00.raw)", "D3D_LoadTPageRGB(1,ruin\\ruin03.raw)",
                     "D3D_LoadTPageRGB(2,ruin\\ruin01.raw)"}},
        CoursePreviewCase{"Factory", 3, CoursePreviewPages(0, 2, CoursePreviewPages(6, 12)), {3, 4, 5},
                    "D3D_LoadTPageRGB(3,factory\\fact00.raw)", false,
                    {"D3D_LoadTPageRGB(3,factory\\fact00.raw)", "D3D_LoadTPageRGB(4,factory\\fact01.raw)",
                     "D3D_LoadTPageRGB(5,factory\\fact02.raw)"}},
        CoursePreviewCase{"Emerald", 4, CoursePreviewPages(0, 11), {12},
                    "D3D_LoadTPageRGB(12,emerald\\cas00.raw)", false,
                    {"D3D_LoadTPageRGB(12,emerald\\cas00.raw)"}},
        CoursePreviewCase{"EmeraldAsFive", 5, CoursePreviewPages(0, 11), {12},
                    "D3D_LoadTPageRGB(12,emerald\\cas00.raw)", false,
                    {"D3D_LoadTPageRGB(12,emerald\\cas00.raw)"}},
        CoursePreviewCase{"Other", 7, {}, {}, "", false, {}}),
    [](const auto& test) { return std::string(test.param.name); });

// The course items in the menus' order (island, city, ruin, factory,
// emerald): each item's course id, menu-scene model, best-times column (its
// course id less one), preview pages and the order its swap takes (the
// island and the city set their page states between the destroys and the
// loads; the ruin loads before it destroys), as the table below writes them.
TEST(CourseItemsTable, EachItemNamesItsCourseModelColumnPagesAndSwap) {
  struct Want {
    s32 course, model, column, firstPage, pageCount;
    PreviewSwap swap;
  };
  const Want want[CourseItemCount] = {{1, 2, 0, 6, 4, PreviewSwap::DestroyRunLoad},
                                      {2, 3, 1, 10, 2, PreviewSwap::DestroyRunLoad},
                                      {4, 0, 3, 0, 3, PreviewSwap::LoadDestroy},
                                      {3, 1, 2, 3, 3, PreviewSwap::DestroyLoad},
                                      {5, 4, 4, 12, 1, PreviewSwap::DestroyLoad}};
  for (s32 item = 0; item < CourseItemCount; ++item) {
    SCOPED_TRACE(item);
    const CourseItem& c = CourseItems[item];
    EXPECT_EQ(c.course, want[item].course);
    EXPECT_EQ(c.previewModel, want[item].model);
    EXPECT_EQ(c.recordColumn(), want[item].column);
    EXPECT_EQ(c.firstPage, want[item].firstPage);
    EXPECT_EQ(c.pageCount, want[item].pageCount);
    EXPECT_EQ(c.swap, want[item].swap);
  }
  EXPECT_EQ(EmeraldItem, 4);
  EXPECT_EQ(CoursePreviewPageCount, 13);
}

}  // namespace
}  // namespace tarvex
