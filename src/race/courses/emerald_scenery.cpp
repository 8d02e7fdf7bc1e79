// The emerald course's own scenery: its level-start set-up, update and motion.
#include "race/courses/emerald_scenery.h"

#include "base/play_state.h"
#include "race/courses/course_machinery.h"
#include "race/courses/course_scenery.h"
#include "race/courses/texture_animation.h"

namespace tarvex {

void InitEmeraldObjects() {
  InitCourseShared(COURSE_EMERALD);
  InitCourseTextureAnimations();
}

void UpdateEmeraldObjects() {
  UpdateCourseShared(COURSE_EMERALD);
  UpdateCourseTextureAnimations();
}

// The pad's bob and sway; the course has no boxes, tokens or emeralds.
void AnimateEmeraldObjects() { AnimateCourseRoles(CourseRolesOf(COURSE_EMERALD)); }

void StepEmeraldTextures() {}

}  // namespace tarvex
