// The course palettes that the course set-ups and the results screen
// install: the built-in ones fitted to each course's pictures
// (raster/builtin_palettes.h).
#include "base/play_state.h"
#include "raster/builtin_palettes.h"
#include "raster/palette.h"

namespace tarvex {

const u8* CoursePalette(s32 course, bool snow) {
  if (course < COURSE_ISLAND || course > CourseCount) return nullptr;
  if (course == COURSE_EMERALD) return CoursePalettes[8].data();
  return CoursePalettes[2 * (course - 1) + (snow ? 1 : 0)].data();
}

}  // namespace tarvex
