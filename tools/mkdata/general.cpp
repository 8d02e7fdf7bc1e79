// general\: the pages every course shares (the two character pages, the two
// effects pages, the HUD page and the composite icon page), the weather
// sprite strips and the rainbow (the HUD page's cells: hud_cells.cpp).
#include <algorithm>
#include <cmath>
#include <string>

#include "assets/file_formats.h"
#include "canvas.h"
#include "characters.h"
#include "emblem_map.h"
#include "font_glyphs.h"
#include "hud_cells.h"
#include "sample_tree.h"
#include "softrender/item_model.h"
#include "tree_writer.h"
#include "weather_pictures.h"

namespace tarvex::mkdata {

namespace {

constexpr double Pi = 3.14159265358979323846;

// A soft round blob filling the cell (x, y, w, h): `peak` at its middle
// fading to black at its rim, black outside. Subtracted from the screen it
// is a shadow, added a glow; drawn without the colour key, so no texel of
// it is the key.
void SoftBlob(Canvas& p, int x, int y, int w, int h, int peak) {
  const double cx = x + (w - 1) / 2.0, cy = y + (h - 1) / 2.0, r = std::min(w, h) / 2.0;
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      const double d = std::hypot(i - cx, j - cy) / r;
      const int v = d >= 1 ? 0 : static_cast<int>(peak * (1 - d * d));
      p.Set(i, j, Rgb{static_cast<u8>(v), static_cast<u8>(v), static_cast<u8>(v)});
    }
  }
}

// An ellipse outline centred on (cx, cy) with half axes rx, ry, `thickness`
// texels wide; the half toward the viewer (below the middle) in `front`.
void EllipseRing(Canvas& p, double cx, double cy, double rx, double ry, double thickness, Rgb front, Rgb back) {
  for (int j = static_cast<int>(cy - ry - 1); j <= static_cast<int>(cy + ry + 1); ++j) {
    for (int i = static_cast<int>(cx - rx - 1); i <= static_cast<int>(cx + rx + 1); ++i) {
      const double dx = i - cx, dy = j - cy;
      const double outer = (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry);
      const double ix = std::max(rx - thickness, 0.01), iy = std::max(ry - thickness, 0.01);
      const double inner = (dx * dx) / (ix * ix) + (dy * dy) / (iy * iy);
      if (outer <= 1 && inner >= 1) p.Set(i, j, dx >= 0 ? front : back);
    }
  }
}

// The first effects page, its cells where the drawers read them (u, v,
// width x height; on the colour key unless said otherwise):
//   (16n, 0) 16 x 16, n 0-15: the collectable ring turning, one frame a cell;
//   (32k, 16) 32 x 32, k 0-7: the ripples under a racer sunk in water;
//   (0, 48) 32 x 32: the Direct3D racer shadow;
//   (96 + 48t, 48) 48 x 48, t 0-2, and (192, 96): the surface sprites of
//     character types 0-2 and 9;
//   (16c, 80) 16 x 16, c 0-3: the factory vent's puffs;
//   (128 + 16c, 120 + 12r) 16 x 12, c 0-3, r 0-1: the software renderer's
//     splash of a rain drop, on black;
//   (16c, 96) 16 x 16, c 0-3: sparks (the item-box sparkles, bursts and the
//     emerald course's particles), again from u 64 for the Direct3D renderer;
//   (64 (n & 3), 144 + 32 (n / 4)) 64 x 32, n 0-5: the icons of items 1-6;
//   (128, 176) 64 x 64: the water bubble: the kept magnet drawn large round
//     the racer and, drawn small, the Direct3D rain drop (with alpha): a
//     slanted streak and arcs of a rim on the key;
//   (192, 176) 31 x 31: the software shadow of the big characters, a soft
//     blob on black (drawn subtractive, as the one at (96, 208));
//   (224, 176) 32 x 32: the Direct3D shadow of the big characters, a dark
//     disc on the key (alpha-blended, as the one at (0, 48));
//   (16c, 208) 16 x 16, c 0-3: a rising bubble;
//   (96, 208) 32 x 32: the racers' and the pick-ups' shadow (also the
//     software snow flake), a soft blob on black: drawn subtractive without
//     the colour key, the key would take the green out of the floor;
//   (192, 208) 32 x 32 and (224, 208) 32 x 16: a rain drop;
//   (224, 224) 32 x 32: the Direct3D snow flake, reaching into the page's
//     last rows;
//   (16c, 224) 16 x 16, c 0-5: a splash;
//   (0, 240) 128 x 16: the gradient strip the course set-up draws over it
//     (eight blocks of 16 columns; the columns right of it are the flake's
//     and the key's).
Canvas EffectsPage() {
  Canvas p(256, 256, KeyColour);
  const Rgb gold{250, 200, 40}, goldDark{180, 120, 20};
  for (int n = 0; n < 16; ++n) {  // the ring, a sixteenth of a turn a frame
    const double turn = n * 2 * Pi / 16;
    const double rx = std::max(1.2, 6.5 * std::abs(std::cos(turn)));
    EllipseRing(p, n * 16 + 7.5, 7.5, rx, 6.5, 2.2, std::cos(turn) >= 0 ? gold : goldDark,
                std::cos(turn) >= 0 ? goldDark : gold);
    p.Set(n * 16 + 7 - static_cast<int>(rx / 2), 3, White);  // the glint
  }
  for (int f = 0; f < 8; ++f) {  // ripples of a sunk racer, 32 x 32 at (32f, 16)
    p.Ring(f * 32 + 16, 32, 4 + f, 6 + f, Rgb{150, 200, 250});
    p.Ring(f * 32 + 16, 32, std::max(1, f - 2), std::max(2, f - 1), Rgb{200, 230, 250});
  }
  p.Disc(16, 64, 14, Rgb{30, 30, 36});  // the Direct3D shadow (0, 48)
  static const Rgb Surface[4] = {{200, 170, 110}, {150, 190, 240}, {240, 240, 250}, {250, 150, 60}};
  static const int SurfaceU[4] = {96, 144, 192, 192}, SurfaceV[4] = {48, 48, 48, 96};
  static const char* const SurfaceName[4] = {"T0", "T1", "T2", "T9"};
  for (int t = 0; t < 4; ++t) {  // surface sprites: a fan of spray
    const int x = SurfaceU[t], y = SurfaceV[t];
    for (int k = 0; k < 5; ++k) {
      const double a = Pi * (0.15 + 0.175 * k);
      p.Line(x + 24, y + 44, x + 24 + static_cast<int>(20 * std::cos(a)), y + 44 - static_cast<int>(36 * std::sin(a)), 3,
             Surface[t]);
    }
    p.Disc(x + 24, y + 40, 5, Shade(Surface[t], 200));
    p.Text(x + 2, y + 2, SurfaceName[t], 1, White);
  }
  for (int c = 0; c < 4; ++c) {  // vent puffs, growing
    p.Disc(c * 16 + 8, 88, 2 + c * 2, Rgb{static_cast<u8>(200 - c * 30), static_cast<u8>(200 - c * 30), 190});
  }
  for (int copy = 0; copy < 2; ++copy) {  // sparks, fading
    for (int c = 0; c < 4; ++c) {
      const int x = copy * 64 + c * 16 + 8, y = 104, r = 7 - c * 2;
      p.Line(x - r, y, x + r, y, 1, White);
      p.Line(x, y - r, x, y + r, 1, White);
      p.Disc(x, y, std::max(1, 3 - c), Yellow);
    }
  }
  p.FillRect(0, 112, 128, 32, Rgb{30, 30, 60});
  p.TextCentred(64, 128, "EFFECTS", 2, White);
  DrawSplashCells(p);
  static const char* const Items[6] = {"SPEED", "+5", "+10", "+20", "MAGNET", "MAG 30"};
  for (int n = 0; n < 6; ++n) {  // item icons
    const int x = (n & 3) * 64, y = 144 + (n / 4) * 32;
    p.FillRect(x + 1, y + 1, 62, 30, Rgb{20, 40, 110});
    p.FrameRect(x + 1, y + 1, 62, 30, 2, Yellow);
    p.TextCentred(x + 32, y + 16, Items[n], std::string(Items[n]).size() <= 3 ? 2 : 1, White);
  }
  // The water bubble (128, 176). Its body is the key, so that the racer in
  // it and the scene behind a drop show through: a long slanted glint, which
  // a drop, drawn small, shows as its streak, and the rim only where light
  // catches it (a thin arc below, a short one at the top left), so that a
  // drop near the camera is not a ring.
  for (int j = 176; j < 240; ++j) {
    for (int i = 128; i < 192; ++i) {
      const double dx = i - 159.5, dy = j - 207.5, d = std::hypot(dx, dy);
      const double degrees = std::atan2(dy, dx) * 180 / Pi;  // y down: 90 is the bottom
      const bool lit = (degrees >= 30 && degrees <= 150) || (degrees >= -150 && degrees <= -110);
      if (d >= 29 && d <= 31 && lit) p.Set(i, j, Rgb{130, 170, 215});
    }
  }
  p.Line(168, 184, 148, 234, 7, Rgb{190, 215, 245});
  p.Line(168, 184, 148, 234, 3, White);
  // Shadows of the big characters: the software one on black, the Direct3D
  // one a dark disc on the key.
  p.FillRect(192, 176, 32, 32, Rgb{0, 0, 0});
  SoftBlob(p, 192, 176, 31, 31, 120);
  p.Disc(240, 192, 14, Rgb{30, 30, 36});
  for (int c = 0; c < 4; ++c) {  // a bubble rising
    p.Ring(c * 16 + 8, 222 - c * 3, 3 + c / 2, 5 + c / 2, Rgb{170, 210, 250});
  }
  SoftBlob(p, 96, 208, 32, 32, 120);  // the shadow
  // Rain drops: a streak on black (drawn added to the screen).
  p.FillRect(192, 208, 32, 32, Rgb{0, 0, 0});
  p.Line(211, 210, 203, 237, 5, Rgb{150, 170, 210});
  p.FillRect(224, 208, 32, 16, Rgb{0, 0, 0});
  p.Line(242, 209, 236, 222, 1, Rgb{150, 170, 210});
  // The Direct3D flake, a pale disc with a white core about the middle of
  // its 32 x 32 cell at (224, 224), on the key.
  for (int j = 224; j < 256; ++j) {
    for (int i = 224; i < 256; ++i) {
      const double d = std::hypot(i - 239.5, j - 239.5);
      if (d <= 14.5) p.Set(i, j, d <= 8 ? White : Rgb{200, 210, 228});
    }
  }
  for (int c = 0; c < 6; ++c) {  // a splash: drops thrown up and out
    const int x = c * 16 + 8;
    for (int k = -1; k <= 1; ++k) p.Disc(x + k * (1 + c), 236 - (c < 3 ? c * 2 : (5 - c) * 2) - (k == 0 ? c / 2 : 0), 1, Rgb{170, 210, 250});
  }
  for (int x = 0; x < 128; ++x) {
    p.FillRect(x, 240, 1, 16, Rgb{static_cast<u8>(x * 2), 80, static_cast<u8>(255 - x * 2)});
  }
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

// The composite icon page (icon01). The emblem picture (0, 0) (the
// product's, which the title screen also loads there), the mini-map
// (128, 0) and the weather strip (224, 0) are loaded over it at course
// set-up. Below them, as the HUD and the racers' name labels read them:
//   row 112        the balloon, attack, homing and token icons, 16 x 16 from
//                  u 128; above them (128-207, 80-111) the mini-map's dots
//                  (these and the character icons: hud_cells.cpp)
//   rows 128-135   small digits 6 x 8 at u 6d and, for records, 64 + 6d
//   rows 136-151   large digits 8 x 16 at u 8d and 86 + 8d, separators at
//                  80 and 166, the slash at (172, 138), the dash (177, 146)
//   (64, 157)      the name label's pointer, 8 x 10
//   rows 156-199   the race's copy of the front-end font from u 64
//   rows 216-255   character icons 16 x 16 at u 16t (row 216) and 24 x 24 at
//                  u 24t (row 232); place numbers 16 x 8 at (144 + 16p, 224)
Canvas IconPage() {
  Canvas p(256, 256, KeyColour);
  p.Blit(EmblemEnvironmentMap(0), 0, 0);
  p.FillRect(128, 0, 96, 80, Rgb{40, 60, 40});
  p.TextCentred(176, 40, "MAP", 1, White);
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
  DrawHudIconCells(p);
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

}  // namespace

bool WriteGeneral(const std::string& root) {
  bool ok = WritePage(root, "general\\player00.raw", ItemCharacterPage());
  ok = ok && WritePage(root, "general\\player01.raw", CharacterPage(1));
  ok = ok && WritePage(root, "general\\misc00.raw", EffectsPage());
  ok = ok && WritePage(root, "general\\misc01.raw", MiscPage());
  ok = ok && WritePage(root, "general\\icon00.raw", HudPage());
  ok = ok && WritePage(root, "general\\icon01.raw", IconPage());
  ok = ok && WritePicture(root, RainbowFile, RainbowPicture());
  for (int snow = 0; snow < 2; ++snow) {
    for (int d3d = 0; d3d < 2; ++d3d) ok = ok && WritePicture(root, WeatherStripFiles[snow][d3d], WeatherStrip(snow));
  }
  return ok;
}

}  // namespace tarvex::mkdata
