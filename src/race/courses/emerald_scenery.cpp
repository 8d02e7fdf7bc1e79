// The emerald course's own scenery: its level-start set-up, update and motion.
#include "race/courses/emerald_scenery.h"

#include "race/courses/course_machinery.h"
#include "race/courses/course_scenery.h"
#include "race/courses/texture_animation.h"

namespace tarvex {

namespace {
constexpr s32 kEmeraldCourse = 5;
}  // namespace

void InitEmeraldObjects() {
  InitCourseShared(kEmeraldCourse);
  InitCourseTextureAnimations();
}

void UpdateEmeraldObjects() {
  UpdateCourseShared(kEmeraldCourse);
  UpdateCourseTextureAnimations();
}

// The pad's bob and sway; the course has no boxes, tokens or emeralds.
void AnimateEmeraldObjects() { AnimateCourseRoles(CourseRolesOf(kEmeraldCourse)); }

void StepEmeraldTextures() {}

}  // namespace tarvex
