// The course's fixed shadows as both renderers draw them: on the factory the
// two moving objects' floor shadows first, each searched from a point 32
// units above the object's pivot, then the shadow quads of the objects
// shown, in the course's order.
#include "scene/course_shadows.h"

#include <gtest/gtest.h>

#include <vector>

#include "assets/track.h"
#include "race/courses/course_scenery.h"
#include "race/race_state.h"
#include "support/saved_globals.h"

namespace tarvex {
namespace {

struct ShadowCall {
  s32 quad;  // the index in ObjectShadowQuads, or -1 for an object shadow
  s32 x, y, z, size;
  bool operator==(const ShadowCall&) const = default;
};
std::ostream& operator<<(std::ostream& os, const ShadowCall& c) {
  return os << "{" << c.quad << ": " << c.x << ", " << c.y << ", " << c.z << ", " << c.size << "}";
}

std::vector<ShadowCall>& ShadowCalls() {
  static std::vector<ShadowCall> calls;
  return calls;
}
void RecordShadowQuad(GroundQuad* q) {
  ShadowCalls().push_back({static_cast<s32>(q - ObjectShadowQuads), 0, 0, 0, 0});
}
void RecordObjectShadow(s32 x, s32 y, s32 z, s32 size) { ShadowCalls().push_back({-1, x, y, z, size}); }

class CourseShadowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_.KeepAll(Course, VisObj, VisObjCount);
    objects_.assign(1016, TrackObject{});
    for (TrackObject& o : objects_) o.radius = 100;
    VisObj = objects_.data();
    VisObjCount = static_cast<s32>(objects_.size());
    ShadowCalls().clear();
  }
  void TearDown() override { ShadowCalls().clear(); }
  static std::vector<ShadowCall> Shadows(s32 course) {
    ShadowCalls().clear();
    Course = course;
    DrawCourseShadows(RecordShadowQuad, RecordObjectShadow);
    return ShadowCalls();
  }
  testing::SavedGlobals kept_;
  std::vector<TrackObject> objects_;
};

TEST_F(CourseShadowsTest, TheFactorysMovingObjectsCastTheirShadowFrom32UnitsAboveTheirPivots) {
  // The second emerald (777) and the first (781), their pivots apart from
  // their positions, which the shadow does not follow.
  objects_[777].pivotX = -100, objects_[777].pivotY = 500, objects_[777].pivotZ = 300;
  objects_[777].x = 11, objects_[777].y = 22, objects_[777].z = 33;
  objects_[781].pivotX = 250, objects_[781].pivotY = -40, objects_[781].pivotZ = -75;
  objects_[781].x = -44, objects_[781].y = 55, objects_[781].z = -66;
  // In 20.12: -100 x 4096 = -409600, (500 + 32) x 4096 = 2179072,
  // 300 x 4096 = 1228800; 250 x 4096 = 1024000, (-40 + 32) x 4096 = -32768,
  // -75 x 4096 = -307200. Half size 32.
  const std::vector<ShadowCall> want = {
      {-1, -409600, 2179072, 1228800, 32}, {-1, 1024000, -32768, -307200, 32},
      {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {3, 0, 0, 0, 0},
      {4, 0, 0, 0, 0}, {7, 0, 0, 0, 0}, {8, 0, 0, 0, 0}, {9, 0, 0, 0, 0},
  };
  EXPECT_EQ(Shadows(3), want);

  // A hidden object casts none; the other still does.
  objects_[777].radius = -1;
  const std::vector<ShadowCall> got = Shadows(3);
  ASSERT_EQ(got.size(), 9u);
  EXPECT_EQ(got[0], want[1]);
  objects_[777].radius = 100;

  // No other course has object shadows.
  for (s32 course : {1, 2, 4, 5}) {
    for (const ShadowCall& c : Shadows(course)) EXPECT_NE(c.quad, -1) << "course " << course;
  }
}

}  // namespace
}  // namespace tarvex
