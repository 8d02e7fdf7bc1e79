#include "course_pictures.h"

#include <algorithm>
#include <cmath>

#include "ambient_cells.h"
#include "assets/file_formats.h"
#include "course_animations.h"
#include "course_geometry.h"
#include "course_layout.h"
#include "emblem_map.h"
#include "random.h"

namespace tarvex::mkdata {

namespace {

constexpr double Pi = 3.14159265358979323846;

void CellBorder(Canvas& c, const Cell& cell, Rgb colour) {
  c.FrameRect(cell.u0, cell.v0, cell.u1 - cell.u0 + 1, cell.v1 - cell.v0 + 1, 1, colour);
}

}  // namespace

Canvas FloorPage(const CoursePlan& plan) {
  const CourseTheme& t = plan.theme;
  Canvas page(256, 256, t.floor);
  for (int k = 0; k < 32; ++k) {
    const Cell c = FloorCell(plan, k);
    const int h = c.v1 - c.v0 + 1;
    const Rgb base = (k & 1) ? Shade(t.floor, 236) : t.floor;
    page.FillRect(c.u0, c.v0, 64, h, base);
    // Edge lines, two lane lines, a line where the quad begins.
    page.FillRect(c.u0, c.v0, 3, h, t.floorLine);
    page.FillRect(c.u0 + 61, c.v0, 3, h, t.floorLine);
    for (int y = c.v0; y < c.v0 + h; y += 6) {
      page.FillRect(c.u0 + 21, y, 1, 3, t.floorLine);
      page.FillRect(c.u0 + 42, y, 1, 3, t.floorLine);
    }
    page.FillRect(c.u0, c.v1, 64, 1, Shade(base, 180));
    // An arrow pointing the way (toward the top of the cell) and the
    // segment number on both sides of it.
    page.ArrowUp(c.u0 + 25, c.v0 + 4 * h / 30, 14, 22 * h / 30, t.accent);
    page.TextCentred(c.u0 + 12, c.v0 + h / 2, Number(k), 1, t.text == White ? White : Black);
    page.TextCentred(c.u0 + 52, c.v0 + h / 2, Number(k), 1, t.text == White ? White : Black);
  }
  // The start line: a chequered strip with its name.
  const Cell s = StartLineCell(plan);
  const int width = s.u1 - s.u0 + 1;
  for (int y = 0; y < 16; y += 8) {
    for (int x = 0; x < width; x += 8) {
      page.FillRect(s.u0 + x, s.v0 + y, 8, 8, ((x + y) / 8) % 2 ? White : Black);
    }
  }
  page.FillRect(s.u0 + width / 2 - 32, s.v0 + 2, 64, 12, White);
  page.TextCentred(s.u0 + width / 2, s.v0 + 8, "START", 1, Black);
  if (FloorPageHoldsFrames(plan)) PaintFloorPageFrames(plan, page);
  return page;
}

Canvas WallPage(const CoursePlan& plan) {
  const CourseTheme& t = plan.theme;
  Canvas page(256, 256, t.wall);
  for (int k = 0; k < 32; ++k) {
    const Cell c = WallCell(k);
    page.Clip(c.u0, c.v0, 64, 32);
    for (int i = 0; i < 64; i += 16) {
      page.Triangle(c.u0 + i, c.v1, c.u0 + i + 8, c.v1, c.u0 + i + 16, c.v0 + 16, t.wallStripe);
    }
    page.FillRect(c.u0, c.v0, 64, 3, Shade(t.wall, 300));
    page.FillRect(c.u0, c.v1 - 2, 64, 3, Shade(t.wall, 150));
    page.TextOutlined(c.u0 + 32, c.v0 + 14, Number(k), 2, White, Black);
    CellBorder(page, c, Shade(t.wall, 120));
    page.ClearClip();
  }
  return page;
}

Canvas DecorPage(const CoursePlan& plan) {
  const CourseTheme& t = plan.theme;
  Canvas page(256, 256, t.groundAlt);
  // Post signs: the segment numbers 0-31.
  for (int k = 0; k < 32; ++k) {
    const Cell c = PostSignCell(k);
    page.FillRect(c.u0, c.v0, 32, 32, t.accent);
    page.FillRect(c.u0 + 3, c.v0 + 3, 26, 26, White);
    page.TextCentred(c.u0 + 16, c.v0 + 16, Number(k), 2, Black);
  }
  // Surfaces of the scenery.
  for (int kind = 0; kind < 8; ++kind) {
    const Cell c = PropCell(kind);
    const int x = c.u0, y = c.v0;
    page.Clip(x, y, 64, 64);
    switch (kind) {
      case 0:  // foliage
        page.FillRect(x, y, 64, 64, Rgb{46, 128, 52});
        for (int i = 0; i < 24; ++i) page.Disc(x + (i * 23) % 64, y + (i * 37) % 64, 5, Rgb{70, 166, 64});
        break;
      case 1:  // windows
        page.FillRect(x, y, 64, 64, Rgb{112, 116, 130});
        for (int j = 0; j < 4; ++j) {
          for (int i = 0; i < 4; ++i) {
            page.FillRect(x + 4 + i * 15, y + 4 + j * 15, 10, 10, (i + j) % 3 ? Rgb{60, 80, 120} : Yellow);
          }
        }
        break;
      case 2:  // bricks
        page.FillRect(x, y, 64, 64, Rgb{150, 70, 50});
        for (int j = 0; j < 64; j += 8) {
          page.FillRect(x, y + j, 64, 1, Rgb{200, 190, 170});
          for (int i = (j / 8) % 2 * 8; i < 64; i += 16) page.FillRect(x + i, y + j, 1, 8, Rgb{200, 190, 170});
        }
        break;
      case 3:  // stone blocks
        page.FillRect(x, y, 64, 64, Rgb{160, 150, 126});
        page.FrameRect(x, y, 32, 32, 2, Rgb{110, 100, 84});
        page.FrameRect(x + 32, y + 32, 32, 32, 2, Rgb{110, 100, 84});
        page.FrameRect(x + 32, y, 32, 32, 2, Rgb{110, 100, 84});
        page.FrameRect(x, y + 32, 32, 32, 2, Rgb{110, 100, 84});
        break;
      case 4:  // bark
        page.FillRect(x, y, 64, 64, Rgb{110, 76, 44});
        for (int i = 2; i < 64; i += 6) page.FillRect(x + i, y, 2, 64, Rgb{84, 56, 30});
        break;
      case 5:  // roof
        page.FillRect(x, y, 64, 64, Rgb{70, 70, 80});
        page.TextCentred(x + 32, y + 32, "ROOF", 1, White);
        break;
      case 6:  // metal with hazard stripes
        page.FillRect(x, y, 64, 64, Rgb{150, 156, 162});
        for (int i = -64; i < 64; i += 16) page.Line(x + i, y + 63, x + i + 63, y, 4, Rgb{230, 180, 30});
        break;
      case 7:  // crystal
        page.VerticalGradient(x, y, 64, 64, Rgb{200, 255, 230}, Rgb{20, 150, 110});
        page.Line(x, y, x + 63, y + 63, 1, White);
        page.Line(x + 63, y, x, y + 63, 1, White);
        break;
    }
    CellBorder(page, c, Black);
    page.ClearClip();
  }
  return page;
}

Canvas ObjectPage(const CoursePlan& plan) {
  const CourseTheme& t = plan.theme;
  Canvas page(256, 256, Rgb{60, 60, 70});
  {  // item box
    const Cell c = ObjectCell(BoxFace);
    page.Clip(c.u0, c.v0, 64, 64);
    page.FillRect(c.u0, c.v0, 64, 64, Rgb{40, 110, 220});
    page.FrameRect(c.u0, c.v0, 64, 64, 5, Yellow);
    page.TextCentred(c.u0 + 32, c.v0 + 32, "?", 6, White);
    page.ClearClip();
  }
  {  // pad side
    const Cell c = ObjectCell(PadSide);
    page.Clip(c.u0, c.v0, 64, 64);
    page.FillRect(c.u0, c.v0, 64, 64, Black);
    for (int i = -64; i < 64; i += 16) page.Line(c.u0 + i, c.v0 + 63, c.u0 + i + 63, c.v0, 5, Yellow);
    page.ClearClip();
  }
  for (int g = 0; g < 2; ++g) {  // the pad's blinking glow, two frames
    const Cell c = ObjectCell(g == 0 ? GlowA : GlowB);
    page.FillRect(c.u0, c.v0, 64, 32, g == 0 ? Rgb{255, 236, 90} : Rgb{170, 90, 20});
    page.TextCentred(c.u0 + 32, c.v0 + 16, "DASH", 2, g == 0 ? Black : Rgb{250, 200, 120});
  }
  {  // pad top
    const Cell c = ObjectCell(PadTop);
    page.FillRect(c.u0, c.v0, 64, 64, t.accent);
    page.ArrowUp(c.u0 + 16, c.v0 + 4, 32, 40, White);
    page.TextCentred(c.u0 + 32, c.v0 + 54, "DASH", 1, Black);
  }
  {  // balloon
    const Cell c = ObjectCell(BalloonFace);
    page.FillRect(c.u0, c.v0, 64, 64, Rgb{120, 30, 40});
    page.Disc(c.u0 + 32, c.v0 + 32, 28, Rgb{230, 50, 60});
    page.Disc(c.u0 + 22, c.v0 + 22, 6, White);
  }
  {  // emerald
    const Cell c = ObjectCell(EmeraldFacet);
    page.Clip(c.u0, c.v0, 64, 64);
    page.VerticalGradient(c.u0, c.v0, 64, 64, Rgb{160, 240, 190}, Rgb{10, 130, 60});
    page.Line(c.u0, c.v0, c.u0 + 63, c.v0 + 63, 2, White);
    page.ClearClip();
  }
  {  // machinery panel
    const Cell c = ObjectCell(PanelFace);
    page.FillRect(c.u0, c.v0, 64, 64, Rgb{120, 124, 132});
    for (int i = 0; i < 64; i += 16) {
      page.FillRect(c.u0 + i, c.v0, 1, 64, Black);
      page.FillRect(c.u0, c.v0 + i, 64, 1, Black);
    }
    page.TextOutlined(c.u0 + 32, c.v0 + 32, "M", 4, Yellow, Black);
  }
  {  // spring pad: a coil seen from above
    const Cell c = ObjectCell(SpringTop);
    page.FillRect(c.u0, c.v0, 64, 64, Rgb{40, 40, 48});
    for (int r = 28; r > 4; r -= 8) page.Ring(c.u0 + 32, c.v0 + 32, r - 3, r, Rgb{230, 230, 240});
    page.TextCentred(c.u0 + 32, c.v0 + 32, "UP", 1, Yellow);
  }
  {  // bumper kerb: red and white stripes
    const Cell c = ObjectCell(BumperTop);
    page.Clip(c.u0, c.v0, 64, 64);
    page.FillRect(c.u0, c.v0, 64, 64, Rgb{220, 40, 40});
    for (int i = -64; i < 64; i += 16) page.Line(c.u0 + i, c.v0 + 63, c.u0 + i + 63, c.v0, 6, White);
    page.ClearClip();
  }
  {  // launch pad: a double arrow
    const Cell c = ObjectCell(LaunchTop);
    page.FillRect(c.u0, c.v0, 64, 64, Rgb{30, 110, 200});
    page.ArrowUp(c.u0 + 16, c.v0 + 2, 32, 28, White);
    page.ArrowUp(c.u0 + 16, c.v0 + 30, 32, 28, White);
  }
  page.TextCentred(224, 112, plan.title.substr(0, 8), 1, White);
  for (int n = 1; n <= 5; ++n) {  // tokens, 64 x 32
    const Cell c = ObjectCell(TokenFace1 + n - 1);
    page.FillRect(c.u0, c.v0, 64, 32, Rgb{90, 60, 20});
    page.Disc(c.u0 + 32, c.v0 + 16, 15, Rgb{240, 190, 40});
    page.Ring(c.u0 + 32, c.v0 + 16, 11, 14, Rgb{180, 120, 20});
    page.TextCentred(c.u0 + 32, c.v0 + 16, Number(n), 2, Rgb{120, 60, 10});
  }
  // The factory's vents blow their puffs from this page.
  if (plan.course == COURSE_FACTORY) PaintVentPuffs(page);
  return page;
}

Canvas SceneryPage() {
  // The scenery page of every course: the switch surfaces' water bands and
  // tile pictures, their frames, and the animated strip at (240, 32).
  Canvas page(256, 256, Rgb{70, 90, 70});
  const Rgb water{40, 110, 200}, waterLight{120, 180, 240};
  for (int band = 0; band < 4; ++band) {
    static constexpr int V[4] = {80, 104, 144, 168};
    page.FillRect(16, V[band], 48, 24, water);
    for (int y = V[band] + 4; y < V[band] + 24; y += 8) {
      for (int x = 16; x < 64; x += 12) page.Line(x, y, x + 6, y - 3, 1, waterLight);
    }
    page.Text(18, V[band] + 2, band % 2 ? "20" : "50", 1, White);
  }
  const Cell tiles[4] = {{0, 0, 63, 63}, {64, 64, 127, 127}, {64, 128, 127, 191}, {0, 192, 63, 255}};
  for (int i = 0; i < 4; ++i) {
    const Cell& c = tiles[i];
    for (int y = 0; y < 64; y += 16) {
      for (int x = 0; x < 64; x += 16) {
        page.FillRect(c.u0 + x, c.v0 + y, 16, 16, ((x + y) / 16) % 2 ? Rgb{200, 190, 150} : Rgb{150, 120, 90});
      }
    }
    page.TextOutlined(c.u0 + 32, c.v0 + 32, 'T' + Number(i), 2, White, Black);
  }
  // Water frames at (144, 192) and (144, 216), tiles at (192, 64/128/192).
  for (int f = 0; f < 2; ++f) {
    page.FillRect(144, 192 + f * 24, 48, 24, f ? waterLight : water);
    page.Text(148, 194 + f * 24, 'W' + Number(f), 1, White);
  }
  for (int i = 0; i < 3; ++i) {
    page.FillRect(192, 64 + i * 64, 64, 64, i % 2 ? Rgb{210, 200, 160} : Rgb{160, 130, 100});
    page.TextOutlined(224, 96 + i * 64, 'S' + Number(i), 2, White, Black);
  }
  // The animated strip: bars that move when its texture coordinates cycle.
  for (int y = 32; y < 64; y += 4) page.FillRect(240, y, 16, 2, y % 8 ? Yellow : Rgb{240, 90, 20});
  // The island's animated rectangles: (64, 32) 64 x 32 and (128, 0) 64 x 64.
  for (int x = 64; x < 128; x += 8) page.FillRect(x, 32, 4, 32, x % 16 ? Rgb{250, 250, 200} : water);
  page.FillRect(128, 0, 64, 64, Rgb{30, 60, 140});
  for (int r = 8; r < 32; r += 8) page.Ring(160, 32, r - 2, r, waterLight);
  page.Text(2, 130, "SCENERY", 1, White);
  PaintSceneryPageFrames(page);
  return page;
}

Canvas TestCardPage(const std::string& name, const CourseTheme& theme) {
  Canvas page(256, 256, Shade(theme.groundAlt, 220));
  for (int i = 0; i < 256; i += 32) {
    page.FillRect(i, 0, 1, 256, theme.accent);
    page.FillRect(0, i, 256, 1, theme.accent);
  }
  for (int y = 0; y < 256; y += 64) {
    for (int x = 0; x < 256; x += 64) page.Text(x + 3, y + 3, Number(x) + "," + Number(y), 1, White);
  }
  page.FillRect(16, 112, 224, 32, Black);
  page.TextCentred(128, 128, name, 1, White);
  return page;
}

// --- sky --------------------------------------------------------------------

Canvas SkyStrip(const CoursePlan& plan, int weather, int timeOfDay) {
  constexpr int W = SkyWidth, H = SkyHeight;
  const bool emerald = plan.course == COURSE_EMERALD;
  const int time = emerald ? 3 : timeOfDay;
  Rgb top, horizon;
  if (emerald) {
    top = {10, 4, 30};
    horizon = {60, 20, 90};
  } else if (time == 1) {
    top = {60, 120, 216};
    horizon = {190, 220, 250};
  } else if (time == 3) {
    top = {6, 8, 26};
    horizon = {30, 40, 82};
  } else {
    top = {60, 50, 120};
    horizon = {250, 150, 80};
  }
  if (weather == 1) {
    top = Mix(top, Rgb{80, 84, 92}, 170);
    horizon = Mix(horizon, Rgb{130, 134, 140}, 170);
  } else if (weather == 2) {
    top = Mix(top, Rgb{170, 176, 190}, 170);
    horizon = Mix(horizon, Rgb{226, 230, 236}, 170);
  }
  Canvas sky(W, H, top);
  sky.VerticalGradient(0, 0, W, H, top, horizon);
  Random random(static_cast<u32>(plan.course * 100 + weather * 10 + timeOfDay));
  // The strip is a whole turn: a disc over its right end goes on at its left.
  const auto disc = [&sky](int x, int y, int r, Rgb c) {
    sky.Disc(x, y, r, c);
    if (x + r >= W) sky.Disc(x - W, y, r, c);
  };
  // The sun (or the moon) stands at one bearing of the strip, and the lower
  // sky glows toward it: the colours tell the directions apart without any
  // mark. The top row stays the one colour of the sky, since the sky above
  // the picture is filled with its top texels.
  const int sunX = W * 3 / 8;
  Rgb glow = time == 1 ? Rgb{255, 250, 228} : time == 3 ? Rgb{70, 92, 150} : Rgb{255, 186, 104};
  if (emerald) glow = Rgb{130, 64, 160};
  if (weather != 0) glow = Mix(glow, horizon, 150);
  for (int x = 0; x < W; ++x) {
    const double near = (1 + std::cos(2 * Pi * (x - sunX) / W)) / 2;
    for (int y = 1; y < H; ++y) {
      const double row = static_cast<double>(y) / (H - 1);
      sky.Set(x, y, Mix(sky.Get(x, y), glow, static_cast<int>(110 * near * near * near * row * row)));
    }
  }
  if (time == 3 && weather == 0) {
    // Each star draws its row before its column, one draw a statement, so
    // that no compiler's order of evaluating arguments moves the stars.
    for (int i = 0; i < 500; ++i) {
      const int y = random.Below(H - 40);
      const int x = random.Below(W);
      sky.Set(x, y, White);
    }
    // A crescent moon: a disc with a disc of the sky's colour over one side.
    const Rgb behind = sky.Get(sunX + 5, 30);
    sky.Disc(sunX, 30, 10, Rgb{236, 236, 214});
    sky.Disc(sunX + 5, 28, 9, behind);
  } else if (time == 1 && weather == 0) {
    sky.Disc(sunX, 30, 18, Mix(sky.Get(sunX, 30), Rgb{255, 250, 220}, 90));
    sky.Disc(sunX, 30, 14, Rgb{255, 250, 210});
  } else if (weather == 0 && !emerald) {
    // Dusk: a large low sun behind the skyline.
    sky.Disc(sunX, H - 34, 24, Mix(sky.Get(sunX, H - 34), Rgb{255, 210, 140}, 110));
    sky.Disc(sunX, H - 34, 19, Rgb{255, 214, 150});
  }
  // Clouds: on a clear day or at dusk a few fair-weather clouds of different
  // shapes along the turn, under rain or snow flat banks of them.
  if (weather == 0 && time != 3 && !emerald) {
    const Rgb light = time == 1 ? Rgb{246, 248, 252} : Rgb{255, 204, 176};
    const Rgb shadow = time == 1 ? Mix(top, Rgb{196, 204, 220}, 200) : Mix(top, Rgb{170, 112, 140}, 190);
    for (int i = 0; i < 11; ++i) {
      const int x = i * W / 11 + random.Below(W / 16), y = 26 + random.Below(34), n = 3 + random.Below(5);
      for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < n; ++k) {
          const int r = 5 + (k * 7 + i) % 5 + (k == n / 2 ? 3 : 0);
          disc(x + k * 8, y + (pass == 0 ? 3 : 0) - (k == n / 2 ? 2 : 0), r, pass == 0 ? shadow : light);
        }
      }
    }
  }
  if (weather != 0) {  // flat cloud banks
    const Rgb cloud = Mix(top, Rgb{200, 204, 210}, weather == 2 ? 140 : 90);
    for (int i = 0; i < 40; ++i) {
      const int x = random.Below(W), y = 14 + random.Below(50), n = 3 + random.Below(5);
      for (int k = 0; k < n; ++k) disc(x + k * 9, y + (k % 2) * 2, 6 + (k % 3) * 2, cloud);
    }
  }
  // Silhouettes along the bottom in the course's style.
  const Rgb far = Mix(horizon, Rgb{20, 24, 30}, weather == 2 ? 90 : 170);
  for (int x = 0; x < W; ++x) {
    const double a = 2 * Pi * x / W;
    int height = 0;
    switch (plan.course) {
      case COURSE_ISLAND: height = static_cast<int>(18 + 14 * std::sin(3 * a) + 8 * std::sin(7 * a + 1)); break;
      case COURSE_CITY: height = 12 + static_cast<int>((static_cast<u32>(x / 26) * 2654435761u >> 16) % 40); break;
      case COURSE_FACTORY: height = 10 + ((x % 104) < 10 ? 34 : (x / 52) % 3 * 6); break;
      case COURSE_RUIN: height = 12 + ((x % 80) < 14 ? 26 : 0) + static_cast<int>(6 * std::sin(5 * a)); break;
      default: height = static_cast<int>(8 + 6 * std::sin(9 * a)); break;
    }
    sky.FillRect(x, H - height, 1, height, far);
  }
  if (plan.course == COURSE_CITY && time != 1) {  // lit windows
    for (int i = 0; i < 400; ++i) {  // row first, as for the stars
      const int y = H - 1 - random.Below(14);
      const int x = random.Below(W);
      sky.Set(x, y, Yellow);
    }
  }
  if (weather == 1) {
    for (int i = 0; i < 400; ++i) {
      const int x = random.Below(W), y = random.Below(H);
      sky.Line(x, y, x - 3, y + 8, 1, Rgb{170, 180, 200});
    }
  } else if (weather == 2) {
    for (int i = 0; i < 600; ++i) {  // row first, as for the stars
      const int y = random.Below(H);
      const int x = random.Below(W);
      sky.Set(x, y, White);
    }
  }
  return sky;
}

// --- playfield ------------------------------------------------------------------

Canvas PlayfieldTiles(const CoursePlan& plan) {
  const CourseTheme& t = plan.theme;
  Canvas tiles(PlayfieldFileWidth, PlayfieldFileHeight, t.ground);
  static const char Letters[] = "ABCDEFGHIJ";
  for (int n = 0; n < PlayfieldTileCount; ++n) {
    const int x = (n % 10) * 32, y = (n / 10) * 32;
    Rgb base = t.ground;
    if (n >= 10 && n < 20) base = t.groundAlt;
    if (n >= 20 && n < 30) base = t.shoulder;
    if (n >= 40 && n < 50) base = Shade(t.shoulder, 220);
    if (n >= 60 && n < 70) base = t.groundAlt;
    const Rgb line = Shade(base, 200);
    if (n >= WaterTile && n < WaterTile + 10) {
      // Water: the colour key, with a solid edge on the shore tiles 31-38.
      tiles.FillRect(x, y, 32, 32, KeyColour);
      const int side = n - WaterTile;
      if (side >= 1 && side <= 8) {
        const Rgb sand{214, 196, 140};
        switch ((side - 1) % 4) {
          case 0: tiles.FillRect(x, y, 32, 8, sand); break;
          case 1: tiles.FillRect(x + 24, y, 8, 32, sand); break;
          case 2: tiles.FillRect(x, y + 24, 32, 8, sand); break;
          case 3: tiles.FillRect(x, y, 8, 32, sand); break;
        }
      }
      continue;
    }
    tiles.FillRect(x, y, 32, 32, base);
    // Every tile's top and left edges: a grid of tiles on the ground.
    tiles.FillRect(x, y, 32, 1, line);
    tiles.FillRect(x, y, 1, 32, line);
    if (n % 10 == 3) tiles.Disc(x + 16, y + 16, 3, Shade(base, 150));
    if (n >= 50 && n < 60) tiles.TextCentred(x + 16, y + 16, Number(n - 50), 3, t.text == White ? White : Black);
    if (n >= 60 && n < 70) {
      tiles.TextCentred(x + 16, y + 16, std::string(1, Letters[n - 60]), 3, t.text == White ? White : Black);
    }
    if (n >= 70) {
      // Small marks of their own so that the variants can be told apart.
      tiles.FillRect(x + 4 + (n % 5) * 5, y + 4 + (n % 7) * 3, 4, 4, t.accent);
    }
  }
  return tiles;
}

std::vector<u8> TileMap(const CoursePlan& plan) {
  std::vector<u8> map(CourseMapBytes, 0);
  if (!plan.hasPlayfield) return map;
  Random random(static_cast<u32>(plan.course) * 31u + 5u);
  // Ponds away from the track (the island's sea is everything far outside).
  struct Pond {
    double x, z, r;
  };
  std::vector<Pond> ponds;
  for (int i = 0; i < 6; ++i) {
    ponds.push_back({random.Range(plan.fieldX0, plan.fieldX1), random.Range(plan.fieldZ1, plan.fieldZ0),
                     random.Range(600, 1600)});
  }
  const double tileW = (plan.fieldX1 - plan.fieldX0) / 128, tileH = (plan.fieldZ0 - plan.fieldZ1) / 128;
  for (int r = 0; r < 128; ++r) {
    for (int c = 0; c < 128; ++c) {
      const double x = plan.fieldX0 + (c + 0.5) * tileW;
      const double z = plan.fieldZ1 + (127.5 - r) * tileH;
      const double nearest = plan.DistanceFromLine(x, z);
      int tile = ((c / 4 + r / 4) & 1) ? 10 + (c * 7 + r * 3) % 10 : (c * 3 + r * 7) % 10;
      if (tile == 13 || tile == 3) tile += 70;  // fewer dotted tiles
      bool water = false;
      if (nearest > plan.width / 2 + 1500) {
        if (plan.course == COURSE_ISLAND && !plan.Encloses(x, z)) water = true;
        for (const Pond& p : ponds) {
          if (std::hypot(p.x - x, p.z - z) < p.r) water = true;
        }
      }
      if (water) tile = WaterTile;
      if (nearest < plan.width / 2 + 350) tile = 20 + (c + r) % 10;
      // Coordinates on the ground: column block number, then row letter.
      if (!water && c % 16 == 7 && r % 16 == 8) tile = 50 + (c / 16) % 10;
      if (!water && c % 16 == 8 && r % 16 == 8) tile = 60 + (r / 16) % 10;
      map[static_cast<std::size_t>(r) * 256 + c] = static_cast<u8>(tile);
    }
  }
  return map;
}

// --- small pictures ----------------------------------------------------------------

Canvas MiniMap(const CoursePlan& plan) {
  Canvas map(MiniMapWidth, MiniMapHeight, Rgb{20, 28, 44});
  map.Text(2, 2, plan.title, 1, White);
  // The track in the HUD's projection of the course (world units plus the
  // offsets over the divisor give HUD units, two to a texel), so that the
  // racers' dots run along it; what reaches past the picture is cut off.
  struct Projection {
    double offsetX, offsetZ, divisor;
  };
  static const Projection projections[6] = {{0, 0, 1},          {11575, 10475, 116}, {11575, 10475, 116},
                                            {11575, 10475, 116}, {13870, 12552, 139}, {17362, 15712, 174}};
  const Projection& hud = projections[plan.course >= COURSE_ISLAND && plan.course <= CourseCount ? plan.course : 0];
  auto at = [&](double x, double z, int& px, int& py) {
    px = static_cast<int>((x + hud.offsetX) / hud.divisor / 2);
    py = static_cast<int>((hud.offsetZ - z) / hud.divisor / 2);
  };
  for (int i = 0; i < SampleCount; ++i) {
    int ax, ay, bx, by;
    at(plan.samples[i].x, plan.samples[i].z, ax, ay);
    at(plan.samples[(i + 1) % SampleCount].x, plan.samples[(i + 1) % SampleCount].z, bx, by);
    map.Line(ax, ay, bx, by, 3, plan.theme.accent);
  }
  int sx, sy;
  at(plan.samples[0].x, plan.samples[0].z, sx, sy);
  map.Disc(sx, sy, 3, White);
  return map;
}

Canvas Emblem(int number) {
  return EmblemEnvironmentMap(number);
}

}  // namespace tarvex::mkdata
