// The factory course's own scenery: its level-start set-up, update and motion.
#include "race/course_machinery.h"

#include "race/course_scenery.h"
#include "race/texture_animation.h"
#include "shell/unbuilt.h"

namespace tarvex {

namespace {
constexpr s32 kCourse = 3;
}  // namespace

void InitFactoryObjects() {
  InitCourseShared(kCourse);
  InitCourseTextureAnimations();
  Unbuilt("InitFactoryObjects: debris, emerald gates");
}

void UpdateFactoryObjects() {
  UpdateCourseShared(kCourse);
  SpawnItemBoxSparkles(778, 979, 980);
  UpdateCourseTextureAnimations();
  Unbuilt("UpdateFactoryObjects: debris, emerald sequences, vent, dispenser, panel");
}

void AnimateFactoryObjects() { AnimateCourseRoles(CourseRolesOf(kCourse)); }

}  // namespace tarvex
