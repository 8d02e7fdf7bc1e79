// The course palettes that the course set-ups and the results screen
// install: the built-in ones fitted to each course's pictures
// (raster/builtin_palettes.h).
#include "raster/builtin_palettes.h"
#include "raster/palette.h"

namespace tarvex {

const u8* CoursePalette(s32 course, bool snow) {
  if (course < 1 || course > 5) return nullptr;
  if (course == 5) return CoursePalettes[8].data();
  return CoursePalettes[2 * (course - 1) + (snow ? 1 : 0)].data();
}

}  // namespace tarvex
