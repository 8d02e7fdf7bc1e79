#include "race/course_machinery.h"

#include "race/course_scenery.h"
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
  Unbuilt("InitIslandObjects: turned polygons, texture rows, switched surfaces");
}
void InitCityObjects() {
  InitShared(kCity);
  Unbuilt("InitCityObjects: loose pieces, slot machine, texture rows, switched surfaces");
}
void InitFactoryObjects() {
  InitShared(kFactory);
  Unbuilt("InitFactoryObjects: debris, emerald gates, texture rows, switched surfaces");
}
void InitRuinObjects() {
  InitShared(kRuin);
  Unbuilt("InitRuinObjects: gradient polygons, gates, texture rows, switched surfaces");
}
void InitEmeraldObjects() {
  InitShared(kEmerald);
  Unbuilt("InitEmeraldObjects: texture rows, switched surfaces");
}

void UpdateIslandObjects() {
  UpdateShared(kIsland);
  // The island has two boxes; the third sparkle slot repeats the first box.
  SpawnItemBoxSparkles(601, 500, 601);
  Unbuilt("UpdateIslandObjects: texture rows, switched surfaces");
}
void UpdateCityObjects() {
  UpdateShared(kCity);
  SpawnItemBoxSparkles(992, 991, 707);
  Unbuilt("UpdateCityObjects: loose pieces, slot machine, texture rows, switched surfaces");
}
void UpdateFactoryObjects() {
  UpdateShared(kFactory);
  SpawnItemBoxSparkles(778, 979, 980);
  Unbuilt("UpdateFactoryObjects: debris, emerald sequences, vent, dispenser, panel, texture rows, "
          "switched surfaces");
}
void UpdateRuinObjects() {
  UpdateShared(kRuin);
  SpawnItemBoxSparkles(780, 981, 982);
  Unbuilt("UpdateRuinObjects: gates, texture rows, switched surfaces");
}
void UpdateEmeraldObjects() {
  UpdateShared(kEmerald);
  Unbuilt("UpdateEmeraldObjects: texture rows, switched surfaces");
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
