// Each course's own scenery: its level-start set-up, per-frame update and
// per-frame motion, which InitCourseObjects, UpdateCourseObjects and
// AnimateCourseObjects call for the course being raced.
//
// Each runs the steps every course shares (race/course_scenery.h) for the
// course's roles: the phases reset to the pad's rest height and the pad's
// glow set up; the glow's blink, the triggers and the item boxes' sparkles;
// the roles' motion. The course's own machinery, texture rows and switched
// surfaces are not built yet: each function leaves a placeholder where they
// go.
#pragma once

namespace tarvex {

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
