/*
 * Picks the current course's fixed shadows and hands each one to the caller's drawing callbacks,
 * so the choice and order of shadows do not depend on the renderer. Constant tables pair a shadow
 * quad with a track object, and a pair is skipped while its object is hidden or not loaded. A
 * separate floor query turns a world point into the height and normal that a floor-aligned shadow
 * needs.
 */
#include "scene/course_shadows.h"

#include <cstddef>

#include "assets/track.h"
#include "race/courses/course_scenery.h"
#include "race/race_state.h"
#include "race/ground/terrain.h"

namespace tarvex {

namespace {

// A shadow square and the track object it lies under.
struct CourseShadow {
  s32 quad, object;
};

// Entries are drawn in list order, not by quad number: quad 5 comes first here, if object 498 is
// shown.
constexpr CourseShadow kIslandShadows[] = {{5, 498}, {0, 606}, {1, 607}, {2, 502},
                                           {3, 604}, {4, 605}, {7, 601}, {8, 500}};
constexpr CourseShadow kCityShadows[] = {{5, 896},  {6, 897},  {0, 1015}, {1, 1014}, {2, 1013},
                                         {3, 1012}, {4, 898},  {7, 992},  {8, 991},  {9, 707}};
constexpr CourseShadow kFactoryShadows[] = {{0, 779}, {1, 981}, {2, 982}, {3, 983},
                                            {4, 984}, {7, 778}, {8, 979}, {9, 980}};
constexpr CourseShadow kRuinShadows[] = {{5, 807}, {6, 808}, {0, 783}, {1, 987}, {2, 988},
                                         {3, 989}, {4, 990}, {7, 780}, {8, 981}, {9, 982}};
// The factory's two moving objects that carry a floor-aligned shadow.
constexpr s32 kFactoryMovingShadowObjects[] = {777, 781};

// World units to 20.12 (wrapping as 32-bit values do).
s32 ToFx(s64 units) { return static_cast<s32>(units * 4096); }

// An object the shadows follow is shown; an index past the loaded course's
// objects counts as hidden.
bool ObjectShown(s32 object) { return object < VisObjCount && VisObj[object].radius != -1; }

template <std::size_t N>
void DrawShadowList(const CourseShadow (&list)[N], void (*quad)(GroundQuad*)) {
  for (const CourseShadow& s : list) {
    if (ObjectShown(s.object)) quad(&ObjectShadowQuads[s.quad]);
  }
}

}  // namespace

void DrawCourseShadows(void (*quad)(GroundQuad*), void (*objectShadow)(s32 x, s32 y, s32 z, s32 size)) {
  switch (Course) {
    case COURSE_ISLAND:
      DrawShadowList(kIslandShadows, quad);
      break;
    case COURSE_CITY:
      DrawShadowList(kCityShadows, quad);
      break;
    case COURSE_FACTORY:
      for (const s32 object : kFactoryMovingShadowObjects) {
        // This test must precede the VisObj access, since the index may lie past the loaded
        // objects.
        if (!ObjectShown(object)) continue;
        const TrackObject& o = VisObj[object];
        // The position is 20.12 but the size stays in whole units: a pivotY of 100 gives (100 +
        // 32) * 4096 = 540672.
        objectShadow(ToFx(o.pivotX), ToFx(s64{o.pivotY} + 32), ToFx(o.pivotZ), 32);
      }
      DrawShadowList(kFactoryShadows, quad);
      break;
    case COURSE_RUIN:
      DrawShadowList(kRuinShadows, quad);
      break;
    default:
      break;
  }
}

FloorUnderPoint FindFloorUnder(s32 x, s32 y, s32 z) {
  // The ground search takes y downwards, hence the negation, done in 64 bits so that the lowest
  // s32 does not overflow.
  const s32 ground = FindGroundPolygon(x, static_cast<s32>(-s64{y}), z);
  if (ground == 0) return {0, 0, 4096, 0};
  // FoundFloor and FoundFloorQuad describe the latest search, so read them before making another.
  // The quad number counts from the floor's first: firstQuad 40 and FoundFloorQuad 3 give edge 43.
  const FloorQuad q = CollEdgeAt(CollFloorAt(FoundFloor).firstQuad + FoundFloorQuad);
  // Only the vertical parts change sign, back to y up: a ground of -8192 becomes height 8192.
  return {static_cast<s32>(-s64{ground}), q.nx, -s64{q.ny}, q.nz};
}

}  // namespace tarvex
