#include "result_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "tree_writer.h"

namespace tarvex::mkdata {

namespace {

const Rgb Ink{24, 24, 44};
const Rgb Choice[3] = {{40, 110, 200}, {200, 120, 30}, {170, 40, 60}};
const Rgb Highlight{250, 210, 60};
const Rgb LapPlate{60, 60, 150};
const Rgb RacePlate{120, 40, 150};
const Rgb RecordPlate{150, 110, 20};
const Rgb GhostPlate{40, 120, 120};
const Rgb GemBody{236, 236, 236};
const Rgb GemFacet{196, 196, 208};
const Rgb TallyPlate{30, 90, 110};
const Rgb PlaceColour[5] = {{230, 180, 30}, {170, 170, 190}, {190, 110, 50}, {60, 120, 200}, {100, 160, 90}};

// A plate of w x h with its text in white, at the largest font scale that
// fits (at most 3).
void Plate(Canvas& page, int u, int v, int w, int h, const std::string& text, Rgb plate) {
  page.FillRect(u, v, w, h, plate);
  page.FrameRect(u, v, w, h, 1, Shade(plate, 170));
  int scale = 3;
  while (scale > 1 && (Canvas::TextWidth(text, scale) > w - 2 || 7 * scale > h - 2)) --scale;
  page.TextCentred(u + w / 2, v + h / 2, text, scale, White);
}

// A gem turning about its upright axis, frame f of n, in the cell (u, v, w,
// h): a cut stone in light grey (the screen tints it) on the colour key,
// with the frame's number on its face.
void Gem(Canvas& page, int u, int v, int w, int h, int f, int n) {
  page.FillRect(u, v, w, h, KeyColour);
  const double turn = std::cos(f * 3.14159265358979323846 / n);
  const int half = std::max(3, static_cast<int>(std::lround(std::abs(turn) * (w / 2 - 3))));
  const int cx = u + w / 2, top = v + 3, crown = v + h / 3, bottom = v + h - 3;
  page.Triangle(cx - half, crown, cx + half, crown, cx, bottom, GemFacet);
  page.FillRect(cx - half * 2 / 3, top, half * 4 / 3 + 1, crown - top, GemBody);
  page.Triangle(cx - half, crown, cx - half * 2 / 3, top, cx - half * 2 / 3, crown, GemBody);
  page.Triangle(cx + half, crown, cx + half * 2 / 3, top, cx + half * 2 / 3, crown, GemBody);
  page.Line(cx - half, crown, cx + half, crown, 1, Shade(GemFacet, 200));
  page.TextCentred(cx, (top + crown) / 2 + 1, Number(f + 1), 1, Ink);
}

}  // namespace

Canvas ResultsPage() {
  Canvas page(256, 256, Ink);
  const char* choices[3] = {"REPLAY", "AGAIN", "LEAVE"};
  for (int i = 0; i < 3; ++i) Plate(page, 64 * i, 0, 64, 24, choices[i], Choice[i]);
  // The highlight frames the panel it is drawn over: its hole is the panel's
  // 64 x 24 cell, 4 texels in at the sides and the bottom, 12 at the top.
  page.FillRect(0, 24, 72, 40, Highlight);
  page.FrameRect(0, 24, 72, 40, 1, Shade(Highlight, 150));
  page.Triangle(28, 26, 44, 26, 36, 34, Rgb{200, 40, 20});
  page.FillRect(4, 36, 64, 24, KeyColour);
  for (int d = 0; d < 3; ++d) Plate(page, 0, 64 + 16 * d, 40, 16, "LAP " + Number(d + 1), LapPlate);
  Plate(page, 0, 112, 100, 16, "RACE TIME", RacePlate);
  Plate(page, 0, 128, 100, 16, "LAP RECORD", RecordPlate);
  Plate(page, 0, 144, 100, 16, "RACE RECORD", RecordPlate);
  Plate(page, 0, 160, 40, 16, "RACE", RacePlate);
  Plate(page, 0, 192, 100, 16, "BEST TIME", RecordPlate);
  Plate(page, 120, 24, 136, 14, "GHOST WINS", GhostPlate);
  Plate(page, 120, 38, 136, 14, "GHOST BEATEN", GhostPlate);
  return page;
}

Canvas TallyLabelsPage() {
  Canvas page(256, 256, Ink);
  Plate(page, 0, 0, 58, 28, "GEMS", TallyPlate);
  Plate(page, 0, 32, 58, 28, "TAKEN", TallyPlate);
  Plate(page, 0, 96, 48, 28, "LOST", Rgb{150, 40, 40});
  Plate(page, 0, 192, 256, 32, "EMERALD TALLY", TallyPlate);
  for (int f = 0; f < 8; ++f) Gem(page, 124 + 64 * (f / 4), 48 * (f % 4), 64, 48, f, 8);
  return page;
}

Canvas TallyLargeGemPage() {
  Canvas page(256, 256, Ink);
  for (int f = 0; f < 8; ++f) Gem(page, 80 * (f / 4), 64 * (f % 4), 80, 64, f, 7);
  return page;
}

Canvas PlaceEmblemMap(int place) {
  const Rgb base = PlaceColour[(place - 1 + 5) % 5];
  Canvas map(128, 128, base);
  map.VerticalGradient(0, 0, 128, 128, Mix(base, White, 120), Shade(base, 120));
  map.Disc(40, 36, 14, Mix(base, White, 200));
  map.TextOutlined(64, 64, Number(place), 12, White, Black);
  return map;
}

bool WriteResultPictures(const std::string& root) {
  bool ok = WritePage(root, "bin\\result\\res00.raw", ResultsPage());
  ok = ok && WritePage(root, "bin\\result\\em00.raw", TallyLabelsPage());
  ok = ok && WritePage(root, "bin\\result\\em01.raw", TallyLargeGemPage());
  for (int place = 1; place <= 5; ++place) {
    ok = ok && WritePicture(root, "bin\\emap\\no" + Number(place) + ".raw", PlaceEmblemMap(place));
  }
  return ok;
}

}  // namespace tarvex::mkdata
