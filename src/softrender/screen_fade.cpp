/*
 * Moves FadeLevel between -256 and 0, one FadeStep per call, and shows it in one of two ways by
 * colour depth. At 8 bits each step also rebuilds the palette; at other depths the iris wipe
 * paints a ring of 32 flat quads and leaves the palette alone.
 */
#include "softrender/screen_fade.h"

#include <algorithm>

#include "display/framework.h"
#include "race/cameras/cameras.h"
#include "raster/palette.h"
#include "raster/polygon_functions.h"
#include "scene/screen_overlays.h"
#include "softrender/draw_list.h"

namespace tarvex {

void StepScreenFade() {
  if (FadeState == 1) {
    FadeLevel += FadeStep;
    if (FadeLevel > 0) {
      FadeLevel = 0;
      FadeState = 0;
    }
  } else {
    // Every state but 1 lands here, 0 included, so a call with no fade running would still lower
    // the level.
    FadeLevel -= FadeStep;
    if (FadeLevel < -256) {
      FadeLevel = -256;
      FadeState = 0;
    }
  }
  if (SBPP == 8) SetFadedPalette();
}

void SetFadedPalette() {
  // The sum is a signed int, so it can go below 0 before the clamp: channel 100 gives 60 at level
  // -40 and 0 at -128.
  auto faded = [](u8 channel) { return static_cast<u8>(std::clamp(channel + FadeLevel, 0, 255)); };
  for (int i = 1; i < 256; ++i) {
    pal[i].peRed = faded(BasePalette[i].peRed);
    pal[i].peGreen = faded(BasePalette[i].peGreen);
    pal[i].peBlue = faded(BasePalette[i].peBlue);
  }
  if (TarvexPalette != nullptr) TarvexPalette->SetEntries(0, 1, 255, &pal[1]);
}

void PXL_DrawIrisWipe() {
  if (SBPP == 8) return;
  const IrisRings rings = IrisRingsOnScreen();
  const IrisPoint* const inner = rings.inner;
  const IrisPoint* const outer = rings.outer;

  DrawVertex* const q = ScratchPoly.corner;
  for (int j = 0; j < 32; ++j) {
    // Wraps 32 to 0, so the last quad closes the ring.
    const int n = (j + 1) % 32;
    q[0].x = inner[j].x, q[0].y = inner[j].y;
    q[1].x = outer[j].x, q[1].y = outer[j].y;
    q[2].x = outer[n].x, q[2].y = outer[n].y;
    q[3].x = inner[n].x, q[3].y = inner[n].y;
    if (PolygonOffView(ScratchPoly, 4)) continue;
    pRender->FlatQuad(&q[0], &q[1], &q[2], &q[3], 0);
  }
}

}  // namespace tarvex
