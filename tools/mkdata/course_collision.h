// The collision block of a sample course, built from its plan in the
// terrain file's own records (the ones the game's loader reads):
//   - the floor: one strip of quads around the loop at the geometry's
//     heights (the rise and fall are its ramp), a floor polygon per segment,
//     on the course's start level;
//   - a one-sided wall along each edge of every segment, its back to the
//     track;
//   - the deck over part of the track: a floor polygon on the level above
//     and its two rails, walls that exist on that level only;
//   - the trigger walls of the collision switches (armed), in no cell list
//     so that they never stop a racer;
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
