// The city's slot machine: a cabinet beside the track whose three reel
// windows are polygons 119, 120 and 121 of its object, and the strip of
// symbols the reels scroll through on the city's page 8.
//
// The race's scenery code lays the reels' texture coordinates itself: the
// strip at u 64..95.99, a 32-texel window of it on each reel. Polygon 119
// runs its corners from the top left (the right-hand reel), 120 and 121
// from the bottom right (the left-hand and middle reels), as that code
// expects.
#pragma once

#include "canvas.h"
#include "course_plan.h"
#include "mesh.h"

namespace tarvex::mkdata {

// The kind of machinery that is the slot machine.
inline constexpr int SlotMachinery = 2;
inline constexpr int SlotMachinePolygons = 122;
inline constexpr int SlotMachineFirstReel = 119;
inline constexpr int ReelStripPage = 8;
inline constexpr int ReelStripLeft = 64;
inline constexpr int ReelSymbolCount = 7;  // one every 32 texels, v 0..223
inline constexpr int ReelSymbolSize = 32;

// The cabinet, facing `inward` (toward the track).
void BuildSlotMachine(Mesh& m, const CoursePlan& plan, Vec3 inward);
// The symbols, painted into the page (the first again at v 224, so that a
// window past the end of the strip shows its start).
void PaintReelStrip(Canvas& page);

}  // namespace tarvex::mkdata
