// The animated textures of a sample course: a sign over the track just past
// the start line with one panel for each texture rectangle the course's
// scenery code animates (race/courses/texture_animation_tables.h), and the pictures
// of the frames those rectangles cycle through, each frame in a colour of
// its own with its frame number, on the pages the rows show.
//
// Pages given over to the animations: the city's page 8 (its page 0 is the
// same picture, so the city floor is on page 7), the factory's pages 2 and
// 14 (its decor is on page 5), the ruin's page 4 and the island's page 12.
// The frames of row 0 are on the scenery page and those of the island's
// row 1 on the island floor page, whose cells are half height to leave them
// room. The factory's row 11 shows its frames from the bottom strip of the
// object page as it is.
#pragma once

#include "canvas.h"
#include "course_plan.h"
#include "mesh.h"

namespace tarvex::mkdata {

// The sign: its polygons about its pivot, which is returned in `pivot`.
Mesh AnimationSign(const CoursePlan& plan, Vec3& pivot);
// Where it stands along the lap, and the height of its panels' lower edge.
inline constexpr double AnimationSignDistance = 600;
inline constexpr double AnimationSignLift = 110;
inline constexpr double AnimationSignPanelHeight = 90;

// The frames of row 0, painted into the scenery page.
void PaintSceneryPageFrames(Canvas& page);
// Whether the course's floor page holds animation frames (its cells are
// then half height), and those frames painted into it.
bool FloorPageHoldsFrames(const CoursePlan& plan);
void PaintFloorPageFrames(const CoursePlan& plan, Canvas& page);
// The picture of page `page` of the course when it is a page given over to
// the animations (false otherwise).
bool AnimationPage(const CoursePlan& plan, int page, Canvas& out);

// The colour frame k of row n is painted in (its background).
Rgb AnimationFrameColour(int row, int frame);

}  // namespace tarvex::mkdata
