#include "ambient_cells.h"

#include <algorithm>
#include <cmath>

namespace tarvex::mkdata {

void PaintVentPuffs(Canvas& page) {
  for (int a = 0; a < 12; ++a) {
    const int x = 64 + (a % 6) * 32, y = 128 + (a / 6) * 32;
    page.FillRect(x, y, 32, 32, KeyColour);
    // A cloud of three discs that swells and greys as it ages.
    const int r = 4 + a;
    const int grey = 230 - a * 8;
    const Rgb c{static_cast<u8>(grey), static_cast<u8>(grey), static_cast<u8>(std::min(grey + 10, 250))};
    const int spread = std::min(r / 2, 15 - r / 2);
    page.Disc(x + 16, y + 16, std::min(r, 15), c);
    page.Disc(x + 16 - spread, y + 18, std::min(r * 2 / 3, 15), Shade(c, 220));
    page.Disc(x + 16 + spread, y + 14, std::min(r * 2 / 3, 15), Shade(c, 240));
  }
}

void PaintTitleSparks(Canvas& page) {
  constexpr Rgb Glow{255, 236, 170};
  for (int a = 0; a < 4; ++a) {
    for (const int u : {128, 192}) {
      const int x = u + 16 * a, y = 176;
      page.FillRect(x, y, 16, 16, u == 128 ? Rgb{0, 0, 0} : KeyColour);
      // A star of two strokes round a core, shrinking and dimming with age.
      const int arm = 7 - a;
      const Rgb c = Shade(Glow, 256 - 40 * a);
      page.Line(x + 8 - arm, y + 8, x + 8 + arm, y + 8, 1, c);
      page.Line(x + 8, y + 8 - arm, x + 8, y + 8 + arm, 1, c);
      page.Disc(x + 8, y + 8, 3 - a / 2, Mix(c, Rgb{255, 255, 255}, 128));
    }
  }
}

}  // namespace tarvex::mkdata
