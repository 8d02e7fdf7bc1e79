// The island course's own scenery: its level-start set-up, update and motion.
#include "race/courses/island_scenery.h"

#include <utility>

#include "race/courses/course_machinery.h"
#include "race/courses/course_scenery.h"
#include "race/courses/texture_animation.h"

namespace tarvex {

s32 IslandSpinAngle = 0;

void InitIslandObjects() {
  InitCourseShared(COURSE_ISLAND);
  IslandSpinAngle = 0;
  // Two polygons whose picture is laid upside down in the course data: each
  // corner takes the coordinates of the corner opposite it.
  for (s32 offset : IslandTurnedPolygons) {
    if (TrackPolygon* p = CourseObjectPolygon(IslandTurnedObject, offset)) {
      std::swap(p->uv[0], p->uv[2]);
      std::swap(p->uv[1], p->uv[3]);
    }
  }
  InitCourseTextureAnimations();
}

void UpdateIslandObjects() {
  UpdateCourseShared(COURSE_ISLAND);
  // The island has two boxes; the third sparkle slot repeats the first box.
  SpawnItemBoxSparkles(601, 500, 601);
  UpdateCourseTextureAnimations();
}

void AnimateIslandObjects() {
  AnimateCourseRoles(CourseRolesOf(COURSE_ISLAND));
  IslandSpinAngle += IslandSpinStep;
  if (IslandSpinAngle > 4094) IslandSpinAngle = 0;
  for (s32 id : IslandSpinners) {
    if (TrackObject* o = CourseObject(id)) o->rotY = static_cast<s16>(IslandSpinAngle);
  }
}

void StepIslandTextures() {
  StepTextureAnimation(1);
  StepTextureAnimation(2);
  ApplyTextureAnimations();
}

}  // namespace tarvex
