#include "emblem_map.h"

#include <algorithm>
#include <cmath>

#include "assets/file_formats.h"

namespace tarvex::mkdata {

namespace {

// The ground colour each course's emblem reflects.
Rgb GroundOf(int number) {
  switch (number) {
    case 1: return Rgb{60, 120, 60};    // island grass
    case 2: return Rgb{90, 90, 100};    // city stone
    case 3: return Rgb{130, 80, 40};    // factory rust
    case 4: return Rgb{110, 90, 60};    // ruin sand
    case 5: return Rgb{40, 140, 110};   // emerald
    case 0: return Rgb{120, 60, 150};   // the product's emblem on the title
    default: return Rgb{80, 80, 80};
  }
}

u8 Channel(double v) { return static_cast<u8>(std::clamp(std::lround(v), 0L, 255L)); }

}  // namespace

Canvas EmblemEnvironmentMap(int number) {
  const int w = EmblemWidth, h = EmblemHeight;
  Canvas map(w, h, Rgb{});
  const Rgb ground = GroundOf(number);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Rows above the middle face upward: sky, brightest at the horizon.
      double r, g, b;
      if (y < 60) {
        const double t = y / 60.0;
        r = 40 + 170 * t, g = 80 + 150 * t, b = 170 + 85 * t;
      } else if (y < 70) {
        r = 235, g = 235, b = 225;
      } else {
        const double t = (y - 70) / double(h - 70);
        r = ground.r * (1.0 - 0.7 * t), g = ground.g * (1.0 - 0.7 * t), b = ground.b * (1.0 - 0.7 * t);
      }
      // A soft highlight up to the left, and darker towards the rim of the
      // map, where the normals turn away from the viewer.
      const double hx = x - 44.0, hy = y - 38.0;
      const double glow = std::exp(-(hx * hx + hy * hy) / 90.0);
      const double cx = x - 63.5, cy = y - 63.5;
      const double dim = 1.0 - 0.35 * std::clamp((std::sqrt(cx * cx + cy * cy) - 40.0) / 24.0, 0.0, 1.0);
      r = r * dim + (255 - r * dim) * glow;
      g = g * dim + (255 - g * dim) * glow;
      b = b * dim + (255 - b * dim) * glow;
      map.Set(x, y, Rgb{Channel(r), Channel(g), Channel(b)});
    }
  }
  return map;
}

}  // namespace tarvex::mkdata
