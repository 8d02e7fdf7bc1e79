#include "softrender/screen_fade.h"

#include <algorithm>

#include "display/framework.h"
#include "race/cameras/cameras.h"
#include "raster/palette.h"
#include "raster/polygon_functions.h"
#include "shell/loops.h"
#include "shell/tables.h"
#include "softrender/draw_list.h"

namespace tarvex {

const IrisPoint IrisWipeRing[64] = {
    // inner ring
    {0, 400}, {-78, 392}, {-153, 369}, {-222, 332}, {-282, 282}, {-332, 222}, {-369, 153},
    {-392, 78}, {-399, 0}, {-392, -78}, {-369, -153}, {-332, -222}, {-282, -282}, {-222, -332},
    {-153, -369}, {-78, -392}, {0, -399}, {78, -392}, {153, -369}, {222, -332}, {282, -282},
    {332, -222}, {369, -153}, {392, -78}, {399, 0}, {392, 78}, {369, 153}, {332, 222},
    {282, 282}, {222, 332}, {153, 369}, {78, 392},
    // outer ring
    {0, 500}, {-97, 490}, {-191, 461}, {-277, 415}, {-353, 353}, {-415, 277}, {-461, 191},
    {-490, 97}, {-499, 0}, {-490, -97}, {-461, -191}, {-415, -277}, {-353, -353}, {-277, -415},
    {-191, -461}, {-97, -490}, {0, -499}, {97, -490}, {191, -461}, {277, -415}, {353, -353},
    {415, -277}, {461, -191}, {490, -97}, {499, 0}, {490, 97}, {461, 191}, {415, 277},
    {353, 353}, {277, 415}, {191, 461}, {97, 490}};

void StepScreenFade() {
  if (FadeState == 1) {
    FadeLevel += FadeStep;
    if (FadeLevel > 0) {
      FadeLevel = 0;
      FadeState = 0;
    }
  } else {
    FadeLevel -= FadeStep;
    if (FadeLevel < -256) {
      FadeLevel = -256;
      FadeState = 0;
    }
  }
  if (SBPP == 8) SetFadedPalette();
}

void SetFadedPalette() {
  auto faded = [](u8 channel) { return static_cast<u8>(std::clamp(channel + FadeLevel, 0, 255)); };
  for (int i = 1; i < 256; ++i) {
    pal[i].peRed = faded(BasePalette[i].peRed);
    pal[i].peGreen = faded(BasePalette[i].peGreen);
    pal[i].peBlue = faded(BasePalette[i].peBlue);
  }
  if (TarvexPalette != nullptr) TarvexPalette->SetEntries(0, 1, 255, &pal[1]);
}

IrisRings IrisRingsOnScreen() {
  const s32 s = std::min<s32>(-FadeLevel * 300 / 256, 256);
  const s64 scale = 256 - s;
  const s32 a = 4095 - (FrameCount & 127) * 32;
  const s64 c = CosTable[a];
  const s64 sn = SinTable[a];

  IrisRings rings = {};
  for (int k = 0; k < 32; ++k) {
    s64 ex = (scale * IrisWipeRing[k].x) >> 5;
    ex = ex * 320 / 240;
    const s64 ey = (scale * IrisWipeRing[k].y) >> 5;
    const s64 X = (ex * c - ey * sn) >> 6;
    const s64 Y = (ey * c + ex * sn) >> 6;
    rings.inner[k].x = ViewCentreX + static_cast<s32>((X * ViewScaleX) >> 20);
    rings.inner[k].y = ViewCentreY - static_cast<s32>((Y * ViewScaleY) >> 20);
  }
  for (int k = 0; k < 32; ++k) {
    const s64 x = IrisWipeRing[32 + k].x, y = IrisWipeRing[32 + k].y;
    const s64 X = (x * c - y * sn) / 4096;
    const s64 Y = (y * c + x * sn) / 4096;
    rings.outer[k].x = ViewCentreX + static_cast<s32>(X * ViewScaleX / 512);
    rings.outer[k].y = ViewCentreY - static_cast<s32>(Y * ViewScaleY / 512);
  }
  return rings;
}

void PXL_DrawIrisWipe() {
  if (SBPP == 8) return;
  const IrisRings rings = IrisRingsOnScreen();
  const IrisPoint* const inner = rings.inner;
  const IrisPoint* const outer = rings.outer;

  DrawVertex* const q = ScratchPoly.corner;
  for (int j = 0; j < 32; ++j) {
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
