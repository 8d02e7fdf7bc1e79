// Each course's own scenery: its level-start set-up, per-frame update and
// per-frame motion, which InitCourseObjects, UpdateCourseObjects and
// AnimateCourseObjects call for the course being raced.
//
// Each runs the steps every course shares (race/courses/course_scenery.h) for the
// course's roles: the phases reset to the pad's rest height and the pad's
// glow set up; the glow's blink, the triggers and the item boxes' sparkles;
// the roles' motion; then the course's texture rows and switched surfaces,
// and its own machinery (race/<course>_scenery.cpp).
#pragma once

#include "platform/types.h"

namespace tarvex {

// The start of every course's set-up: the phases from the pad's rest height
// (0 when the course has no pad) and the pad's glow.
void InitCourseShared(s32 course);
// The start of every course's update: the glow's blink and the triggers.
void UpdateCourseShared(s32 course);

void InitIslandObjects();
void InitCityObjects();
void InitFactoryObjects();
void InitRuinObjects();
void InitEmeraldObjects();

void UpdateIslandObjects();
void UpdateCityObjects();
void UpdateFactoryObjects();
void UpdateRuinObjects();
void UpdateEmeraldObjects();

void AnimateIslandObjects();
void AnimateCityObjects();
void AnimateFactoryObjects();
void AnimateRuinObjects();
void AnimateEmeraldObjects();

}  // namespace tarvex
