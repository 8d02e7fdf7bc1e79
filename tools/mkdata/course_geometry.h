// The geometry file of a sample course: the floor and the two walls of each
// segment as sections (with the segment's rings as their points), the
// objects at every number up to the course's object count (the pick-ups,
// machinery and switch surfaces at their fixed numbers, trackside posts, the
// deck over the track, the driving features, the pillars under the raised
// balloon markers and scenery in between), and the seven path lists.
#pragma once

#include "assets/file_formats.h"
#include "course_plan.h"
#include "mesh.h"

namespace tarvex::mkdata {

// Texture cells of the course's own pages (see course_pictures.cpp).
// Floor page, 64 x 30 (64 x 15 where the page also holds animation frames).
Cell FloorCell(const CoursePlan& plan, int segment);
Cell StartLineCell(const CoursePlan& plan);  // floor page, the chequered strip
Cell WallCell(int segment);         // wall page, 64 x 32
Cell PostSignCell(int number);      // decor page, 32 x 32, numbers 0-31
Cell PropCell(int kind);            // decor page, 64 x 64, kinds 0-7
Cell ObjectCell(int kind);          // object page, see the page painter
enum ObjectCellKind { BoxFace, PadTop, PadSide, GlowA, GlowB, EmeraldFacet, BalloonFace, PanelFace,
                      SpringTop, BumperTop, LaunchTop,
                      TokenFace1 };  // token n: TokenFace1 + n - 1

// Sections come first: segment k has its floor at 3k, its right wall at
// 3k + 1 and its left wall at 3k + 2.
inline constexpr int SectionsPerSegment = 3;

// The course's geometry file; false (with a message on stderr) when the plan
// cannot be built (a role number below the sections or used twice).
bool BuildCourseGeometry(const CoursePlan& plan, GeometryFile& file);

}  // namespace tarvex::mkdata
