// The animated textures of the sample tree, read through the game's own
// level start: on every course each rectangle the course animates holds
// one polygon, a panel of the sign over the track (no other polygon of the
// course lies wholly in one, so nothing else cycles), each switch's
// surfaces give one water entry per band and one tile entry per tile
// rectangle of every one of its objects, and the frames of every row the
// course steps are painted in colours that tell them apart.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "assets/course_start_fixture.h"
#include "assets/texture_pages.h"
#include "assets/track.h"
#include "race/race_state.h"
#include "race/courses/texture_animation.h"

namespace tarvex::testing {
namespace {

class MkDataAnimationTest : public CourseStartTest {
 protected:
  void SetUp() override {
    CourseStartTest::SetUp();
    kept_.KeepAll(TexAnimRows);
  }

  // The course's level start as a software race at 16 bits, clear and in
  // daylight.
  void StartCourse(int course) {
    UseSampleTree();
    Course = course;
    Weather = 0;
    TimeOfDay = 1;
    RenderMode = RENDER_SOFT;
    SBPP = 16;
    InitLevel();
  }

  // The object whose polygons hold polygon i (-1 when none does).
  static s32 ObjectOf(const TrackPolygon* p) {
    const s32 i = static_cast<s32>(p - TrackPolygons);
    for (s32 o = 0; o < VisObjCount; ++o) {
      if (i >= VisObj[o].firstPolygon && i < VisObj[o].firstPolygon + VisObj[o].polygonCount) return o;
    }
    return -1;
  }
};

TEST_F(MkDataAnimationTest, EveryRectangleHoldsOneSignPanelAndEverySwitchItsSurfaces) {
  for (int course = 1; course <= CourseCount; ++course) {
    SCOPED_TRACE("course " + std::to_string(course));
    StartCourse(course);
    const CourseTexAnimData* data = CourseTexAnimsOf(course);
    ASSERT_NE(data, nullptr);

    // The animation entries: one a rectangle, in registration order, all
    // the panels of one object.
    ASSERT_EQ(TexAnimCount, data->rectCount);
    std::set<s32> signs;
    for (s32 k = 0; k < data->rectCount; ++k) {
      const TexAnimEntry& e = TexAnimEntries[k];
      EXPECT_EQ(e.row, &TexAnimRows[data->rects[k].row]) << k;
      EXPECT_EQ(e.polygon->texAnim, k);
      EXPECT_EQ(e.polygon->page, TexAnimRows[data->rects[k].row].page);
      signs.insert(ObjectOf(e.polygon));
    }
    EXPECT_EQ(signs.size(), 1u) << "the panels are one object's";

    // The switched surfaces: each object of a switch gives both water bands
    // and all four tiles.
    s32 surfaces = 0;
    for (s32 i = 0; i < data->switchCount; ++i) {
      SCOPED_TRACE("switch " + std::to_string(i));
      s32 objects = 0;
      while (objects < 4 && data->switches[i].objects[objects] != NoObject) ++objects;
      const SwitchSurfaceSet& s = SwitchSurfaceSets[i];
      EXPECT_EQ(s.waterCount, 2 * objects);
      EXPECT_EQ(s.tileCount, 4 * objects);
      EXPECT_EQ(s.firstWater, TexAnimCount + surfaces);
      EXPECT_EQ(s.firstTile, s.firstWater + s.waterCount);
      surfaces += s.waterCount + s.tileCount;
      const std::set<s32> own(data->switches[i].objects, data->switches[i].objects + objects);
      for (s32 e = s.firstWater; e < s.firstTile + s.tileCount; ++e) {
        EXPECT_EQ(own.count(ObjectOf(TexAnimEntries[e].polygon)), 1u) << "entry " << e;
      }
    }
    EXPECT_EQ(SurfaceEntryCount, surfaces);
  }
}

TEST_F(MkDataAnimationTest, TheFramesOfEveryRowAreColoursApart) {
  for (int course = 1; course <= CourseCount; ++course) {
    SCOPED_TRACE("course " + std::to_string(course));
    StartCourse(course);
    const CourseTexAnimData* data = CourseTexAnimsOf(course);
    ASSERT_NE(data, nullptr);
    for (s32 r = 0; r < data->rowCount; ++r) {
      const s32 n = data->rows[r];
      // The factory's row 11 shows the bottom strip of its object page.
      if (course == 3 && n == 11) continue;
      SCOPED_TRACE("row " + std::to_string(n));
      const TexAnimRow& row = TexAnimRows[n];
      const u16* page = static_cast<const u16*>(TPageSlot[row.page]);
      ASSERT_NE(page, nullptr);
      std::set<u16> texels;
      const s32 frames = TexAnimRowTable[static_cast<std::size_t>(n)].frameCount;
      for (s32 k = 0; k < frames; ++k) {
        texels.insert(page[(row.frames[k].v / 65536 + 6) * 256 + row.frames[k].u / 65536 + 1]);
      }
      EXPECT_EQ(static_cast<s32>(texels.size()), frames);
    }
  }
}

}  // namespace
}  // namespace tarvex::testing
