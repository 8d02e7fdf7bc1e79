// The course light: the sun's place in the sky picture and the light colour
// of each course for every weather and time of day, chosen when the course's
// sky is loaded. The course set-up tints the track and the characters with
// the colour; the character lighting turns the sun's place into the light's
// direction; the rainbow is painted opposite the sun.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Per table row, nine entries (3 x weather + time slot): the sun's column in
// a 3328-pixel-wide sky picture and a second value the sky drawing reads.
struct ParallaxLight {
  s16 sunX;
  s16 sunY;
};
inline constexpr int CourseLightRows = 5;
inline constexpr int CourseLightEntries = 9;
extern const ParallaxLight ParallaxLightTable[CourseLightRows][CourseLightEntries];
extern const u8 ParallaxLightColours[CourseLightRows][CourseLightEntries][3];

// The sun column of the chosen entry, and its colour stretched to 0-255.
extern s32 LightSourceX;
extern s32 CourseLight[3];

// The table row of course 1-5 (0, 1, 3, 2, 4), -1 for any other.
s32 CourseLightRow(s32 course);
// The entry of a row for a weather and time of day: 3 x weather + 1 by day,
// + 2 at night, + 0 at dusk; always 0 on the emerald course.
s32 CourseLightEntry(s32 course, s32 weather, s32 timeOfDay);

// Logs "SetParallaxLightSource"; sets LightSourceX and CourseLight for the
// current Course, Weather and TimeOfDay.
void SetParallaxLightSource();

}  // namespace tarvex
