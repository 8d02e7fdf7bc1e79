// The ruin course's own scenery: its level-start set-up, update and motion.
#include "race/course_machinery.h"

#include "race/course_scenery.h"
#include "race/texture_animation.h"
#include "shell/unbuilt.h"

namespace tarvex {

namespace {
constexpr s32 kCourse = 4;
}  // namespace

void InitRuinObjects() {
  InitCourseShared(kCourse);
  InitCourseTextureAnimations();
  Unbuilt("InitRuinObjects: gradient polygons, gates");
}

void UpdateRuinObjects() {
  UpdateCourseShared(kCourse);
  SpawnItemBoxSparkles(780, 981, 982);
  UpdateCourseTextureAnimations();
  Unbuilt("UpdateRuinObjects: gates");
}

void AnimateRuinObjects() { AnimateCourseRoles(CourseRolesOf(kCourse)); }

}  // namespace tarvex
