/*
 * Blacks out parts of the back buffer, with ClearRows as the one worker that clips and writes. The
 * other functions only choose the rectangle, the row step and the pixel size. The buffer must be
 * locked when they run: with a null SurfacePtr no pixel is written.
 */
#include "softrender/screen_passes.h"

#include <algorithm>
#include <cstring>

#include "display/framework.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "base/settings.h"
#include "softrender/frame.h"

namespace tarvex {

namespace {

// Zeroes `rows` rows of `width` pixels from (x, y), `step` rows apart, as
// much of it as lies on the screen.
void ClearRows(s32 x, s32 y, s32 width, s32 rows, s32 step, s32 bytesPerPixel) {
  if (SurfacePtr == nullptr) return;
  const s32 x0 = std::max(x, 0);
  const s32 x1 = std::min(x + width, SWIDTH);
  if (x1 <= x0) return;
  u8* const base = static_cast<u8*>(SurfacePtr);
  for (s32 i = 0; i < rows; ++i) {
    const s32 row = y + i * step;
    // A row above the screen is skipped because later ones may still reach it; one past the bottom
    // ends the loop, since rows only grow.
    if (row < 0) continue;
    if (row >= SHEIGHT) break;
    // Rows lie TWIDTH pixels apart, which need not equal the visible SWIDTH.
    std::memset(base + (std::ptrdiff_t(row) * TWIDTH + x0) * bytesPerPixel, 0,
                std::size_t(x1 - x0) * bytesPerPixel);
  }
}

s32 BytesPerPixel() { return SBPP == 8 ? 1 : 2; }

// One view gets no line, two views get one by SplitSideBySide, and three or more get both.
void DrawBorders(s32 bytesPerPixel) {
  const bool horizontal = (ViewCount == 2 && SplitSideBySide == 0) || ViewCount > 2;
  const bool vertical = (ViewCount == 2 && SplitSideBySide == 1) || ViewCount > 2;
  if (horizontal) {
    const s32 half = SHEIGHT <= 240 ? 1 : 2;
    // Centred on the middle: SHEIGHT 480 clears rows 238 to 241.
    ClearRows(0, SHEIGHT / 2 - half, SWIDTH, 2 * half, 1, bytesPerPixel);
  }
  if (vertical) {
    const s32 half = SWIDTH <= 320 ? 1 : 2;
    ClearRows(SWIDTH / 2 - half, 0, 2 * half, SHEIGHT, 1, bytesPerPixel);
  }
}

}  // namespace

void PXL_ClearScreenBuffer() {
  ClearRows(0, 0, SWIDTH, SHEIGHT, 1, BytesPerPixel());
  --ScreenClearCount;
}

void PXL_DrawSplitScreenBorders() {
  if (SBPP == 8) return PXL_DrawSplitScreenBorders8();
  DrawBorders(2);
}

void PXL_DrawSplitScreenBorders8() { DrawBorders(1); }

void PXL_ClearEmptyQuadrant() {
  if (GameSettings.Interlace) {
    // Half the rows at step 2 span the same quarter: a 480-row view clears 120 rows over a height
    // of 240.
    ClearRows(ScreenCentreX, ScreenCentreY, GameViewWidth / 2, GameViewHeight / 4, 2,
              BytesPerPixel());
  } else {
    ClearRows(ScreenCentreX, ScreenCentreY, GameViewWidth / 2, GameViewHeight / 2, 1,
              BytesPerPixel());
  }
}

void PXL_ClearInterlaceRows() {
  ClearRows(GameViewLeft, GameViewTop + 1, GameViewWidth, GameViewHeight / 2, 2, BytesPerPixel());
}

}  // namespace tarvex
