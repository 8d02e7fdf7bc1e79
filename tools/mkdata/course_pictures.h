// The pictures of a sample course: its texture pages by role (floor, walls,
// decor, objects, the shared scenery page), the sky strips for every
// weather and time of day, the playfield tiles and tile map, the mini-map
// and the emblem. Every picture carries readable marks: grid lines, arrows,
// numbers and names, in the course's own colours.
#pragma once

#include <string>
#include <vector>

#include "canvas.h"
#include "course_plan.h"

namespace tarvex::mkdata {

Canvas FloorPage(const CoursePlan& plan);
Canvas WallPage(const CoursePlan& plan);
Canvas DecorPage(const CoursePlan& plan);
Canvas ObjectPage(const CoursePlan& plan);
Canvas SceneryPage();
// A labelled test card for a page no geometry of the sample uses.
Canvas TestCardPage(const std::string& name, const CourseTheme& theme);

// The 1664 x 128 sky strip of course 1-4 for weather 0-2 and time of day
// 0..3 (0 and 2 are both dusk), or of the emerald course.
Canvas SkyStrip(const CoursePlan& plan, int weather, int timeOfDay);

// The 320 x 384 picture of the 120 playfield tiles (12 rows of 10).
Canvas PlayfieldTiles(const CoursePlan& plan);
// Tile numbers of the playfield: tiles 30-39 are water (the colour key).
inline constexpr int WaterTile = 30;
// The 65536-byte tile map (rows 0-127 and columns 0-127 are used).
std::vector<u8> TileMap(const CoursePlan& plan);

Canvas MiniMap(const CoursePlan& plan);  // 96 x 80
Canvas Emblem(int number);               // 128 x 128, the emblem's environment map

}  // namespace tarvex::mkdata
