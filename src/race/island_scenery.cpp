// The island course's own scenery: its level-start set-up, update and motion.
#include "race/course_machinery.h"

#include "race/course_scenery.h"
#include "race/texture_animation.h"
#include "shell/unbuilt.h"

namespace tarvex {

namespace {
constexpr s32 kCourse = 1;
}  // namespace

void InitIslandObjects() {
  InitCourseShared(kCourse);
  InitCourseTextureAnimations();
  Unbuilt("InitIslandObjects: turned polygons");
}

void UpdateIslandObjects() {
  UpdateCourseShared(kCourse);
  // The island has two boxes; the third sparkle slot repeats the first box.
  SpawnItemBoxSparkles(601, 500, 601);
  UpdateCourseTextureAnimations();
}

void AnimateIslandObjects() {
  AnimateCourseRoles(CourseRolesOf(kCourse));
  Unbuilt("AnimateIslandObjects: turning objects");
}

}  // namespace tarvex
