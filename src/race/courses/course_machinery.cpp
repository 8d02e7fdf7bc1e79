/*
 * Gives a course's set-up and update their shared start; course must lie in 0 to 5, as it indexes
 * the trigger table directly.
 */
#include "race/courses/course_machinery.h"

#include "race/courses/course_scenery.h"

namespace tarvex {

void InitCourseShared(s32 course) {
  const CourseRoles& roles = CourseRolesOf(course);
  const TrackObject* pad = CourseObject(roles.pad);
  ResetObjectPhases(pad != nullptr ? pad->pivotY : 0);
  InitPadGlow(roles.pad);
}

void UpdateCourseShared(s32 course) {
  BlinkPadGlow(CourseRolesOf(course).pad);
  HandleTriggersAllRacers(CourseTriggers[course]);
}

}  // namespace tarvex
