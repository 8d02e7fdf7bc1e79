/*
 * Draws weather art from fixed formulas: one function returns a fresh canvas, the other paints
 * into the caller's page.
 */
#include "weather_pictures.h"

#include <algorithm>

namespace tarvex::mkdata {

Canvas RainbowPicture() {
  Canvas r(256, 256, Rgb{0, 0, 0});
  // Seven bands from red outside to violet inside.
  const Rgb bands[7] = {{230, 40, 40}, {240, 140, 30}, {240, 230, 40}, {60, 200, 60},
                        {50, 120, 230}, {70, 50, 180}, {150, 60, 200}};
  constexpr int CentreX = -320, CentreY = 360, Outer = 545, Band = 10;
  // Bands touch without gaps: b = 0 spans radii 535 to 545, b = 6 spans 475 to 485.
  for (int b = 0; b < 7; ++b) r.Ring(CentreX, CentreY, Outer - (b + 1) * Band, Outer - b * Band, bands[b]);
  return r;
}

void DrawSplashCells(Canvas& p) {
  p.FillRect(128, 120, 64, 24, Rgb{0, 0, 0});
  for (int n = 0; n < 8; ++n) {
    const int x = 128 + 16 * (n & 3) + 8, y = 120 + 12 * (n / 4) + 10;
    const u8 level = static_cast<u8>(230 - n * 20);
    const Rgb drop{static_cast<u8>(level * 3 / 4), static_cast<u8>(level * 7 / 8), level};
    const int spread = 1 + n * 5 / 7;  // 1 to 6 texels out
    // Rises 2, 3, 4, 5, then falls 5, 4, 3, 2; the middle drop sits one texel higher.
    const int rise = n < 4 ? 2 + n : 9 - n;
    for (int k = -1; k <= 1; ++k) p.Disc(x + k * spread, y - rise - (k == 0 ? 1 : 0), 1, drop);
    p.Line(x - spread, y, x + spread, y, 2, drop);
  }
}

}  // namespace tarvex::mkdata
