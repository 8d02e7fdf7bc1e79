// The city course's own scenery: its level-start set-up, update and motion.
#include "race/course_machinery.h"

#include "race/course_scenery.h"
#include "race/texture_animation.h"
#include "shell/unbuilt.h"

namespace tarvex {

namespace {
constexpr s32 kCourse = 2;
}  // namespace

void InitCityObjects() {
  InitCourseShared(kCourse);
  InitCourseTextureAnimations();
  Unbuilt("InitCityObjects: loose pieces, slot machine");
}

void UpdateCityObjects() {
  UpdateCourseShared(kCourse);
  SpawnItemBoxSparkles(992, 991, 707);
  UpdateCourseTextureAnimations();
  Unbuilt("UpdateCityObjects: loose pieces, slot machine");
}

void AnimateCityObjects() { AnimateCourseRoles(CourseRolesOf(kCourse)); }

}  // namespace tarvex
