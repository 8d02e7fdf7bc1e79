// The collision block of a sample course, built from its plan in the
// terrain file's own records (the ones the game's loader reads):
//   - the floor: one strip of quads around the loop at the geometry's
//     heights (the rise and fall are its ramp), a floor polygon per segment,
//     on the course's start level. These are the block's first quads: quad
//     i runs from sample i to sample i + 1 (the computer racers' action
//     bytes are keyed by quad);
//   - a one-sided wall along each edge of every segment, its back to the
//     track;
//   - the deck over part of the track: a floor polygon on the level above
//     and its two rails, walls that exist on that level only;
//   - the driving features of course_features.h: the ramp up to the deck
//     (its rails on the deck's level, a wall around its underside on the
//     track's), the breakable, height-limited and push walls, the spring,
//     bumper and launch floors, and the channel section with its rows and
//     a floor over each;
//   - the tops of the pillars under the raised balloon markers
//     (course_markers.h), on the course's start level;
//   - the collision switches (armed): the gate's wall is the gate across the
//     ramp's foot; the others' trigger walls are in no cell list so that
//     they never stop a racer;
//   - the 32 x 32 grid of cell lists.
#pragma once

#include <vector>

#include "assets/file_formats.h"
#include "course_plan.h"
#include "platform/types.h"

namespace tarvex::mkdata {

TerrainFile BuildCollisionBlock(const CoursePlan& plan);

// The course's terrain file bin\extras\<course>.ter, through the shared
// writer; false (with a message on stderr) when the block passes a limit of
// the format or of the block it is loaded into.
bool CourseTerrainFile(const CoursePlan& plan, std::vector<u8>& bytes);

}  // namespace tarvex::mkdata
