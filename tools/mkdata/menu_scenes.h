// The two 3D scenes of the front end, in the geometry format of the courses
// (objects only), with the pages their models are drawn with.
//
// bin\titles\titles3.bin, the title scene: objects 2, 3, 4, 5 and 0 are the
// block letters S, T, A, R, T that the title shows in that order along its
// top, textured from bin\titles\titles00.raw (page 0), which also holds the
// title card in texels (0, 200)-(224, 256). Object 1 is empty.
//
// bin\option\option3.bin, the menu scene, 24 objects, drawn on the pages the
// options scene loads (MenuScenePages):
//   objects 0 to 4: the course previews (ruin, factory, island, city,
//        emerald): the course's loop with its landmarks (each on a small
//        patch of ground) and name sign, on the course's own floor and wall
//        pages where the scene loads them
//   5    a stopwatch (time attack)      6, 7  a stopwatch with a forward and
//   8    two balloons (balloon hunts)         a backward arrow (normal and
//   9    five racing cars in a ring           reverse laps)
//   10   a racing car (single race)     21    two racing cars (multiplayer,
//   22   a chequered flag (race)              network)
//   23   a cog (options)                11-20 empty
// The menu models sit over the middle of the screen, where the menus place
// them at camera-space (0, 0, 1024), and keep clear of the caption under
// them through the whole turn.
#pragma once

#include "assets/file_formats.h"
#include "canvas.h"
#include "course_plan.h"

namespace tarvex::mkdata {

GeometryFile TitleScene();
Canvas TitleScenePage();  // bin\titles\titles00.raw

// The pages 0-16 that the options scene loads, by page number.
inline constexpr int MenuScenePageCount = 17;
extern const char* const MenuScenePages[MenuScenePageCount];
inline constexpr int MenuSceneObjectCount = 24;

// plans[c - 1] is the plan of course c.
GeometryFile MenuScene(const CoursePlan* plans);
Canvas MenuScenePage();  // bin\option\option00.raw (page 13)

}  // namespace tarvex::mkdata
