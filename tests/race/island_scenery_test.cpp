// The island's machinery on a small fixture: the two turning objects' five
// angles, the two polygons whose picture turns half a turn at level start,
// the results screen's texture step, and a course that lacks them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "assets/texture_pages.h"
#include "assets/track.h"
#include "race/courses/course_machinery.h"
#include "race/courses/course_scenery.h"
#include "race/courses/island_scenery.h"
#include "race/race_state.h"
#include "support/saved_globals.h"
#include "race/courses/texture_animation.h"
#include "base/tables.h"
#include "support/log_lines.h"

namespace tarvex {
namespace {

// Each test builds a small course in memory and calls the island functions on it directly. The
// fixture fills vectors with objects and polygons and points the game's globals at them, so what
// the functions write through the globals is read back from the vectors. InitIslandObjects runs
// first in each test, and the animation and texture steps are then called by hand, one call
// standing for one frame or step.
constexpr s32 kTurnedFirst = 0;  // object 426's first polygon
constexpr s32 kTurnedCount = 60;

class IslandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.KeepAll(VisObj, VisObjCount, TrackPolygons, TrackPolygonCount, Players, Course, ObjectPhases);
    saved_.KeepAll(IslandSpinAngle, TexAnimRows, TexAnimEntries, TexAnimCount, SurfaceEntryCount, SwitchSurfaceSets);
    saved_.KeepAll(SwitchStage, TPageRole, FrameCounters, AnimFrame);
    InitSinTables();
    objects_.assign(VisObjMax, TrackObject{});
    polygons_.assign(kTurnedCount, TrackPolygon{});
    for (s32 id = 0; id < VisObjMax; ++id) {
      TrackObject& o = objects_[static_cast<std::size_t>(id)];
      o.type = 2;
      o.radius = 50;
      // 77 is none of the five angles, so an object that still shows it was never turned.
      o.rotY = 77;
    }
    Object(IslandTurnedObject).firstPolygon = kTurnedFirst;
    Object(IslandTurnedObject).polygonCount = kTurnedCount;
    // Corner k of polygon i at (i, k), on a page no texture row uses.
    for (s32 i = 0; i < kTurnedCount; ++i) {
      // u names the polygon and v the corner, so a moved coordinate tells which corner it came
      // from.
      for (s32 k = 0; k < 4; ++k) polygons_[static_cast<std::size_t>(i)].uv[k] = {i << 16, k << 16};
      polygons_[static_cast<std::size_t>(i)].page = 7;
    }
    // The globals point into the vectors' storage, so the vectors get their full size first and
    // must not be resized during a test.
    VisObj = objects_.data();
    VisObjCount = VisObjMax;
    TrackPolygons = polygons_.data();
    TrackPolygonCount = static_cast<s32>(polygons_.size());
    Course = 1;
    TPageRole[TPSLOT_SCENERY] = 4;
    ResetCourseObjectChecks();
  }

  TrackObject& Object(s32 id) { return objects_[static_cast<std::size_t>(id)]; }

  // Counts the log lines equal to the whole text. The log can already hold such lines, so a caller
  // takes a count beforehand and compares the difference.
  static s32 LogCount(const std::string& line) {
    const std::vector<std::string> lines = testing::ReadLines("tarvex.log");
    return static_cast<s32>(std::count(lines.begin(), lines.end(), line));
  }

  testing::SavedGlobals saved_;
  std::vector<TrackObject> objects_;
  std::vector<TrackPolygon> polygons_;
};

TEST_F(IslandTest, TheTurningObjectsShowFiveAnglesOneAFrame) {
  InitIslandObjects();
  EXPECT_EQ(IslandSpinAngle, 0);
  const s32 cycle[5] = {819, 1638, 2457, 3276, 0};
  // Twelve frames stop in mid-cycle: frame 11 shows 1638, so the 819 after the second start proves
  // a restart, where carrying on would give 2457.
  for (int frame = 0; frame < 12; ++frame) {
    AnimateIslandObjects();
    EXPECT_EQ(Object(600).rotY, cycle[frame % 5]) << "frame " << frame;
    EXPECT_EQ(Object(499).rotY, cycle[frame % 5]) << "frame " << frame;
  }
  EXPECT_EQ(Object(426).rotY, 77) << "only the two turn";
  // The next level start begins the cycle again.
  InitIslandObjects();
  AnimateIslandObjects();
  EXPECT_EQ(Object(600).rotY, 819);
}

TEST_F(IslandTest, TwoPolygonsShowTheirPictureTurnedHalfATurn) {
  InitIslandObjects();
  for (s32 i = 0; i < kTurnedCount; ++i) {
    const bool turned = i == 12 || i == 54;
    for (s32 k = 0; k < 4; ++k) {
      // Half a turn moves each corner two places on: corner 0 takes v from corner 2, and corner 3
      // from corner 1.
      const s32 from = turned ? (k + 2) % 4 : k;
      EXPECT_EQ(polygons_[static_cast<std::size_t>(i)].uv[k].u, i << 16) << i << " corner " << k;
      EXPECT_EQ(polygons_[static_cast<std::size_t>(i)].uv[k].v, from << 16) << i << " corner " << k;
    }
  }
}

TEST_F(IslandTest, TheResultsScreenStepMovesRowsOneAndTwoOnly) {
  InitIslandObjects();
  // Copied after the level start, so that only changes made by the steps count.
  const std::vector<TexAnimRow> rows(TexAnimRows, TexAnimRows + TexAnimRowCount);
  // An odd number of steps, so that every stepped row's countdown moved.
  for (int k = 0; k < 7; ++k) StepIslandTextures();
  for (s32 n = 0; n < TexAnimRowCount; ++n) {
    const TexAnimRow& was = rows[static_cast<std::size_t>(n)];
    const bool same = TexAnimRows[n].frame == was.frame && TexAnimRows[n].countdown == was.countdown;
    EXPECT_EQ(same, n != 1 && n != 2) << "row " << n;
  }
}

TEST_F(IslandTest, MachineryTheCourseLacksIsSkippedWithALogLine) {
  // Only the count shrinks; the vector keeps all VisObjMax objects, so a stray write to 600 would
  // land in memory the test can inspect.
  VisObjCount = 550;  // 499 and 426 are there, 600 is not
  Object(IslandTurnedObject).polygonCount = 40;  // polygon 12 but not 54
  const std::string noSpinner = "course object 600 is missing (the course has 550 objects)";
  const std::string noPolygon = "course object 426 has no polygon 54 (it has 40)";
  const s32 spinner0 = LogCount(noSpinner), polygon0 = LogCount(noPolygon);
  const std::vector<TrackObject> before = objects_;
  InitIslandObjects();
  for (int k = 0; k < 3; ++k) AnimateIslandObjects();
  // One line is expected although the level start and three animation steps all ran.
  EXPECT_EQ(LogCount(noSpinner), spinner0 + 1);
  EXPECT_EQ(LogCount(noPolygon), polygon0 + 1);
  // The object that is present still turns: 3 x 819 = 2457.
  EXPECT_EQ(Object(499).rotY, 2457);
  // Polygon 12 is turned even though 54 is out of range, so corner 0 holds corner 2's v.
  EXPECT_EQ(polygons_[12].uv[0].v, 2 << 16);
  EXPECT_EQ(polygons_[54].uv[0].v, 0);
  for (s32 id = 550; id < VisObjMax; ++id) {
    ASSERT_EQ(std::memcmp(&objects_[static_cast<std::size_t>(id)], &before[static_cast<std::size_t>(id)],
                          sizeof(TrackObject)),
              0)
        << "object " << id << " past the course was written";
  }
}

}  // namespace
}  // namespace tarvex
