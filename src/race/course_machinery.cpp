#include "race/course_machinery.h"

#include "race/course_scenery.h"
#include "race/texture_animation.h"
#include "shell/unbuilt.h"

namespace tarvex {

namespace {

constexpr s32 kIsland = 1, kCity = 2, kFactory = 3, kRuin = 4, kEmerald = 5;

// The start of every course's set-up: the phases from the pad's rest height
// (0 when the course has no pad) and the pad's glow.
void InitShared(s32 course) {
  const CourseRoles& roles = CourseRolesOf(course);
  const TrackObject* pad = CourseObject(roles.pad);
  ResetObjectPhases(pad != nullptr ? pad->pivotY : 0);
  InitPadGlow(roles.pad);
}

// The start of every course's update: the glow's blink and the triggers.
void UpdateShared(s32 course) {
  BlinkPadGlow(CourseRolesOf(course).pad);
  HandleTriggersAllRacers(CourseTriggers[course]);
}

}  // namespace

void InitIslandObjects() {
  InitShared(kIsland);
  InitCourseTextureAnimations();
  Unbuilt("InitIslandObjects: turned polygons");
}
void InitCityObjects() {
  InitShared(kCity);
  InitCourseTextureAnimations();
  Unbuilt("InitCityObjects: loose pieces, slot machine");
}
void InitFactoryObjects() {
  InitShared(kFactory);
  InitCourseTextureAnimations();
  Unbuilt("InitFactoryObjects: debris, emerald gates");
}
void InitRuinObjects() {
  InitShared(kRuin);
  InitCourseTextureAnimations();
  Unbuilt("InitRuinObjects: gradient polygons, gates");
}
void InitEmeraldObjects() {
  InitShared(kEmerald);
  InitCourseTextureAnimations();
}

void UpdateIslandObjects() {
  UpdateShared(kIsland);
  // The island has two boxes; the third sparkle slot repeats the first box.
  SpawnItemBoxSparkles(601, 500, 601);
  UpdateCourseTextureAnimations();
}
void UpdateCityObjects() {
  UpdateShared(kCity);
  SpawnItemBoxSparkles(992, 991, 707);
  UpdateCourseTextureAnimations();
  Unbuilt("UpdateCityObjects: loose pieces, slot machine");
}
void UpdateFactoryObjects() {
  UpdateShared(kFactory);
  SpawnItemBoxSparkles(778, 979, 980);
  UpdateCourseTextureAnimations();
  Unbuilt("UpdateFactoryObjects: debris, emerald sequences, vent, dispenser, panel");
}
void UpdateRuinObjects() {
  UpdateShared(kRuin);
  SpawnItemBoxSparkles(780, 981, 982);
  UpdateCourseTextureAnimations();
  Unbuilt("UpdateRuinObjects: gates");
}
void UpdateEmeraldObjects() {
  UpdateShared(kEmerald);
  UpdateCourseTextureAnimations();
}

void AnimateIslandObjects() {
  AnimateCourseRoles(CourseRolesOf(kIsland));
  Unbuilt("AnimateIslandObjects: turning objects");
}
void AnimateCityObjects() { AnimateCourseRoles(CourseRolesOf(kCity)); }
void AnimateFactoryObjects() { AnimateCourseRoles(CourseRolesOf(kFactory)); }
void AnimateRuinObjects() { AnimateCourseRoles(CourseRolesOf(kRuin)); }
void AnimateEmeraldObjects() { AnimateCourseRoles(CourseRolesOf(kEmerald)); }

}  // namespace tarvex
