// The race HUD's cells. Each cell of the HUD page is a flat colour no other
// cell uses, framed, with its word in outlined letters, so that a picture
// of the HUD reads as it should and a probe of a pixel tells the cell.
#include "hud_cells.h"

#include <string>

#include "characters.h"

namespace tarvex::mkdata {

namespace {

// One HUD page cell: its texels, its colour and up to two lines of words.
struct HudPageCell {
  int u, v, w, h;
  Rgb colour;
  const char* line1;
  const char* line2;
  int scale;
  Rgb ink;
};

// The cells where the HUD reads them (u, v, width x height):
//   (0, 0) 256 x 24 the top-three banner; (0, 24) 162 x 26, (0, 50) 50 x 27
//   and (0, 77) 209 x 26 the rival-race panels; (162, 24) 94 x 26 the
//   replay label; (50 + 66i, 50) and, selected, (50 + 66i, 61) 66 x 11 the
//   pause items; (0, 108), (0, 142), (0, 176) 64 x 34 the two start signs
//   and the go sign; (64, 108) 96 x 37 the win panel, (64, 145) 96 x 38 the
//   lose panel; (64, 184) 56 x 26 the wrong-way banner; (160, 104) 96 x 64
//   the pause panel and (120, 194) 54 x 13 its title; the place panels of
//   places 1-5 at (192, 169) 63 x 43 and (64p - 128, 212) 64 x 44, the last
//   63 x 43.
const HudPageCell HudPageCells[] = {
    {0, 0, 256, 24, {200, 150, 20}, "TOP THREE!", nullptr, 2, White},
    {0, 24, 162, 26, {150, 30, 30}, "RIVAL RACE", nullptr, 2, White},
    {0, 50, 50, 27, {30, 30, 150}, "VS", nullptr, 2, White},
    {0, 77, 209, 26, {30, 120, 30}, "BEAT THE RIVAL", nullptr, 2, White},
    {162, 24, 94, 26, {120, 20, 120}, "REPLAY", nullptr, 2, White},
    {50, 50, 66, 11, {40, 40, 90}, "CONTINUE", nullptr, 1, White},
    {116, 50, 66, 11, {40, 40, 92}, "RESTART", nullptr, 1, White},
    {182, 50, 66, 11, {40, 40, 94}, "QUIT", nullptr, 1, White},
    {50, 61, 66, 11, {230, 180, 30}, "CONTINUE", nullptr, 1, Black},
    {116, 61, 66, 11, {230, 182, 30}, "RESTART", nullptr, 1, Black},
    {182, 61, 66, 11, {230, 184, 30}, "QUIT", nullptr, 1, Black},
    {0, 108, 64, 34, {200, 40, 40}, "READY", nullptr, 2, White},
    {0, 142, 64, 34, {220, 140, 20}, "SET", nullptr, 3, White},
    {0, 176, 64, 34, {30, 170, 40}, "GO!", nullptr, 3, White},
    {64, 108, 96, 37, {20, 120, 200}, "YOU", "WIN", 2, White},
    {64, 145, 96, 38, {90, 90, 100}, "YOU", "LOSE", 2, White},
    {64, 184, 56, 26, {230, 60, 20}, "WRONG", "WAY", 1, White},
    {160, 104, 96, 64, {20, 30, 70}, "", nullptr, 1, White},
    {120, 194, 54, 13, {60, 60, 160}, "PAUSE", nullptr, 1, White},
    {192, 169, 63, 43, {230, 190, 40}, "1ST", nullptr, 3, White},
    {0, 212, 64, 44, {170, 170, 190}, "2ND", nullptr, 3, White},
    {64, 212, 64, 44, {180, 110, 50}, "3RD", nullptr, 3, White},
    {128, 212, 64, 44, {70, 110, 160}, "4TH", nullptr, 3, White},
    {192, 212, 63, 43, {110, 70, 150}, "5TH", nullptr, 3, White},
};

void DrawHudPageCell(Canvas& p, const HudPageCell& c) {
  p.FillRect(c.u, c.v, c.w, c.h, c.colour);
  p.FrameRect(c.u, c.v, c.w, c.h, 1, Shade(c.colour, 150));
  p.Clip(c.u, c.v, c.w, c.h);
  const Rgb outline = Shade(c.colour, 90);
  const int cx = c.u + c.w / 2;
  if (c.line2 == nullptr) {
    // The pause panel is a bare frame: its title and items are drawn over it.
    if (c.line1[0] != '\0') p.TextOutlined(cx, c.v + c.h / 2, c.line1, c.scale, c.ink, outline);
  } else {
    const int gap = c.h / 4;
    p.TextOutlined(cx, c.v + c.h / 2 - gap, c.line1, c.scale, c.ink, outline);
    p.TextOutlined(cx, c.v + c.h / 2 + gap, c.line2, c.scale, c.ink, outline);
  }
  p.ClearClip();
}

// A digit of n in black or white, whichever shows on `back`.
Rgb InkOn(Rgb back) { return back.r * 3 + back.g * 5 + back.b * 2 > 1300 ? Black : White; }

}  // namespace

Canvas HudPage() {
  Canvas p(256, 256, KeyColour);
  for (const HudPageCell& c : HudPageCells) DrawHudPageCell(p, c);
  return p;
}

void DrawHudIconCells(Canvas& p) {
  for (int t = 0; t < 10; ++t) {
    const CharacterLook look = LookOf(t);
    const std::string n = Number(t);
    // The 16 x 16 icon at (16t, 216): the body colour over a trim band.
    p.FillRect(16 * t, 216, 16, 16, look.body);
    p.FillRect(16 * t, 228, 16, 4, look.second);
    p.FrameRect(16 * t, 216, 16, 16, 1, Shade(look.body, 140));
    p.TextOutlined(16 * t + 8, 222, n, 1, White, Black);
    // The 24 x 24 icon at (24t, 232): framed in the trim colour.
    p.FillRect(24 * t, 232, 24, 24, look.body);
    p.FrameRect(24 * t, 232, 24, 24, 2, look.second);
    p.TextOutlined(24 * t + 12, 244, n, 2, White, Black);
    // The mini-map dot: a disc on the colour key, the body ringed in trim.
    const int x = 128 + 16 * (t % 5), y = 80 + 16 * (t / 5);
    p.Disc(x + 8, y + 8, 7, look.second);
    p.Disc(x + 8, y + 8, 5, look.body);
    p.TextCentred(x + 8, y + 8, n, 1, InkOn(look.body));
  }
  // The counters' and abilities' icons in row 112 from u 128.
  struct Icon {
    Rgb colour;
    const char* letter;
  };
  const Icon icons[4] = {{{220, 40, 60}, "B"}, {{240, 120, 20}, "A"}, {{30, 190, 220}, "H"}, {{240, 200, 30}, "T"}};
  for (int i = 0; i < 4; ++i) {
    const int x = 128 + 16 * i;
    p.FillRect(x, 112, 16, 16, KeyColour);
    p.Disc(x + 8, 120, 7, Shade(icons[i].colour, 150));
    p.Disc(x + 8, 120, 6, icons[i].colour);
    p.TextCentred(x + 8, 120, icons[i].letter, 1, InkOn(icons[i].colour));
  }
}

}  // namespace tarvex::mkdata
