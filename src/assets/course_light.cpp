/*
 * Looks up the sun's column and the light colour for the current course, weather and time of day.
 * SetParallaxLightSource turns the course into a row and the weather and time into an entry, then
 * reads two parallel tables with that one pair of indices, so both must keep the same layout.
 * Course, Weather and TimeOfDay have to be set before the call; the results stay in globals until
 * the next one.
 */
#include "assets/course_light.h"

#include "base/play_state.h"
#include "base/debug_log.h"

namespace tarvex {

// Rows: island, city, ruin, factory, emerald. Entries by 3 x weather + time
// slot (0 dusk, 1 day, 2 night); the emerald row has only entry 0.
const ParallaxLight ParallaxLightTable[CourseLightRows][CourseLightEntries] = {
    {{2644, 120}, {1576, 80}, {3080, 84}, {2068, 232}, {1972, 96}, {2940, 100}, {281, 208}, {1031, 121}, {2962, 59}},
    {{400, 168}, {928, 100}, {2924, 76}, {412, 180}, {882, 73}, {2928, 60}, {1738, 101}, {1804, 83}, {617, 71}},
    {{1662, 224}, {1607, 71}, {1474, 92}, {1648, 215}, {744, 72}, {2026, 90}, {1614, 231}, {1655, 95}, {1681, 107}},
    {{2104, 204}, {1664, 80}, {1648, 116}, {3113, 199}, {2188, 104}, {2036, 112}, {1244, 152}, {1960, 47}, {1103, 107}},
    {{832, 82}},
};

const u8 ParallaxLightColours[CourseLightRows][CourseLightEntries][3] = {
    {{238, 191, 135}, {68, 117, 254}, {186, 205, 206}, {226, 154, 185}, {153, 186, 163}, {34, 58, 43},
     {229, 178, 77}, {122, 150, 180}, {31, 39, 75}},
    {{218, 137, 82}, {217, 205, 236}, {45, 79, 77}, {176, 104, 125}, {146, 152, 184}, {108, 104, 124},
     {203, 128, 103}, {255, 251, 255}, {6, 8, 83}},
    {{255, 123, 33}, {199, 224, 243}, {63, 77, 80}, {185, 113, 67}, {158, 125, 126}, {121, 105, 117},
     {255, 192, 149}, {229, 203, 195}, {54, 39, 64}},
    {{255, 197, 111}, {99, 179, 254}, {19, 46, 11}, {81, 60, 91}, {234, 228, 204}, {65, 64, 109},
     {154, 121, 153}, {186, 220, 249}, {48, 46, 22}},
    {{128, 128, 128}},
};

s32 LightSourceX = 0;
s32 CourseLight[3] = {0, 0, 0};

s32 CourseLightRow(s32 course) {
  // Courses 3 and 4 swap rows, because the tables hold ruin before factory.
  static constexpr s32 Rows[CourseCount] = {0, 1, 3, 2, 4};
  return course >= COURSE_ISLAND && course <= CourseCount ? Rows[course - 1] : -1;
}

s32 CourseLightEntry(s32 course, s32 weather, s32 timeOfDay) {
  if (course == COURSE_EMERALD) return 0;
  const s32 slot = timeOfDay == 1 ? 1 : timeOfDay == 3 ? 2 : 0;
  const s32 entry = 3 * weather + slot;
  // Weather 2 at night gives 3 * 2 + 2 = 8, the last entry; a weather outside 0-2 falls back to
  // the weather 0 entry of the same time slot.
  return entry >= 0 && entry < CourseLightEntries ? entry : slot;
}

void SetParallaxLightSource() {
  DebugLog("SetParallaxLightSource\n");
  const s32 row = CourseLightRow(Course);
  // An unknown course leaves the previous light in place.
  if (row < 0) return;
  const s32 entry = CourseLightEntry(Course, Weather, TimeOfDay);
  LightSourceX = ParallaxLightTable[row][entry].sunX;
  const u8* colour = ParallaxLightColours[row][entry];
  s32 lo = colour[0], hi = colour[0];
  for (int c = 1; c < 3; ++c) {
    if (colour[c] < lo) lo = colour[c];
    if (colour[c] > hi) hi = colour[c];
  }
  // The colour is stretched so its smallest channel becomes 0 and its
  // largest 255; a grey becomes white.
  for (int c = 0; c < 3; ++c) {
    if (hi > lo) {
      // Island at dusk, {238, 191, 135}, has lo 135 and hi 238; green becomes 56 * 255 / 103 =
      // 138, so the light is {255, 138, 0}.
      CourseLight[c] = (colour[c] - lo) * 255 / (hi - lo);
    } else {
      // The emerald grey gives 128 * 255 / 128 = 255; the test on lo keeps black from dividing by
      // zero.
      CourseLight[c] = lo != 0 ? colour[c] * 255 / lo : 0;
    }
  }
}

}  // namespace tarvex
