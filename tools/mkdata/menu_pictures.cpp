#include "menu_pictures.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "assets/file_formats.h"
#include "characters.h"

namespace tarvex::mkdata {

namespace {

constexpr double Pi = 3.14159265358979323846;
const Rgb Panel{24, 24, 44};
const Rgb Gold{236, 180, 40};

// The part (sx, sy, w, h) of src with its top-left corner at (x, y).
void BlitPart(Canvas& dst, const Canvas& src, int sx, int sy, int w, int h, int x, int y) {
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) dst.Set(x + i, y + j, src.Get(sx + i, sy + j));
  }
}

}  // namespace

// The screen's title across a 320 x 32 banner, kept as its two halves, the
// strips (0, 0, 160 x 32) and (0, 32, 160 x 32) that every selection screen
// draws side by side across the top.
void TitleStrips(Canvas& page, const std::string& title, Rgb base) {
  Canvas banner(320, 32, base);
  banner.VerticalGradient(0, 0, 320, 32, Mix(base, White, 80), Shade(base, 150));
  banner.FrameRect(0, 0, 320, 32, 2, Yellow);
  banner.TextOutlined(160, 16, title, 3, White, Black);
  BlitPart(page, banner, 0, 0, 160, 32, 0, 0);
  BlitPart(page, banner, 160, 0, 160, 32, 0, 32);
}

// A caption strip (192 x 16): the item's name, white on a dark bar.
void Caption(Canvas& page, int u, int v, const std::string& text, Rgb accent) {
  page.FillRect(u, v, 192, 16, Panel);
  page.FrameRect(u, v, 192, 16, 1, accent);
  page.TextCentred(u + 96, v + 8, text, 2, White);
}

// A text label of w x h: a plate in `plate` with the text in white.
void Label(Canvas& page, int u, int v, int w, int h, const std::string& text, Rgb plate) {
  page.FillRect(u, v, w, h, plate);
  page.FrameRect(u, v, w, h, 1, Shade(plate, 160));
  page.TextCentred(u + w / 2, v + h / 2, text, 2, White);
}

// A cursor or highlight frame: the cell in `colour` but for the hole (its
// margins left, top, right and bottom), which is the colour key, so that the
// item it is drawn over shows through.
void Frame(Canvas& page, int u, int v, int w, int h, int left, int top, int right, int bottom, Rgb colour) {
  page.FillRect(u, v, w, h, colour);
  page.FrameRect(u, v, w, h, 1, Shade(colour, 150));
  page.FrameRect(u + left - 1, v + top - 1, w - left - right + 2, h - top - bottom + 2, 1, Shade(colour, 150));
  page.FillRect(u + left, v + top, w - left - right, h - top - bottom, KeyColour);
}

namespace {

// The menu cursor: drawn 8 units left of and 24 above its item at twice the
// texel size, a frame whose hole is the item's cell (4 texels in at the
// sides and the bottom, 12 at the top), with an arrow in its top margin
// pointing down at the item.
void MenuCursor(Canvas& page, int u, int v, int w, int h) {
  Frame(page, u, v, w, h, 4, 12, 4, 4, Yellow);
  const int cx = u + w / 2;
  page.Triangle(cx - 7, v + 2, cx + 7, v + 2, cx, v + 10, Rgb{200, 40, 20});
}

// --- the pictures of the items -------------------------------------------------

enum class Icon { Car, Stopwatch, TwoCars, Globe, Cog, Forward, Reverse, Balloon, FiveRacers, Flag };

// A racing car seen from the side, w wide, its wheels on row `base`.
void Car(Canvas& c, int x, int base, int w, Rgb body, const std::string& number) {
  const int h = w * 3 / 8;
  c.FillRect(x, base - h, w, h * 2 / 3, body);
  c.FillRect(x + w / 4, base - h - h / 2, w / 2, h / 2 + 1, Shade(body, 180));
  c.FillRect(x + w / 4 + 2, base - h - h / 2 + 2, w / 2 - 4, h / 2 - 3, Rgb{170, 210, 240});
  const int r = std::max(2, w / 8);
  c.Disc(x + w / 5, base - r, r, Black);
  c.Disc(x + w - w / 5, base - r, r, Black);
  c.Disc(x + w / 5, base - r, r / 2, Rgb{180, 180, 190});
  c.Disc(x + w - w / 5, base - r, r / 2, Rgb{180, 180, 190});
  c.Text(x + w / 2 - 2, base - h + 1, number, 1, White);
}

void Stopwatch(Canvas& c, int cx, int cy, int r) {
  c.FillRect(cx - 3, cy - r - 5, 7, 5, Rgb{200, 200, 210});
  c.Disc(cx, cy, r, Rgb{200, 200, 210});
  c.Disc(cx, cy, r - 3, White);
  for (int k = 0; k < 12; ++k) {
    const double a = k * Pi / 6;
    c.Set(cx + static_cast<int>(std::lround((r - 5) * std::sin(a))), cy - static_cast<int>(std::lround((r - 5) * std::cos(a))),
          Black);
  }
  c.Line(cx, cy, cx, cy - r + 6, 2, Black);
  c.Line(cx, cy, cx + r / 2, cy + r / 3, 1, Rgb{220, 30, 30});
}

void Cog(Canvas& c, int cx, int cy, int r) {
  const Rgb metal{170, 176, 190};
  for (int k = 0; k < 10; ++k) {
    const double a = k * Pi / 5;
    const int tx = cx + static_cast<int>(std::lround(r * std::cos(a))), ty = cy + static_cast<int>(std::lround(r * std::sin(a)));
    c.Disc(tx, ty, 3, metal);
  }
  c.Disc(cx, cy, r - 2, metal);
  c.Disc(cx, cy, r / 3, Panel);
}

void Arrow(Canvas& c, int x, int y, int w, int h, bool forward, Rgb colour) {
  const int head = w / 3, shaft = h / 3;
  if (forward) {
    c.FillRect(x, y + shaft, w - head, h - 2 * shaft, colour);
    c.Triangle(x + w - head, y, x + w - 1, y + h / 2, x + w - head, y + h - 1, colour);
  } else {
    c.FillRect(x + head, y + shaft, w - head, h - 2 * shaft, colour);
    c.Triangle(x + head, y, x, y + h / 2, x + head, y + h - 1, colour);
  }
}

void Balloon(Canvas& c, int cx, int cy, int r, Rgb colour) {
  c.Line(cx, cy + r, cx + 2, cy + r + 10, 1, White);
  c.Disc(cx, cy, r, colour);
  c.Disc(cx - r / 3, cy - r / 3, std::max(1, r / 4), Mix(colour, White, 180));
  c.Triangle(cx - 2, cy + r + 2, cx + 2, cy + r + 2, cx, cy + r - 1, colour);
}

const Rgb RacerColours[5] = {{60, 110, 240}, {230, 50, 50}, {50, 190, 80}, {240, 200, 40}, {170, 80, 220}};

// The picture of an item in the cell (u, v, w, h): a panel, the picture and
// its word along the bottom.
void Item(Canvas& page, int u, int v, int w, int h, Icon icon, const std::string& word, Rgb back) {
  page.FillRect(u, v, w, h, back);
  page.FrameRect(u, v, w, h, 2, Mix(back, White, 120));
  page.Clip(u + 2, v + 2, w - 4, h - 4);
  const int cx = u + w / 2, cy = v + (h - 10) / 2 + 1;
  switch (icon) {
    case Icon::Car: Car(page, cx - 18, cy + 12, 36, RacerColours[0], "1"); break;
    case Icon::Stopwatch: Stopwatch(page, cx, cy + 2, 13); break;
    case Icon::TwoCars:
      Car(page, cx - 24, cy + 2, 26, RacerColours[0], "1");
      Car(page, cx - 2, cy + 14, 26, RacerColours[1], "2");
      break;
    case Icon::Globe:
      page.Disc(cx, cy, 15, Rgb{40, 90, 200});
      page.Disc(cx - 5, cy - 4, 6, Rgb{60, 170, 70});
      page.Disc(cx + 6, cy + 6, 5, Rgb{60, 170, 70});
      page.Ring(cx, cy, 14, 15, Rgb{200, 220, 250});
      page.Line(cx, cy - 15, cx, cy + 15, 1, Rgb{200, 220, 250});
      page.Line(cx - 15, cy, cx + 15, cy, 1, Rgb{200, 220, 250});
      break;
    case Icon::Cog: Cog(page, cx, cy, 14); break;
    case Icon::Forward:
      Stopwatch(page, cx - 14, cy, 10);
      Arrow(page, cx, cy - 8, 26, 16, true, Rgb{60, 200, 80});
      break;
    case Icon::Reverse:
      Stopwatch(page, cx + 14, cy, 10);
      Arrow(page, cx - 26, cy - 8, 26, 16, false, Rgb{230, 60, 50});
      break;
    case Icon::Balloon:
      Balloon(page, cx - 8, cy - 4, 9, Rgb{230, 50, 50});
      Balloon(page, cx + 9, cy - 2, 8, Rgb{60, 110, 240});
      break;
    case Icon::FiveRacers:
      for (int k = 0; k < 5; ++k) {
        const int x = u + 4 + k * (w - 8) / 5 + (w - 8) / 10;
        const int y = cy + (k % 2 == 0 ? -5 : 5);
        page.Disc(x, y, 5, RacerColours[k]);
        page.Text(x - 2, y - 3, Number(k + 1), 1, White);
      }
      break;
    case Icon::Flag:
      page.FillRect(cx - 16, cy - 14, 2, 30, Rgb{200, 200, 200});
      for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 6; ++i) page.FillRect(cx - 14 + i * 5, cy - 14 + j * 5, 5, 5, (i + j) % 2 ? White : Black);
      }
      break;
  }
  page.ClearClip();
  page.FillRect(u + 2, v + h - 11, w - 4, 9, Shade(back, 140));
  page.TextCentred(cx, v + h - 6, word, 1, White);
}

// --- characters --------------------------------------------------------------------

// A character's portrait, 28 x 40: the figure in its colours with its
// distinguishing part, over a panel of its body colour, and the start of its
// name; a silhouette is the figure in black on grey with a question mark.
void Portrait(Canvas& page, int u, int v, int model, bool silhouette) {
  const CharacterLook look = LookOf(model);
  const Rgb back = silhouette ? Rgb{86, 86, 96} : Mix(Shade(look.body, 90), Rgb{40, 40, 50}, 100);
  const Rgb body = silhouette ? Rgb{28, 28, 32} : look.body;
  const Rgb skin = silhouette ? Rgb{28, 28, 32} : look.second;
  page.FillRect(u, v, 28, 40, back);
  page.FrameRect(u, v, 28, 40, 1, silhouette ? Rgb{130, 130, 140} : look.body);
  page.Clip(u + 1, v + 1, 26, 38);
  const int cx = u + 14;
  // Legs, body, arms, head.
  page.FillRect(cx - 5, v + 25, 3, 6, body);
  page.FillRect(cx + 2, v + 25, 3, 6, body);
  page.FillRect(cx - 6, v + 15, 12, 11, body);
  page.FillRect(cx - 4, v + 18, 8, 5, skin);
  page.Line(cx - 6, v + 16, cx - 10, v + 24, 2, body);
  page.Line(cx + 6, v + 16, cx + 10, v + 24, 2, body);
  page.Disc(cx, v + 9, 6, skin);
  switch (look.accessory) {
    case 0:  // spikes
      for (int k = -1; k <= 1; ++k) page.Triangle(cx + 4 * k - 2, v + 5, cx + 4 * k + 2, v + 5, cx + 5 * k, v + 1, body);
      break;
    case 1:  // tails
      page.Line(cx + 5, v + 22, cx + 11, v + 14, 2, skin);
      page.Line(cx + 5, v + 23, cx + 12, v + 19, 2, skin);
      break;
    case 2:  // crest
      page.FillRect(cx - 1, v + 1, 3, 5, silhouette ? body : Rgb{230, 60, 40});
      break;
    case 3:  // skirt
      page.Triangle(cx - 8, v + 28, cx + 8, v + 28, cx, v + 20, body);
      break;
    case 4:  // pack
      page.FillRect(cx - 11, v + 15, 4, 9, silhouette ? body : Rgb{120, 90, 50});
      break;
    default:  // jet pack with its flame
      page.FillRect(cx - 11, v + 14, 4, 9, silhouette ? body : Rgb{150, 150, 160});
      if (!silhouette) page.Triangle(cx - 11, v + 23, cx - 8, v + 23, cx - 10, v + 28, Rgb{250, 150, 30});
      break;
  }
  if (!silhouette) {
    page.Set(cx - 2, v + 8, Black);
    page.Set(cx + 2, v + 8, Black);
    page.FillRect(cx - 1, v + 12, 3, 1, Rgb{150, 40, 40});
  }
  page.ClearClip();
  page.FillRect(u + 1, v + 31, 26, 8, Shade(back, 150));
  std::string name = silhouette ? std::string("?") : std::string(look.name).substr(0, 4);
  if (silhouette) name += Number(model);
  page.TextCentred(cx, v + 35, name, 1, White);
}

// A padlock on the colour key: the mark over a locked slot or course.
void Padlock(Canvas& page, int u, int v, int w, int h) {
  page.FillRect(u, v, w, h, KeyColour);
  const int cx = u + w / 2, bodyW = w * 5 / 8, bodyH = h * 3 / 8, top = v + h / 2 - 2;
  page.Ring(cx, top, bodyW / 4, bodyW / 4 + 3, Rgb{200, 200, 210});
  page.FillRect(cx - bodyW / 2, top, bodyW, bodyH, Gold);
  page.FrameRect(cx - bodyW / 2, top, bodyW, bodyH, 1, Rgb{150, 100, 20});
  page.FillRect(cx - 1, top + bodyH / 3, 3, bodyH / 2, Black);
}

// The join screen's and the character screen's player colours.
const Rgb PlayerColours[4] = {{60, 120, 250}, {240, 60, 60}, {60, 200, 80}, {240, 190, 30}};

// --- courses -----------------------------------------------------------------------

// A course's icon, 56 x 48: its loop as the map shows it, in its colours,
// and its name.
void CourseIcon(Canvas& page, int u, int v, const CoursePlan& plan) {
  const CourseTheme& t = plan.theme;
  page.FillRect(u, v, 56, 48, t.ground);
  page.FrameRect(u, v, 56, 48, 2, t.accent);
  double minX = 1e18, maxX = -1e18, minZ = 1e18, maxZ = -1e18;
  for (const TrackPose& p : plan.samples) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
  }
  const double scale = std::min(46.0 / std::max(1.0, maxX - minX), 28.0 / std::max(1.0, maxZ - minZ));
  auto at = [&](const TrackPose& p, int& x, int& y) {
    x = u + 28 + static_cast<int>(std::lround((p.x - (minX + maxX) / 2) * scale));
    y = v + 19 - static_cast<int>(std::lround((p.z - (minZ + maxZ) / 2) * scale));
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < plan.samples.size(); i += 4) {
      int x0, y0, x1, y1;
      at(plan.samples[i], x0, y0);
      at(plan.samples[(i + 4) % plan.samples.size()], x1, y1);
      page.Line(x0, y0, x1, y1, pass == 0 ? 4 : 2, pass == 0 ? t.floorLine : t.floor);
    }
  }
  if (!plan.samples.empty()) {
    int x, y;
    at(plan.samples[0], x, y);
    page.FillRect(x - 2, y - 2, 5, 5, White);
  }
  page.FillRect(u + 2, v + 37, 52, 9, Shade(t.ground, 120));
  page.TextCentred(u + 28, v + 42, plan.title, 1, White);
}

// One frame of the won course's animation, 32 x 40: a cup with a sparkle
// circling it (frame f of 32), on the colour key.
void WonFrame(Canvas& page, int u, int v, int f) {
  page.FillRect(u, v, 32, 40, KeyColour);
  const int cx = u + 16;
  page.FillRect(cx - 6, v + 32, 13, 4, Shade(Gold, 170));
  page.FillRect(cx - 2, v + 24, 5, 8, Gold);
  page.Disc(cx, v + 16, 9, Gold);
  page.FillRect(cx - 9, v + 7, 19, 9, Gold);
  page.Ring(cx - 10, v + 14, 2, 4, Gold);
  page.Ring(cx + 10, v + 14, 2, 4, Gold);
  page.Disc(cx - 3, v + 12, 2, Mix(Gold, White, 200));
  const double a = f * 2 * Pi / 32;
  const int sx = cx + static_cast<int>(std::lround(12 * std::sin(a))), sy = v + 18 - static_cast<int>(std::lround(14 * std::cos(a)));
  page.Line(sx - 3, sy, sx + 3, sy, 1, White);
  page.Line(sx, sy - 3, sx, sy + 3, 1, White);
  page.Set(sx, sy, Yellow);
}

// Marks the six 256-texel tiles the loader cuts a wallpaper into at their
// corners (and their number, top left), so that a tile out of place shows.
void MarkTiles(Canvas& w, Rgb ink) {
  static const int TileX[3] = {0, 256, 512}, TileY[2] = {0, 256};
  static const int TileW[3] = {256, 256, 128}, TileH[2] = {256, 224};
  for (int t = 0; t < 6; ++t) {
    const int x = TileX[t % 3], y = TileY[t / 3], tw = TileW[t % 3], th = TileH[t / 3];
    for (int k = 0; k < 12; ++k) {  // corner ticks
      w.Set(x + k, y, ink), w.Set(x, y + k, ink);
      w.Set(x + tw - 1 - k, y + th - 1, ink), w.Set(x + tw - 1, y + th - 1 - k, ink);
    }
    w.Text(x + 4, y + 4, Number(t), 1, ink);
  }
}

// A 640 x 480 logo wallpaper: the name over the whole screen in the logo's
// colours.
Canvas Wallpaper(const std::string& title, const std::string& subtitle, Rgb top, Rgb bottom, Rgb ink) {
  Canvas w(WallpaperWidth, WallpaperHeight, top);
  w.VerticalGradient(0, 0, WallpaperWidth, WallpaperHeight, top, bottom);
  for (int r = 40; r < 400; r += 40) w.Ring(320, 240, r, r + 3, Mix(top, bottom, 128));
  const int scale = std::min(10, (WallpaperWidth - 40) / std::max(1, Canvas::TextWidth(title, 1)));
  w.TextOutlined(320, 200, title, scale, ink, Black);
  w.TextOutlined(320, 300, subtitle, 3, White, Black);
  MarkTiles(w, ink);
  return w;
}

}  // namespace

Canvas MenuBackgroundPage() {
  const Rgb level1{BlueScaleLevel1, BlueScaleLevel1, BlueScaleLevel1};
  const Rgb level2{BlueScaleLevel2, BlueScaleLevel2, BlueScaleLevel2};
  const Rgb level3{BlueScaleLevel3, BlueScaleLevel3, BlueScaleLevel3};
  Canvas p(256, 256, level1);
  // Diagonal bands, and in each quarter a ring round the product's name.
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      if (((x + y) / 8) % 4 == 0) p.Set(x, y, level2);
    }
  }
  for (int q = 0; q < 4; ++q) {
    const int cx = (q % 2) * 128 + 64, cy = (q / 2) * 128 + 64;
    p.Disc(cx, cy, 44, level1);
    p.Ring(cx, cy, 44, 50, level2);
    p.TextOutlined(cx, cy, "TARVEX", 2, level3, level1);
  }
  return p;
}

Canvas OrviLogoPicture() {
  return Wallpaper("ORVI", "SAMPLE LOGO 1", Rgb{10, 20, 60}, Rgb{40, 90, 170}, Yellow);
}

Canvas QuillhavenLogoPicture() {
  return Wallpaper("QUILLHAVEN", "SAMPLE LOGO 2", Rgb{50, 10, 30}, Rgb{170, 70, 40}, White);
}

// The title's wallpaper leaves its places to the scene: the letters along
// the top left, the turning emblem at (200, 187) with a halo behind it, the
// title card about (405, 390); a road runs to the horizon between them.
Canvas TitleWallpaperPicture() {
  Canvas w(WallpaperWidth, WallpaperHeight, Rgb{20, 30, 90});
  w.VerticalGradient(0, 0, WallpaperWidth, 300, Rgb{20, 30, 90}, Rgb{150, 60, 130});
  w.VerticalGradient(0, 300, WallpaperWidth, 180, Rgb{60, 30, 70}, Rgb{110, 50, 80});
  for (int r = 200; r >= 60; r -= 28) w.Disc(200, 187, r, Mix(Rgb{150, 60, 130}, Yellow, 230 - r));
  w.FillRect(0, 298, WallpaperWidth, 3, Yellow);
  w.Triangle(320, 300, 100, 479, 540, 479, Rgb{50, 46, 60});
  for (int y = 310; y < 480; y += 30) {
    const int half = 1 + (y - 300) / 40;
    w.FillRect(320 - half, y, 2 * half, 10 + (y - 300) / 12, White);
  }
  w.TextOutlined(150, 452, "PRESS START", 2, Yellow, Black);
  MarkTiles(w, Yellow);
  return w;
}

// The renderer choice page: choice 0 (0, 0, 224 x 34) software, choice 1
// (0, 34, 224 x 34) Direct3D, the highlight frame (0, 68, 232 x 42) and the
// panel (0, 110, 226 x 146) above them.
Canvas SwitchPage() {
  Canvas p(256, 256, Rgb{30, 30, 40});
  const char* const choices[2] = {"SOFTWARE", "DIRECT3D"};
  const Rgb plates[2] = {{40, 90, 60}, {50, 60, 130}};
  for (int i = 0; i < 2; ++i) {
    p.FillRect(0, 34 * i, 224, 34, plates[i]);
    p.FrameRect(0, 34 * i, 224, 34, 2, Mix(plates[i], White, 120));
    p.TextOutlined(112, 34 * i + 17, choices[i], 3, White, Black);
  }
  Frame(p, 0, 68, 232, 42, 4, 4, 4, 4, Yellow);
  p.VerticalGradient(0, 110, 226, 146, Rgb{40, 50, 110}, Rgb{20, 24, 60});
  p.FrameRect(0, 110, 226, 146, 3, Rgb{150, 160, 220});
  p.TextOutlined(113, 138, "RENDERER", 3, Yellow, Black);
  p.TextCentred(113, 170, "HOW SHALL THE", 2, White);
  p.TextCentred(113, 188, "GAME BE DRAWN?", 2, White);
  p.TextCentred(113, 214, "UP OR DOWN TO CHOOSE", 1, White);
  p.TextCentred(113, 228, "ACCEPT TO START", 1, White);
  return p;
}

// The mode menu: captions (0, 64 + 16i, 192 x 16), items 56 x 48 at (0, 160),
// (56, 160), (112, 160), (56, 208), (0, 208), the cursor (192, 192, 64 x 64).
Canvas ModeMenuPage() {
  Canvas p(256, 256, Rgb{24, 40, 28});
  const Rgb tint{30, 110, 50};
  TitleStrips(p, "GAME MODE", tint);
  const char* const captions[5] = {"SINGLE RACE", "TIME ATTACK", "MULTIPLAYER", "NETWORK", "OPTIONS"};
  const Icon icons[5] = {Icon::Car, Icon::Stopwatch, Icon::TwoCars, Icon::Globe, Icon::Cog};
  const char* const words[5] = {"RACE", "TIME", "MULTI", "NETWORK", "OPTIONS"};
  static const int ItemU[5] = {0, 56, 112, 56, 0}, ItemV[5] = {160, 160, 160, 208, 208};
  for (int i = 0; i < 5; ++i) {
    Caption(p, 0, 64 + 16 * i, captions[i], Yellow);
    Item(p, ItemU[i], ItemV[i], 56, 48, icons[i], words[i], Mix(tint, Rgb{20, 20, 30}, 40 * i));
  }
  MenuCursor(p, 192, 192, 64, 64);
  return p;
}

namespace {

// The time-attack and multiplayer menus: captions (64, 64 + 16i, 192 x 16),
// items 64 x 48 at (0, 64 + 48i), the cursor (160, 0, 72 x 64).
Canvas KindMenuPage(const std::string& title, Rgb tint, int count, const char* const* captions,
                    const Icon* icons, const char* const* words) {
  Canvas p(256, 256, Shade(tint, 60));
  TitleStrips(p, title, tint);
  for (int i = 0; i < count; ++i) {
    Caption(p, 64, 64 + 16 * i, captions[i], Yellow);
    Item(p, 0, 64 + 48 * i, 64, 48, icons[i], words[i], Mix(tint, Rgb{20, 20, 30}, 50 * i));
  }
  MenuCursor(p, 160, 0, 72, 64);
  return p;
}

}  // namespace

Canvas TimeAttackMenuPage() {
  const char* const captions[4] = {"NORMAL LAPS", "REVERSE LAPS", "BALLOON HUNT", "FIVE RACERS"};
  const Icon icons[4] = {Icon::Forward, Icon::Reverse, Icon::Balloon, Icon::FiveRacers};
  const char* const words[4] = {"NORMAL", "REVERSE", "BALLOONS", "5 RACERS"};
  return KindMenuPage("TIME ATTACK", Rgb{130, 30, 30}, 4, captions, icons, words);
}

Canvas MultiplayerMenuPage() {
  const char* const captions[2] = {"RACE", "BALLOON HUNT"};
  const Icon icons[2] = {Icon::Flag, Icon::Balloon};
  const char* const words[2] = {"RACE", "BALLOONS"};
  return KindMenuPage("MULTIPLAYER", Rgb{30, 50, 140}, 2, captions, icons, words);
}

// The join screen: the players' name labels (0, 136 + 18i, 128 x 18) and the
// pad labels (128, 64 + 18k, 128 x 18): the two keyboard players, then game
// pads 1-4.
Canvas JoinPage() {
  Canvas p(256, 256, Rgb{50, 36, 28});
  TitleStrips(p, "PRESS A TO JOIN", Rgb{150, 80, 40});
  for (int i = 0; i < 4; ++i) Label(p, 0, 136 + 18 * i, 128, 18, "PLAYER " + Number(i + 1), Shade(PlayerColours[i], 170));
  const char* const pads[6] = {"KEYBOARD 1", "KEYBOARD 2", "PAD 1", "PAD 2", "PAD 3", "PAD 4"};
  for (int k = 0; k < 6; ++k) Label(p, 128, 64 + 18 * k, 128, 18, pads[k], k < 2 ? Rgb{70, 70, 90} : Rgb{40, 80, 70});
  return p;
}

// The character screen: portraits of 28 x 40 texels, character 0 at
// (172, 0), character 9 at (172, 40), characters 1 to 3 at (172, 80/120/160)
// and character k from 4 to 8 at (200, 40k); the silhouette of character k
// from 5 to 8 at (228, 40(k - 5)); the lock marks at (200, 200) and
// (228, 160) (drawn added) and (228, 200) (Direct3D); player p's cursor at
// (34p, 64, 34 x 72).
Canvas CharacterSelectPage() {
  Canvas p(256, 256, Rgb{24, 28, 56});
  TitleStrips(p, "CHOOSE CHARACTER", Rgb{40, 50, 150});
  Portrait(p, 172, 0, 0, false);
  Portrait(p, 172, 40, 9, false);
  for (int k = 1; k <= 3; ++k) Portrait(p, 172, 40 + 40 * k, k, false);
  for (int k = 4; k <= 8; ++k) Portrait(p, 200, 40 * (k - 4), k, false);
  for (int k = 5; k <= 8; ++k) Portrait(p, 228, 40 * (k - 5), k, true);
  Padlock(p, 200, 200, 28, 40);
  Padlock(p, 228, 160, 28, 40);
  Padlock(p, 228, 200, 28, 40);
  // A cursor stands 3 texels out from the portrait at its sides and 16 above
  // and below it: the player's number above, an arrow below.
  for (int k = 0; k < 4; ++k) {
    const int u = 34 * k, v = 64;
    Frame(p, u, v, 34, 72, 3, 16, 3, 16, PlayerColours[k]);
    std::string label = "P";
    label += Number(k + 1);
    p.TextOutlined(u + 17, v + 8, label, 1, White, Black);
    p.Triangle(u + 11, v + 68, u + 23, v + 68, u + 17, v + 59, White);
  }
  return p;
}

// The course screen: captions (0, 64 + 16i, 192 x 16) and icons 56 x 48 at
// (200, 48i) in the item order island, city, ruin, factory, emerald; the
// cursor (0, 192, 64 x 64) and the lock mark (144, 192, 56 x 48).
Canvas CourseSelectPage(const CoursePlan* plans) {
  Canvas p(256, 256, Rgb{50, 24, 50});
  TitleStrips(p, "CHOOSE COURSE", Rgb{130, 40, 130});
  static const int CourseOfItem[5] = {1, 2, 4, 3, 5};
  for (int i = 0; i < 5; ++i) {
    const CoursePlan& plan = plans[CourseOfItem[i] - 1];
    Caption(p, 0, 64 + 16 * i, plan.title, plan.theme.accent);
    CourseIcon(p, 200, 48 * i, plan);
  }
  MenuCursor(p, 0, 192, 64, 64);
  Padlock(p, 144, 192, 56, 48);
  return p;
}

// The won course's animation: 32 frames of 32 x 40 in an 8 x 4 grid.
Canvas CourseWonFrames() {
  Canvas p(256, 256, Rgb{40, 30, 20});
  for (int f = 0; f < 32; ++f) WonFrame(p, (f & 7) * 32, (f >> 3) * 40, f);
  return p;
}

}  // namespace tarvex::mkdata
