// general\: the pages every course shares (the two character pages, the two
// effects pages, the HUD page and the composite icon page), the weather
// sprite strips, the rainbow, and the 8-bit translucency mask tarvex.bit with
// its 16-bit page tarvex.raw.
#include <cmath>
#include <string>

#include "assets/file_formats.h"
#include "canvas.h"
#include "characters.h"
#include "sample_tree.h"
#include "tree_writer.h"

namespace tarvex::mkdata {

namespace {

constexpr double Pi = 3.14159265358979323846;
const Rgb White{250, 250, 250};
const Rgb Black{16, 16, 20};
const Rgb Yellow{250, 220, 40};

// The first effects page: sparkles, splash frames, particles, weather, the
// racers' shadows (cells (96, 208) and (192, 176)), the fixed magnet cell
// (128, 176); rows 240-255 are the gradient strip built at course set-up.
Canvas EffectsPage() {
  Canvas p(256, 256, KeyColour);
  for (int i = 0; i < 16; ++i) {  // sparkles, 16 x 16
    const int x = i * 16 + 8, r = 2 + i % 6;
    p.Line(x - r, 8, x + r, 8, 1, White);
    p.Line(x, 8 - r, x, 8 + r, 1, White);
    p.Disc(x, 8, 1 + i % 3, Yellow);
  }
  for (int f = 0; f < 8; ++f) {  // ripples of a sunk racer, 32 x 32 at (32f, 16)
    p.Ring(f * 32 + 16, 32, 4 + f, 6 + f, Rgb{150, 200, 250});
  }
  const char* names[8] = {"STAR", "RING", "PUFF", "SPARK", "DROP", "FLAKE", "SPLASH", "BUBBLE"};
  for (int i = 0; i < 8; ++i) {  // particles, 64 x 64 from row 48
    const int x = (i % 4) * 64 + 32, y = 48 + (i / 4) * 64 + 32;
    switch (i) {
      case 0:
        p.Triangle(x, y - 26, x - 22, y + 14, x + 22, y + 14, Yellow);
        p.Triangle(x, y + 26, x - 22, y - 14, x + 22, y - 14, Yellow);
        break;
      case 1: p.Ring(x, y, 18, 26, Rgb{250, 200, 40}); break;
      case 2: p.Disc(x, y, 24, Rgb{200, 200, 200}); break;
      case 3: p.Line(x - 24, y - 24, x + 24, y + 24, 5, Rgb{250, 160, 40}); break;
      case 4: p.Disc(x, y + 8, 12, Rgb{150, 190, 250}); p.Triangle(x, y - 24, x - 11, y + 6, x + 11, y + 6, Rgb{150, 190, 250}); break;
      case 5:
        for (int a = 0; a < 3; ++a) {
          const double t = a * Pi / 3;
          p.Line(x - static_cast<int>(24 * std::cos(t)), y - static_cast<int>(24 * std::sin(t)),
                 x + static_cast<int>(24 * std::cos(t)), y + static_cast<int>(24 * std::sin(t)), 3, White);
        }
        break;
      case 6: p.Ring(x, y, 14, 20, Rgb{170, 210, 250}); break;
      case 7: p.Ring(x, y, 20, 24, Rgb{200, 230, 250}); p.Disc(x - 8, y - 8, 4, White); break;
    }
    p.Text(x - 30, y - 30, names[i], 1, Black);
  }
  p.Disc(112, 224, 15, Rgb{40, 40, 40});   // shadow (96, 208)
  p.Disc(208, 192, 15, Rgb{40, 40, 40});   // shadow of the big characters (192, 176)
  p.Ring(160, 208, 22, 30, Rgb{250, 90, 200});  // the kept magnet (128, 176)
  p.Text(130, 178, "MAGNET", 1, White);
  for (int x = 0; x < 256; ++x) p.FillRect(x, 240, 1, 16, Rgb{static_cast<u8>(x), 80, static_cast<u8>(255 - x)});
  return p;
}

// The second effects page: the magnet aura's eight frames (64 x 64 cells in
// rows 0-127), the shields and the rain bubble.
Canvas MiscPage() {
  Canvas p(256, 256, KeyColour);
  for (int f = 0; f < 8; ++f) {
    const int x = (f % 4) * 64 + 32, y = (f / 4) * 64 + 32;
    p.Ring(x, y, 22, 28, Rgb{250, 80, 200});
    const double a = f * Pi / 4;
    p.Disc(x + static_cast<int>(25 * std::cos(a)), y + static_cast<int>(25 * std::sin(a)), 5, White);
    p.Text(x - 28, y - 28, Number(f), 1, White);
  }
  p.Ring(64, 192, 40, 56, Rgb{250, 230, 80});  // thunder shield
  p.Text(44, 188, "THUNDER", 1, Black);
  p.Ring(160, 208, 20, 30, Rgb{90, 170, 250});  // water shield (128-191, 176-239)
  p.Disc(160, 208, 19, Rgb{170, 210, 250});
  p.Text(134, 180, "WATER", 1, Black);
  return p;
}

// The HUD page: a font sheet (16 x 16 cells, characters 32-127), big digits
// and labels.
Canvas HudPage() {
  Canvas p(256, 256, KeyColour);
  for (int c = 32; c < 128; ++c) {
    const int i = c - 32, x = (i % 16) * 16, y = (i / 16) * 16;
    p.TextCentred(x + 8, y + 8, std::string(1, static_cast<char>(c)), 2, White);
  }
  for (int d = 0; d < 10; ++d) {
    p.FillRect(d * 24 + 1, 100, 22, 40, Rgb{20, 20, 60});
    p.TextCentred(d * 24 + 12, 120, Number(d), 3, Yellow);
  }
  const char* labels[4] = {"LAP", "RINGS", "PAUSE", "TIME"};
  for (int i = 0; i < 4; ++i) {
    p.FillRect(i * 64 + 2, 150, 60, 20, Rgb{20, 20, 60});
    p.TextCentred(i * 64 + 32, 160, labels[i], 1, White);
  }
  p.FillRect(0, 180, 256, 76, Rgb{30, 30, 70});
  p.TextCentred(128, 218, "HUD", 4, White);
  return p;
}

// The composite icon page: the emblem (0, 0), mini-map (128, 0) and weather
// strip (224, 0) are loaded over it; below them HUD digits, the name
// label's icon at (64, 157) and place numbers.
Canvas IconPage() {
  Canvas p(256, 256, KeyColour);
  p.FillRect(0, 0, 128, 128, Rgb{60, 60, 90});
  p.TextCentred(64, 64, "EMBLEM", 1, White);
  p.FillRect(128, 0, 96, 80, Rgb{40, 60, 40});
  p.TextCentred(176, 40, "MAP", 1, White);
  for (int d = 0; d < 10; ++d) p.TextCentred(d * 12 + 6, 140, Number(d), 2, Yellow);
  p.FillRect(64, 157, 8, 10, Yellow);  // the name label's pointer
  p.Triangle(64, 157, 71, 157, 67, 166, Rgb{250, 120, 20});
  for (int n = 1; n <= 5; ++n) p.TextOutlined(n * 36, 200, Number(n), 4, White, Black);
  return p;
}

// A weather sprite strip: seven 32 x 32 frames on the colour key.
Canvas WeatherStrip(bool snow) {
  Canvas s(WeatherStripWidth, WeatherStripHeight, KeyColour);
  for (int f = 0; f < 7; ++f) {
    const int y = f * 32 + 16;
    if (snow) {
      const int r = 4 + f;
      s.Line(16 - r, y, 16 + r, y, 1, White);
      s.Line(16, y - r, 16, y + r, 1, White);
      s.Line(16 - r * 7 / 10, y - r * 7 / 10, 16 + r * 7 / 10, y + r * 7 / 10, 1, White);
    } else {
      s.Ring(16, y, 2 + f * 2, 3 + f * 2, Rgb{170, 200, 250});
      s.Line(16, y - 12 + f, 16, y - 4 + f, 1, Rgb{200, 220, 250});
    }
  }
  return s;
}

Canvas Rainbow() {
  Canvas r(256, 256, KeyColour);
  const Rgb bands[7] = {{230, 40, 40}, {240, 140, 30}, {240, 230, 40}, {60, 200, 60},
                        {50, 120, 230}, {70, 50, 180}, {150, 60, 200}};
  for (int b = 0; b < 7; ++b) r.Ring(128, 255, 200 - b * 10, 210 - b * 10, bands[b]);
  return r;
}

// The 8-bit translucency mask: only blue counts (190 level 3, 158 level 2,
// 134 level 1, else 0); four bands of 64 rows, each labelled in red.
Canvas BlueScaleMask() {
  Canvas m(256, 256, Rgb{0, 0, 0});
  const u8 blue[4] = {BlueScaleLevel3, BlueScaleLevel2, BlueScaleLevel1, 0};
  for (int band = 0; band < 4; ++band) {
    m.FillRect(0, band * 64, 256, 64, Rgb{0, 0, blue[band]});
    m.TextCentred(128, band * 64 + 32, "LEVEL " + Number(3 - band), 3, Rgb{200, 0, blue[band]});
  }
  return m;
}

Canvas TitlePage() {
  Canvas p(256, 256, Rgb{20, 30, 80});
  p.VerticalGradient(0, 0, 256, 256, Rgb{20, 30, 90}, Rgb{120, 40, 120});
  p.TextOutlined(128, 100, "TARVEX", 6, Yellow, Black);
  p.TextCentred(128, 170, "SAMPLE DATA", 2, White);
  return p;
}

bool WritePicture(const std::string& root, const std::string& name, const Canvas& picture) {
  return WriteTreeFile(root, name, WriteRawPicture(picture.ToRaw()));
}

bool WritePage(const std::string& root, const std::string& name, const Canvas& page) {
  bool ok = WritePicture(root, name, page);
  for (const Page256Replacement& r : Page256Replacements) {
    if (name == r.raw) ok = ok && WriteTreeFile(root, r.page256, WritePage256File(ToPage256(page)));
  }
  return ok;
}

}  // namespace

bool WriteGeneral(const std::string& root) {
  bool ok = WritePage(root, "general\\player00.raw", CharacterPage(0));
  ok = ok && WritePage(root, "general\\player01.raw", CharacterPage(1));
  ok = ok && WritePage(root, "general\\misc00.raw", EffectsPage());
  ok = ok && WritePage(root, "general\\misc01.raw", MiscPage());
  ok = ok && WritePage(root, "general\\icon00.raw", HudPage());
  ok = ok && WritePage(root, "general\\icon01.raw", IconPage());
  ok = ok && WritePage(root, TarvexPageFile, TitlePage());
  ok = ok && WritePicture(root, BlueScaleFile, BlueScaleMask());
  ok = ok && WritePicture(root, RainbowFile, Rainbow());
  for (int snow = 0; snow < 2; ++snow) {
    for (int d3d = 0; d3d < 2; ++d3d) ok = ok && WritePicture(root, WeatherStripFiles[snow][d3d], WeatherStrip(snow));
  }
  return ok;
}

}  // namespace tarvex::mkdata
