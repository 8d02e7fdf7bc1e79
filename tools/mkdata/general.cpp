// general\: the pages every course shares (the two character pages, the two
// effects pages, the HUD page and the composite icon page), the weather
// sprite strips, the rainbow, and the 8-bit translucency mask tarvex.bit with
// its 16-bit page tarvex.raw.
#include <cmath>
#include <string>

#include "assets/file_formats.h"
#include "canvas.h"
#include "characters.h"
#include "font_glyphs.h"
#include "sample_tree.h"
#include "softrender/item_model.h"
#include "tree_writer.h"

namespace tarvex::mkdata {

namespace {

constexpr double Pi = 3.14159265358979323846;
const Rgb White{250, 250, 250};
const Rgb Black{16, 16, 20};
const Rgb Yellow{250, 220, 40};

// The first effects page (misc00), cell by cell as the race reads it:
//   rows 0-15      16 ring and sparkle cells, 16 x 16 at u 16n
//   rows 16-47     the ripples under a sunk racer, 32 x 32 at u 32k
//   rows 48-95     the surface sprites of characters 0, 1 and 2, 48 x 48 at
//                  u 96, 144 and 192; character 9's at (192, 96)
//   rows 96-111    spark frames, 16 x 16 at u 0-63 (the hardware twin's at
//                  u 64-127)
//   rows 144-207   item icons 1-6, 64 x 32: item n + 1 at (64 (n & 3),
//                  144 + 32 (n / 4))
//   (128, 176)     the kept magnet and water shield, 64 x 64
//   (192, 176)     the shadow of characters 3 and 8, 32 x 32
//   (96, 208)      the shadow (the snow flake in software), 32 x 32
//   (192, 208)     the rain drop in software, 32 x 32
//   rows 208-223   bubble frames at u 0-63; rows 224-239 splash frames at
//                  u 0-95, 16 x 16
//   rows 240-255   the gradient strip, built again at course set-up
// The shadows are drawn subtractive (some without the colour key), so their
// cells are black where nothing is taken away; the rain drop is added.
Canvas EffectsPage() {
  Canvas p(256, 256, KeyColour);
  for (int i = 0; i < 16; ++i) {  // sparkles and rings
    const int x = i * 16 + 8, r = 2 + i % 6;
    p.Line(x - r, 8, x + r, 8, 1, White);
    p.Line(x, 8 - r, x, 8 + r, 1, White);
    p.Disc(x, 8, 1 + i % 3, Yellow);
  }
  for (int f = 0; f < 8; ++f) p.Ring(f * 32 + 16, 32, 4 + f, 6 + f, Rgb{150, 200, 250});
  const Rgb surface[4] = {{150, 200, 250}, {200, 170, 120}, {230, 230, 240}, {250, 200, 90}};
  const int surfaceU[4] = {96, 144, 192, 192}, surfaceV[4] = {48, 48, 48, 96};
  for (int t = 0; t < 4; ++t) {  // splash or dust at a racer's feet
    const int x = surfaceU[t] + 24, y = surfaceV[t] + 24;
    p.Ring(x, y + 8, 10, 18, surface[t]);
    p.Disc(x - 10, y - 6, 4, surface[t]);
    p.Disc(x + 10, y - 6, 4, surface[t]);
    p.TextCentred(x, y - 16, Number(t == 3 ? 9 : t), 1, Black);
  }
  for (int f = 0; f < 8; ++f) {  // spark frames, shrinking
    const int x = f * 16 + 8, r = 7 - (f % 4) * 2;
    p.Line(x - r, 104, x + r, 104, 1, Rgb{250, 200, 80});
    p.Line(x, 104 - r, x, 104 + r, 1, Rgb{250, 200, 80});
    p.Disc(x, 104, 1, White);
  }
  const char* items[6] = {"BOOST", "+5", "+10", "+20", "MAGNET", "MAGNET"};
  const Rgb plates[6] = {{230, 60, 40},  {240, 200, 40}, {240, 170, 40},
                         {240, 140, 40}, {200, 70, 220}, {150, 70, 220}};
  for (int n = 0; n < 6; ++n) {  // item icons
    const int x = (n & 3) * 64, y = 144 + (n / 4) * 32;
    p.FillRect(x + 2, y + 2, 60, 28, plates[n]);
    p.FrameRect(x + 2, y + 2, 60, 28, 2, White);
    p.TextCentred(x + 32, y + 16, items[n], 1, Black);
  }
  p.Ring(160, 208, 22, 30, Rgb{90, 170, 250});  // the kept magnet / water shield
  p.Disc(160, 208, 21, Rgb{170, 210, 250});
  p.Text(142, 204, "SHIELD", 1, Black);
  const Rgb black{0, 0, 0}, shade{64, 64, 64};
  p.FillRect(192, 176, 32, 32, black);  // shadows: black where nothing is darkened
  p.Disc(208, 192, 15, shade);
  p.FillRect(96, 208, 32, 32, black);
  p.Disc(112, 224, 15, shade);
  p.FillRect(192, 208, 32, 32, black);  // rain drop, added to the screen
  p.Line(208, 212, 208, 234, 2, Rgb{120, 140, 170});
  for (int f = 0; f < 4; ++f) p.Ring(f * 16 + 8, 216, 2 + f, 4 + f, Rgb{200, 230, 250});  // bubbles
  for (int f = 0; f < 6; ++f) {  // splash frames, spreading
    p.Disc(f * 16 + 8 - f, 236 - f, 1 + f / 2, Rgb{170, 210, 250});
    p.Disc(f * 16 + 8 + f, 236 - f, 1 + f / 2, Rgb{170, 210, 250});
  }
  for (int x = 0; x < 256; ++x) p.FillRect(x, 240, 1, 16, Rgb{static_cast<u8>(x), 80, static_cast<u8>(255 - x)});
  return p;
}

// The second effects page (misc01): the magnet aura's eight frames (64 x 64
// cells in rows 0-127, the thunder shield), the island's flocks and
// drifters (six 32 x 32 frames from u 0 in rows 128, 160, 192 and 224, one
// colour a row) and the racers' dust (four 16 x 16 frames from u 192 in
// rows 128 (clear), 144 (rain) and 160 (snow)).
Canvas MiscPage() {
  Canvas p(256, 256, KeyColour);
  for (int f = 0; f < 8; ++f) {
    const int x = (f % 4) * 64 + 32, y = (f / 4) * 64 + 32;
    p.Ring(x, y, 22, 28, Rgb{250, 80, 200});
    const double a = f * Pi / 4;
    p.Disc(x + static_cast<int>(25 * std::cos(a)), y + static_cast<int>(25 * std::sin(a)), 5, White);
    p.Text(x - 28, y - 28, Number(f), 1, White);
  }
  const Rgb flocks[4] = {{240, 240, 250}, {250, 200, 60}, {90, 200, 250}, {250, 120, 160}};
  for (int row = 0; row < 4; ++row) {
    for (int f = 0; f < 6; ++f) {  // a bird beating its wings
      const int x = f * 32 + 16, y = 128 + row * 32 + 16, lift = (f < 3 ? f : 5 - f) * 4 - 4;
      p.Line(x - 12, y - lift, x, y + 2, 2, flocks[row]);
      p.Line(x, y + 2, x + 12, y - lift, 2, flocks[row]);
      p.Disc(x, y + 2, 2, flocks[row]);
    }
  }
  const Rgb dust[3] = {{200, 180, 140}, {150, 170, 200}, {240, 244, 255}};
  for (int w = 0; w < 3; ++w) {
    for (int f = 0; f < 4; ++f) p.Disc(192 + f * 16 + 8, 128 + w * 16 + 8, 6 - f, dust[w]);
  }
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

// The composite icon page (icon01). The emblem (0, 0), the mini-map
// (128, 0) and the weather strip (224, 0) are loaded over it at course
// set-up. Below them, as the HUD and the racers' name labels read them:
//   row 112        the balloon, attack, homing and token icons, 16 x 16 from
//                  u 128; above them (128-207, 80-111) the mini-map's dots
//   rows 128-135   small digits 6 x 8 at u 6d and, for records, 64 + 6d
//   rows 136-151   large digits 8 x 16 at u 8d and 86 + 8d, separators at
//                  80 and 166, the slash at (172, 138), the dash (177, 146)
//   (64, 157)      the name label's pointer, 8 x 10
//   rows 156-199   the race's copy of the front-end font from u 64
//   rows 216-255   character icons 16 x 16 at u 16t (row 216) and 24 x 24 at
//                  u 24t (row 232); place numbers 16 x 8 at (144 + 16p, 224)
Canvas IconPage() {
  Canvas p(256, 256, KeyColour);
  p.FillRect(0, 0, 128, 128, Rgb{60, 60, 90});
  p.TextCentred(64, 64, "EMBLEM", 1, White);
  p.FillRect(128, 0, 96, 80, Rgb{40, 60, 40});
  p.TextCentred(176, 40, "MAP", 1, White);
  for (int t = 0; t < 10; ++t) {
    const int x = 128 + 16 * (t % 5), y = 80 + 16 * (t / 5);
    p.Disc(x + 8, y + 8, 5, Shade(Yellow, 120 + t * 12));
    p.Text(x + 6, y + 5, Number(t), 1, Black);
  }
  const char* icons[4] = {"B", "A", "H", "T"};
  for (int i = 0; i < 4; ++i) {
    p.Disc(128 + i * 16 + 8, 120, 7, Rgb{200, 60, 60});
    p.Text(128 + i * 16 + 6, 117, icons[i], 1, White);
  }
  const Rgb panel{20, 20, 40};
  p.FillRect(0, 128, 128, 8, panel);
  for (int d = 0; d < 10; ++d) {
    p.Text(6 * d, 128, Number(d), 1, White);
    p.Text(64 + 6 * d, 128, Number(d), 1, Yellow);
  }
  p.FillRect(60, 130, 2, 2, White), p.FillRect(60, 133, 2, 2, White);
  p.FillRect(124, 130, 2, 2, Yellow), p.FillRect(124, 133, 2, 2, Yellow);
  p.FillRect(0, 136, 185, 16, panel);
  for (int d = 0; d < 10; ++d) {  // the letters drawn twice as tall
    Canvas digit(8, 8, panel);
    digit.Text(1, 0, Number(d), 1, White);
    for (int y = 0; y < 14; ++y) {
      for (int x = 0; x < 8; ++x) {
        const Rgb c = digit.Get(x, y / 2);
        p.Set(8 * d + x, 137 + y, c);
        p.Set(86 + 8 * d + x, 137 + y, c == White ? Yellow : c);
      }
    }
  }
  p.FillRect(81, 140, 2, 2, White), p.FillRect(81, 146, 2, 2, White);
  p.FillRect(167, 140, 2, 2, Yellow), p.FillRect(167, 146, 2, 2, Yellow);
  p.Line(176, 138, 172, 150, 1, White);
  p.FillRect(177, 146, 8, 3, White);
  p.FillRect(64, 157, 8, 10, Yellow);  // the name label's pointer
  p.Triangle(64, 157, 71, 157, 67, 166, Rgb{250, 120, 20});
  DrawMarkerFont(p, White);
  for (int t = 0; t < 10; ++t) {
    p.FillRect(16 * t, 216, 16, 16, Shade(Rgb{90, 150, 230}, 140 + t * 10));
    p.Text(16 * t + 5, 220, Number(t), 1, White);
    p.FillRect(24 * t, 232, 24, 24, Shade(Rgb{230, 150, 90}, 140 + t * 10));
    p.TextCentred(24 * t + 12, 244, Number(t), 2, White);
  }
  for (int n = 1; n <= 5; ++n) {
    p.FillRect(144 + 16 * n, 224, 16, 8, panel);
    p.Text(144 + 16 * n + 5, 224, Number(n), 1, Yellow);
  }
  return p;
}

// The first character page with the item model's 8 x 8 cell at (128, 192):
// a grey ball whose light and highlight the item's colour tints.
Canvas ItemCharacterPage() {
  Canvas p = CharacterPage(0);
  p.FillRect(ItemCellU, ItemCellV, 8, 8, Rgb{120, 120, 128});
  p.FillRect(ItemCellU + 1, ItemCellV + 1, 6, 6, Rgb{150, 150, 158});
  p.FillRect(ItemCellU + 2, ItemCellV + 2, 2, 2, Rgb{220, 220, 228});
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
  bool ok = WritePage(root, "general\\player00.raw", ItemCharacterPage());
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
