#include "menu_scenes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "ambient_cells.h"
#include "course_geometry.h"
#include "mesh.h"

namespace tarvex::mkdata {

const char* const MenuScenePages[MenuScenePageCount] = {
    "ruin\\ruin00.raw",       "ruin\\ruin03.raw",      "ruin\\ruin01.raw",         "factory\\fact00.raw",
    "factory\\fact01.raw",    "factory\\fact02.raw",   "island\\island01.raw",     "island\\island04.raw",
    "island\\island03.raw",   "island\\island02.raw",  "city\\city02.raw",         "city\\city00.raw",
    "emerald\\cas00.raw",     "bin\\option\\option00.raw", "general\\player00.raw", "general\\player01.raw",
    "general\\icon01.raw"};

namespace {

constexpr double Pi = 3.14159265358979323846;

// Vertex light: 96 leaves a texel's colour unchanged.
constexpr int Neutral = 96;
Rgb Light(int level) { return Rgb{static_cast<u8>(level), static_cast<u8>(level), static_cast<u8>(level)}; }

// --- option00: the menu models' surfaces -----------------------------------------

constexpr int OptionPage = 13;

enum OptionCell {
  Chequer, WatchFace, GearFace, Globe, CarBlue, CarRed, CarGreen, CarYellow, CarPurple, Tyre, BalloonRed,
  BalloonBlue, ArrowGo, ArrowBack, Windows, Foliage, Stone, Bricks, Crystal, Road, SignIsland, SignCity,
  SignRuin, SignFactory, SignEmerald, Wood, Metal, Glass, Water, Sand, Grass, Smoke, Chrome, String,
  GoldCell, Rock, Dark, OptionCellCount
};

struct CellRect {
  int u, v, w, h;
};
const CellRect OptionCells[OptionCellCount] = {
    {0, 0, 64, 64},     {64, 0, 64, 64},    {128, 0, 64, 64},   {192, 0, 64, 64},   {0, 64, 64, 64},
    {64, 64, 64, 64},   {128, 64, 64, 64},  {192, 64, 64, 64},  {0, 128, 64, 64},   {64, 128, 64, 64},
    {128, 128, 64, 64}, {192, 128, 64, 64}, {0, 192, 32, 32},   {32, 192, 32, 32},  {64, 192, 32, 32},
    {96, 192, 32, 32},  {128, 192, 32, 32}, {160, 192, 32, 32}, {192, 192, 32, 32}, {224, 192, 32, 32},
    {0, 224, 64, 16},   {64, 224, 64, 16},  {128, 224, 64, 16}, {192, 224, 64, 16}, {0, 240, 64, 16},
    {64, 240, 16, 16},  {80, 240, 16, 16},  {96, 240, 16, 16},  {112, 240, 16, 16}, {128, 240, 16, 16},
    {144, 240, 16, 16}, {160, 240, 16, 16}, {176, 240, 16, 16}, {192, 240, 16, 16}, {208, 240, 16, 16},
    {224, 240, 16, 16}, {240, 240, 16, 16}};

// The cell as the models lay it: one texel in from its edges, so that no
// polygon reads its neighbour's texels.
Cell Of(OptionCell c) {
  const CellRect& r = OptionCells[c];
  return CellAt(r.u + 1, r.v + 1, r.w - 2, r.h - 2);
}

// A car's side: its colour, a white disc with its number.
void PaintCar(Canvas& p, const CellRect& r, Rgb colour, int number) {
  p.FillRect(r.u, r.v, r.w, r.h, colour);
  p.FillRect(r.u, r.v + r.h - 10, r.w, 4, White);
  p.Disc(r.u + r.w / 2, r.v + r.h / 2 - 4, 16, White);
  p.TextCentred(r.u + r.w / 2, r.v + r.h / 2 - 4, Number(number), 3, Black);
}

void PaintSign(Canvas& p, const CellRect& r, const std::string& name, Rgb plate) {
  p.FillRect(r.u, r.v, r.w, r.h, plate);
  p.FrameRect(r.u, r.v, r.w, r.h, 1, White);
  p.TextCentred(r.u + r.w / 2, r.v + r.h / 2, name, 1, White);
}

// A flat cell with a border a shade darker, so that a face's edges show.
void PaintPlain(Canvas& p, const CellRect& r, Rgb colour) {
  p.FillRect(r.u, r.v, r.w, r.h, colour);
  p.FrameRect(r.u, r.v, r.w, r.h, 1, Shade(colour, 170));
}

}  // namespace

// Every cell in few flat colours: the page has a .256 twin that must show
// it exactly (at most 256 colours).
Canvas MenuScenePage() {
  Canvas p(256, 256, Rgb{60, 60, 70});
  auto at = [](OptionCell c) { return OptionCells[c]; };
  {
    const CellRect r = at(Chequer);
    for (int y = 0; y < r.h; y += 8) {
      for (int x = 0; x < r.w; x += 8) p.FillRect(r.u + x, r.v + y, 8, 8, ((x + y) / 8) % 2 ? White : Black);
    }
  }
  {
    const CellRect r = at(WatchFace);
    const int cx = r.u + 32, cy = r.v + 32;
    p.FillRect(r.u, r.v, r.w, r.h, Rgb{180, 184, 196});
    p.Disc(cx, cy, 30, White);
    p.Ring(cx, cy, 28, 30, Rgb{60, 60, 70});
    for (int k = 0; k < 12; ++k) {
      const double a = k * Pi / 6;
      const int x = cx + static_cast<int>(std::lround(24 * std::sin(a))), y = cy - static_cast<int>(std::lround(24 * std::cos(a)));
      p.FillRect(x - 1, y - 1, 3, 3, Black);
    }
    p.TextCentred(cx, cy - 14, "12", 1, Black);
    p.Line(cx, cy, cx, cy - 20, 3, Black);
    p.Line(cx, cy, cx + 14, cy + 8, 2, Rgb{220, 30, 30});
    p.Disc(cx, cy, 3, Rgb{220, 30, 30});
  }
  {
    const CellRect r = at(GearFace);
    const int cx = r.u + 32, cy = r.v + 32;
    p.FillRect(r.u, r.v, r.w, r.h, Rgb{150, 156, 170});
    p.Ring(cx, cy, 22, 26, Rgb{110, 114, 128});
    for (int k = 0; k < 6; ++k) {
      const double a = k * Pi / 3;
      p.Disc(cx + static_cast<int>(std::lround(16 * std::cos(a))), cy + static_cast<int>(std::lround(16 * std::sin(a))), 3,
             Rgb{80, 80, 90});
    }
    p.Disc(cx, cy, 8, Rgb{60, 60, 70});
  }
  {
    const CellRect r = at(Globe);
    const int cx = r.u + 32, cy = r.v + 32;
    p.FillRect(r.u, r.v, r.w, r.h, Rgb{30, 70, 170});
    p.Disc(cx - 12, cy - 8, 12, Rgb{60, 160, 70});
    p.Disc(cx + 14, cy + 12, 10, Rgb{60, 160, 70});
    p.Disc(cx + 10, cy - 18, 6, Rgb{60, 160, 70});
    for (int k = 16; k < 64; k += 16) {
      p.FillRect(r.u, r.v + k, r.w, 1, Rgb{190, 210, 250});
      p.FillRect(r.u + k, r.v, 1, r.h, Rgb{190, 210, 250});
    }
  }
  PaintCar(p, at(CarBlue), Rgb{50, 100, 230}, 1);
  PaintCar(p, at(CarRed), Rgb{220, 50, 50}, 2);
  PaintCar(p, at(CarGreen), Rgb{40, 170, 70}, 3);
  PaintCar(p, at(CarYellow), Rgb{230, 190, 30}, 4);
  PaintCar(p, at(CarPurple), Rgb{160, 70, 210}, 5);
  {
    const CellRect r = at(Tyre);
    const int cx = r.u + 32, cy = r.v + 32;
    p.FillRect(r.u, r.v, r.w, r.h, Rgb{34, 34, 38});
    for (int x = 0; x < r.w; x += 8) p.FillRect(r.u + x, r.v, 3, r.h, Rgb{54, 54, 60});
    p.Disc(cx, cy, 16, Rgb{170, 170, 180});
    p.Disc(cx, cy, 5, Rgb{90, 90, 100});
  }
  for (const auto& [cell, colour] : {std::pair{BalloonRed, Rgb{220, 40, 40}}, std::pair{BalloonBlue, Rgb{50, 100, 230}}}) {
    const CellRect r = at(cell);
    p.FillRect(r.u, r.v, r.w, r.h, colour);
    p.Disc(r.u + 20, r.v + 18, 9, Mix(colour, White, 170));
    p.Disc(r.u + 18, r.v + 16, 4, White);
  }
  {
    const CellRect r = at(ArrowGo);
    p.FillRect(r.u, r.v, r.w, r.h, Rgb{40, 170, 70});
    p.TextCentred(r.u + 16, r.v + 16, "GO", 2, White);
  }
  {
    const CellRect r = at(ArrowBack);
    p.FillRect(r.u, r.v, r.w, r.h, Rgb{210, 50, 40});
    p.TextCentred(r.u + 16, r.v + 16, "<<", 2, White);
  }
  {
    const CellRect r = at(Windows);
    p.FillRect(r.u, r.v, r.w, r.h, Rgb{110, 114, 130});
    for (int j = 0; j < 4; ++j) {
      for (int i = 0; i < 4; ++i) p.FillRect(r.u + 2 + i * 8, r.v + 2 + j * 8, 5, 5, (i + j) % 3 ? Rgb{60, 80, 120} : Yellow);
    }
  }
  {
    const CellRect r = at(Foliage);
    p.FillRect(r.u, r.v, r.w, r.h, Rgb{46, 128, 52});
    for (int i = 0; i < 10; ++i) p.Disc(r.u + (i * 13) % 32, r.v + (i * 19) % 32, 3, Rgb{80, 170, 70});
  }
  {
    const CellRect r = at(Stone);
    p.FillRect(r.u, r.v, r.w, r.h, Rgb{170, 160, 130});
    p.FrameRect(r.u, r.v, 16, 16, 1, Rgb{120, 110, 90});
    p.FrameRect(r.u + 16, r.v, 16, 16, 1, Rgb{120, 110, 90});
    p.FrameRect(r.u + 8, r.v + 16, 16, 16, 1, Rgb{120, 110, 90});
  }
  {
    const CellRect r = at(Bricks);
    p.FillRect(r.u, r.v, r.w, r.h, Rgb{160, 70, 50});
    for (int j = 0; j < 32; j += 6) {
      p.FillRect(r.u, r.v + j, 32, 1, Rgb{210, 200, 180});
      for (int i = (j / 6) % 2 * 6; i < 32; i += 12) p.FillRect(r.u + i, r.v + j, 1, 6, Rgb{210, 200, 180});
    }
  }
  {
    const CellRect r = at(Crystal);
    p.FillRect(r.u, r.v, r.w, r.h, Rgb{30, 170, 110});
    p.Triangle(r.u + 4, r.v + 28, r.u + 16, r.v + 3, r.u + 28, r.v + 28, Rgb{90, 230, 170});
    p.Line(r.u + 16, r.v + 3, r.u + 16, r.v + 28, 1, Rgb{200, 250, 230});
  }
  {
    const CellRect r = at(Road);
    p.FillRect(r.u, r.v, r.w, r.h, Rgb{70, 70, 78});
    p.FillRect(r.u, r.v, 2, r.h, White);
    p.FillRect(r.u + 30, r.v, 2, r.h, White);
    p.FillRect(r.u + 15, r.v + 4, 2, 10, Yellow);
    p.FillRect(r.u + 15, r.v + 20, 2, 10, Yellow);
  }
  PaintSign(p, at(SignIsland), "ISLAND", Rgb{40, 120, 60});
  PaintSign(p, at(SignCity), "CITY", Rgb{70, 70, 110});
  PaintSign(p, at(SignRuin), "RUIN", Rgb{130, 100, 60});
  PaintSign(p, at(SignFactory), "FACTORY", Rgb{130, 70, 40});
  PaintSign(p, at(SignEmerald), "EMERALD", Rgb{20, 130, 100});
  static const std::pair<OptionCell, Rgb> Plain[] = {
      {Wood, {130, 90, 50}},    {Metal, {150, 156, 170}}, {Glass, {150, 200, 240}}, {Water, {40, 110, 200}},
      {Sand, {210, 190, 130}},  {Grass, {70, 150, 60}},   {Smoke, {200, 200, 206}}, {Chrome, {210, 214, 226}},
      {String, {240, 240, 230}}, {GoldCell, {236, 180, 40}}, {Rock, {120, 110, 100}}, {Dark, {40, 40, 46}}};
  for (const auto& [cell, colour] : Plain) PaintPlain(p, at(cell), colour);
  return p;
}

namespace {

// --- building models -----------------------------------------------------------------

struct Basis {
  Vec3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
};
// Turned about the vertical by `angle` (radians): x toward (cos, 0, sin).
Basis Turned(double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  return {{c, 0, s}, {0, 1, 0}, {-s, 0, c}};
}

// Lays `cell` over the polygon as a picture centred on `centre`, halfW x
// halfH in size, seen from `outward` with its top toward `up` (a whole face
// made of several polygons shows one picture).
void PlanarLay(Mesh& m, std::size_t polygon, Vec3 centre, Vec3 outward, Vec3 up, double halfW, double halfH,
               Cell cell) {
  MeshPolygon& p = m.polygons()[polygon];
  const Vec3 right = Normalised(Cross(Normalised(outward), up));
  for (int i = 0; i < p.count; ++i) {
    const Vec3 d = m.positions()[p.corners[i]] - centre;
    const double a = std::clamp(0.5 + Dot(d, right) / (2 * halfW), 0.0, 1.0);
    const double b = std::clamp(0.5 - Dot(d, up) / (2 * halfH), 0.0, 1.0);
    p.u[i] = static_cast<u8>(std::lround(cell.u0 + a * (cell.u1 - cell.u0)));
    p.v[i] = static_cast<u8>(std::lround(cell.v0 + b * (cell.v1 - cell.v0)));
  }
  if (p.count == 3) p.u[3] = p.u[2], p.v[3] = p.v[2];
}

// A box about c on the axes of b, half sizes h; cells of the faces +x, -x,
// +y, -y, +z, -z. Its lower corners a little darker, so that its shape shows.
void Box(Mesh& m, Vec3 c, const Basis& b, Vec3 h, const Cell (&cells)[6], int page, Rgb light = Light(Neutral)) {
  int v[8];
  for (int i = 0; i < 8; ++i) {
    const Vec3 p = c + b.x * ((i & 1) ? h.x : -h.x) + b.y * ((i & 2) ? h.y : -h.y) + b.z * ((i & 4) ? h.z : -h.z);
    v[i] = m.AddVertex(p, (i & 2) ? light : Shade(light, 200));
  }
  m.AddQuad(v[1], v[3], v[7], v[5], b.x, b.y, cells[0], page);
  m.AddQuad(v[0], v[2], v[6], v[4], b.x * -1, b.y, cells[1], page);
  m.AddQuad(v[2], v[3], v[7], v[6], b.y, b.z, cells[2], page);
  m.AddQuad(v[0], v[1], v[5], v[4], b.y * -1, b.z, cells[3], page);
  m.AddQuad(v[4], v[5], v[7], v[6], b.z, b.y, cells[4], page);
  m.AddQuad(v[0], v[1], v[3], v[2], b.z * -1, b.y, cells[5], page);
}

void Box(Mesh& m, Vec3 c, const Basis& b, Vec3 h, OptionCell cell) {
  const Cell k = Of(cell);
  Box(m, c, b, h, {k, k, k, k, k, k}, OptionPage);
}

// A cylinder about `axis` through c (`up` across it), its two ends showing
// `face` as one picture each and its side `side`.
void Cylinder(Mesh& m, Vec3 c, Vec3 axis, Vec3 up, double r, double halfLength, int sides, Cell side, Cell face,
              int page, Rgb light = Light(Neutral)) {
  axis = Normalised(axis);
  up = Normalised(up);
  const Vec3 across = Normalised(Cross(up, axis));
  std::vector<int> ring[2];
  int middle[2];
  for (int e = 0; e < 2; ++e) {
    const Vec3 end = c + axis * (e == 0 ? -halfLength : halfLength);
    middle[e] = m.AddVertex(end, light);
    for (int k = 0; k < sides; ++k) {
      const double a = 2 * Pi * k / sides;
      const Vec3 d = across * std::cos(a) + up * std::sin(a);
      ring[e].push_back(m.AddVertex(end + d * r, Shade(light, 200 + static_cast<int>(40 * std::sin(a)))));
    }
  }
  for (int k = 0; k < sides; ++k) {
    const int n = (k + 1) % sides;
    const double a = 2 * Pi * (k + 0.5) / sides;
    m.AddQuad(ring[0][k], ring[0][n], ring[1][n], ring[1][k], across * std::cos(a) + up * std::sin(a), axis, side, page);
    for (int e = 0; e < 2; ++e) {
      const Vec3 out = axis * (e == 0 ? -1.0 : 1.0);
      m.AddTriangle(middle[e], ring[e][k], ring[e][n], out, up, face, page);
      PlanarLay(m, m.polygons().size() - 1, c + axis * (e == 0 ? -halfLength : halfLength), out, up, r, r, face);
    }
  }
}

// An ellipsoid about c with half axes (rx, ry, rz).
void Ellipsoid(Mesh& m, Vec3 c, Vec3 radii, int rings, int segments, Cell cell, int page) {
  std::vector<std::vector<int>> at(static_cast<std::size_t>(rings + 1));
  for (int i = 0; i <= rings; ++i) {
    const double lat = Pi * i / rings;
    const int count = i == 0 || i == rings ? 1 : segments;
    for (int j = 0; j < count; ++j) {
      const double lon = 2 * Pi * j / segments;
      const Vec3 p{c.x + radii.x * std::sin(lat) * std::cos(lon), c.y + radii.y * std::cos(lat),
                   c.z + radii.z * std::sin(lat) * std::sin(lon)};
      at[static_cast<std::size_t>(i)].push_back(m.AddVertex(p, Light(Neutral + static_cast<int>(20 * std::cos(lat)))));
    }
  }
  const Vec3 up{0, 1, 0};
  for (int i = 0; i < rings; ++i) {
    for (int j = 0; j < segments; ++j) {
      const int n = (j + 1) % segments;
      const auto& a = at[static_cast<std::size_t>(i)];
      const auto& b = at[static_cast<std::size_t>(i + 1)];
      const int a0 = a[a.size() == 1 ? 0 : static_cast<std::size_t>(j)], a1 = a[a.size() == 1 ? 0 : static_cast<std::size_t>(n)];
      const int b0 = b[b.size() == 1 ? 0 : static_cast<std::size_t>(j)], b1 = b[b.size() == 1 ? 0 : static_cast<std::size_t>(n)];
      const Vec3 mid = (m.positions()[a0] + m.positions()[a1] + m.positions()[b0] + m.positions()[b1]) * 0.25;
      const Vec3 out = mid - c;
      if (a0 == a1) {
        m.AddTriangle(a0, b0, b1, out, up, cell, page);
      } else if (b0 == b1) {
        m.AddTriangle(a0, a1, b0, out, up, cell, page);
      } else {
        m.AddQuad(a0, a1, b1, b0, out, up, cell, page);
      }
    }
  }
}

// A slab of depth 2 x halfDepth along b.z whose outline (convex, in the
// b.x, b.y plane about o) shows `face` front and back and `side` round it.
void Prism(Mesh& m, Vec3 o, const Basis& b, const std::vector<std::pair<double, double>>& outline, double halfDepth,
           Cell face, Cell side, int page) {
  const std::size_t n = outline.size();
  double minA = 1e18, maxA = -1e18, minB = 1e18, maxB = -1e18, ca = 0, cb = 0;
  for (const auto& [a, bb] : outline) {
    minA = std::min(minA, a), maxA = std::max(maxA, a), minB = std::min(minB, bb), maxB = std::max(maxB, bb);
    ca += a / static_cast<double>(n), cb += bb / static_cast<double>(n);
  }
  const Vec3 centre = o + b.x * ((minA + maxA) / 2) + b.y * ((minB + maxB) / 2);
  std::vector<int> ids[2];
  int mid[2];
  for (int e = 0; e < 2; ++e) {
    const Vec3 shift = b.z * (e == 0 ? -halfDepth : halfDepth);
    mid[e] = m.AddVertex(o + b.x * ca + b.y * cb + shift, Light(Neutral));
    for (const auto& [a, bb] : outline) ids[e].push_back(m.AddVertex(o + b.x * a + b.y * bb + shift, Light(Neutral)));
  }
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t j = (k + 1) % n;
    const Vec3 edge = m.positions()[static_cast<std::size_t>(ids[0][j])] - m.positions()[static_cast<std::size_t>(ids[0][k])];
    Vec3 out = Cross(edge, b.z);
    const Vec3 toEdge = (m.positions()[static_cast<std::size_t>(ids[0][k])] + edge * 0.5) - (o + b.x * ca + b.y * cb + b.z * -halfDepth);
    if (Dot(out, toEdge) < 0) out = out * -1;
    m.AddQuad(ids[0][k], ids[0][j], ids[1][j], ids[1][k], out, b.z, side, page);
    for (int e = 0; e < 2; ++e) {
      const Vec3 facing = b.z * (e == 0 ? -1.0 : 1.0);
      m.AddTriangle(mid[e], ids[e][k], ids[e][j], facing, b.y, face, page);
      PlanarLay(m, m.polygons().size() - 1, centre + b.z * (e == 0 ? -halfDepth : halfDepth), facing, b.y,
                (maxA - minA) / 2, (maxB - minB) / 2, face);
    }
  }
}

// A racing car standing on `base`, its nose toward angle `heading` (radians
// about the vertical), 200 x scale long, its sides showing its colour and
// number.
void Car(Mesh& m, Vec3 base, double heading, double scale, OptionCell body) {
  const Basis b = Turned(heading);
  const double s = scale;
  const Cell k = Of(body), glass = Of(Glass), dark = Of(Dark);
  Box(m, base + b.y * (48 * s), b, {100 * s, 22 * s, 48 * s}, {dark, dark, k, dark, k, k}, OptionPage);
  Box(m, base + b.y * (86 * s) - b.x * (14 * s), b, {42 * s, 16 * s, 38 * s}, {glass, glass, k, glass, glass, glass},
      OptionPage);
  Box(m, base + b.y * (84 * s) - b.x * (92 * s), b, {8 * s, 4 * s, 50 * s}, Dark);
  for (int w = 0; w < 4; ++w) {
    const Vec3 hub = base + b.x * ((w & 1) ? 62 * s : -62 * s) + b.y * (26 * s) + b.z * ((w & 2) ? 50 * s : -50 * s);
    Cylinder(m, hub, b.z, b.y, 26 * s, 10 * s, 8, Of(Tyre), Of(Tyre), OptionPage);
  }
}

// A stopwatch facing the viewer (its faces toward -z and +z), centred on c.
void Stopwatch(Mesh& m, Vec3 c, double r) {
  const Basis b;
  Cylinder(m, c, {0, 0, 1}, {0, 1, 0}, r, 0.22 * r, 16, Of(Chrome), Of(WatchFace), OptionPage);
  Box(m, c + Vec3{0, r + 0.12 * r, 0}, b, {0.1 * r, 0.14 * r, 0.1 * r}, Chrome);
  Box(m, c + Vec3{0, r + 0.3 * r, 0}, b, {0.22 * r, 0.07 * r, 0.12 * r}, Chrome);
  const Basis tilted{Normalised({1, 1, 0}), Normalised({-1, 1, 0}), {0, 0, 1}};
  Box(m, c + Normalised({-1, 1, 0}) * (r * 1.02), tilted, {0.08 * r, 0.12 * r, 0.08 * r}, Chrome);
}

// An arrow in the x, y plane pointing along +x (forward) or -x, with a
// stopwatch above it.
void TimedArrow(Mesh& m, bool forward) {
  const double dir = forward ? 1.0 : -1.0;
  const OptionCell cell = forward ? ArrowGo : ArrowBack;
  const Basis b;
  Box(m, {-dir * 84, 30, 0}, b, {126, 36, 36}, cell);
  Prism(m, {dir * 42, 30, 0}, b, forward ? std::vector<std::pair<double, double>>{{0, -87}, {168, 0}, {0, 87}}
                                         : std::vector<std::pair<double, double>>{{0, -87}, {0, 87}, {-168, 0}},
        36, Of(cell), Of(cell), OptionPage);
  Stopwatch(m, {0, 185, 0}, 60);
}

void Balloon(Mesh& m, Vec3 c, double r, OptionCell skin) {
  Ellipsoid(m, c, {r, r * 1.2, r}, 6, 10, Of(skin), OptionPage);
  const Basis b;
  Box(m, c - Vec3{0, r * 1.2 + 6, 0}, b, {8, 8, 8}, skin);
  // Its string, hanging 50 units below the knot.
  const double knot = c.y - r * 1.2 - 14;
  Box(m, {c.x, knot - 25, c.z}, b, {2, 25, 2}, String);
}

void Cog(Mesh& m, Vec3 c, double r) {
  Cylinder(m, c, {0, 0, 1}, {0, 1, 0}, r, 0.25 * r, 20, Of(Metal), Of(GearFace), OptionPage);
  for (int k = 0; k < 10; ++k) {
    const double a = 2 * Pi * k / 10;
    const Basis b{{std::cos(a), std::sin(a), 0}, {-std::sin(a), std::cos(a), 0}, {0, 0, 1}};
    Box(m, c + b.x * (r * 1.1), b, {0.16 * r, 0.13 * r, 0.22 * r}, Metal);
  }
  Cylinder(m, c, {0, 0, 1}, {0, 1, 0}, 0.3 * r, 0.36 * r, 10, Of(Chrome), Of(Dark), OptionPage);
}

// A chequered flag on its pole, waving, both its sides shown.
void Flag(Mesh& m) {
  const Basis b;
  Box(m, {-130, 83, 0}, b, {9, 143, 9}, Wood);
  Box(m, {-130, 232, 0}, b, {14, 7, 14}, GoldCell);
  constexpr int Cols = 6, Rows = 3;
  const Cell cell = Of(Chequer);
  for (int side = 0; side < 2; ++side) {
    std::vector<int> ids;
    for (int j = 0; j <= Rows; ++j) {
      for (int i = 0; i <= Cols; ++i) {
        const double x = -121 + 234.0 * i / Cols, y = 83 + 138.0 * j / Rows;
        ids.push_back(m.AddVertex({x, y, 20 * std::sin(Pi * i / 3)}, Light(Neutral + (i % 2) * 14)));
      }
    }
    const Vec3 out{0, 0, side == 0 ? -1.0 : 1.0};
    for (int j = 0; j < Rows; ++j) {
      for (int i = 0; i < Cols; ++i) {
        const int a = j * (Cols + 1) + i;
        m.AddQuad(ids[static_cast<std::size_t>(a)], ids[static_cast<std::size_t>(a + 1)],
                  ids[static_cast<std::size_t>(a + Cols + 2)], ids[static_cast<std::size_t>(a + Cols + 1)], out, {0, 1, 0},
                  PanelPart(cell, i, j, Cols, Rows), OptionPage);
      }
    }
  }
}

// --- the course previews ----------------------------------------------------------------

// The options scene's page showing a file, or -1.
int MenuPageOf(const std::string& file) {
  for (int p = 0; p < MenuScenePageCount; ++p) {
    if (file == MenuScenePages[p]) return p;
  }
  return -1;
}

struct PreviewLook {
  OptionCell ground, sign, landmark;
};
PreviewLook LookOfCourse(int course) {
  switch (course) {
    case COURSE_ISLAND: return {Sand, SignIsland, Foliage};
    case COURSE_CITY: return {Road, SignCity, Windows};
    case COURSE_FACTORY: return {Metal, SignFactory, Bricks};
    case COURSE_RUIN: return {Grass, SignRuin, Stone};
    default: return {Water, SignEmerald, Crystal};
  }
}

// A landmark of the course standing at p, `size` across and at most 1.6 x
// size tall: the previews' pitch shows the top of anything taller at the far
// side of the loop over the screen's title.
void Landmark(Mesh& m, int course, Vec3 p, double size, int n) {
  const Basis b = Turned(n * 0.7);
  switch (course) {
    case COURSE_ISLAND:  // a palm
      Box(m, p + Vec3{0, size * 0.6, 0}, b, {size * 0.08, size * 0.6, size * 0.08}, Wood);
      Box(m, p + Vec3{0, size * 1.25, 0}, b, {size * 0.45, size * 0.1, size * 0.45}, Foliage);
      break;
    case COURSE_CITY:  // a tower block
      Box(m, p + Vec3{0, size * (0.5 + 0.15 * n), 0}, b, {size * 0.3, size * (0.5 + 0.15 * n), size * 0.3}, Windows);
      break;
    case COURSE_FACTORY:  // a chimney, then tanks
      if (n == 0) {
        Box(m, p + Vec3{0, size * 0.7, 0}, b, {size * 0.18, size * 0.7, size * 0.18}, Bricks);
        Box(m, p + Vec3{0, size * 1.5, 0}, b, {size * 0.26, size * 0.1, size * 0.26}, Smoke);
      } else {
        Cylinder(m, p + Vec3{0, size * 0.45, 0}, {0, 1, 0}, {0, 0, 1}, size * 0.35, size * 0.45, 10, Of(Metal), Of(Chrome),
                 OptionPage);
      }
      break;
    case COURSE_RUIN:  // pillars, one broken
      Box(m, p + Vec3{0, size * (n == 1 ? 0.4 : 0.72), 0}, b, {size * 0.16, size * (n == 1 ? 0.4 : 0.72), size * 0.16}, Stone);
      Box(m, p + Vec3{0, size * (n == 1 ? 0.86 : 1.5), 0}, b, {size * 0.24, size * 0.06, size * 0.24}, Rock);
      break;
    default:  // a crystal: a six-sided prism with a point
      Prism(m, p + Vec3{0, size * 0.1, 0}, Basis{b.x, b.z, {0, 1, 0}},
            {{-size * 0.2, -size * 0.1}, {0, -size * 0.22}, {size * 0.2, -size * 0.1}, {size * 0.2, size * 0.1},
             {0, size * 0.22}, {-size * 0.2, size * 0.1}},
            size * 0.1, Of(Crystal), Of(Crystal), OptionPage);
      Box(m, p + Vec3{0, size * 0.7, 0}, b, {size * 0.14, size * 0.5, size * 0.14}, Crystal);
      break;
  }
}

// The preview of a course, about 800 units across: its loop (the course's
// own outline and floor cells, raised where it climbs) as a roadway on
// walls, its landmarks beside it and its name sign, each on a patch of the
// course's ground. (No ground plate under the loop: the drawers sort whole
// polygons by depth, and a plate would cover the far half of the loop.)
void CoursePreview(Mesh& m, const CoursePlan& plan) {
  const CourseFileNames* files = CourseFiles(plan.course);
  const int floorPage = MenuPageOf(files->pages[plan.floorPage][0]);
  const int wallPage = MenuPageOf(files->pages[plan.wallPage][0]);
  const PreviewLook look = LookOfCourse(plan.course);
  double minX = 1e18, maxX = -1e18, minZ = 1e18, maxZ = -1e18, minH = 1e18;
  for (const TrackPose& p : plan.samples) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
    minH = std::min(minH, p.h);
  }
  const double cx = (minX + maxX) / 2, cz = (minZ + maxZ) / 2;
  const double scale = 350 / std::max({1.0, (maxX - minX) / 2, (maxZ - minZ) / 2});
  const double halfWidth = 30, floorHeight = 20;
  const Vec3 up{0, 1, 0};
  // The loop: 64 floor quads on the course's floor cells, their sides down
  // to the ground on its wall cells.
  constexpr int Steps = 64;
  const int stride = SampleCount / Steps;
  auto place = [&](const TrackPose& p, double across) {
    const Vec3 f = p.Across(across);
    return Vec3{(f.x - cx) * scale, floorHeight + (p.h - minH) * scale * 1.5, (f.z - cz) * scale};
  };
  for (int k = 0; k < Steps; ++k) {
    const TrackPose& a = plan.samples[static_cast<std::size_t>(k * stride)];
    const TrackPose& b = plan.samples[static_cast<std::size_t>(((k + 1) * stride) % SampleCount)];
    const Vec3 a0 = place(a, -halfWidth / scale), a1 = place(a, halfWidth / scale);
    const Vec3 b0 = place(b, -halfWidth / scale), b1 = place(b, halfWidth / scale);
    const Vec3 forward = b0 - a0;
    const int segment = k * SegmentCount / Steps;
    const int i0 = m.AddVertex(a0, Light(Neutral)), i1 = m.AddVertex(a1, Light(Neutral));
    const int j0 = m.AddVertex(b0, Light(Neutral)), j1 = m.AddVertex(b1, Light(Neutral));
    if (floorPage >= 0) {
      m.AddQuad(i0, i1, j1, j0, up, forward, k == 0 ? StartLineCell(plan) : FloorCell(plan, segment), floorPage);
    } else {
      m.AddQuad(i0, i1, j1, j0, up, forward, Of(Road), OptionPage);
    }
    const Cell wall = wallPage >= 0 ? WallCell(segment) : Of(Rock);
    const int page = wallPage >= 0 ? wallPage : OptionPage;
    for (int side = 0; side < 2; ++side) {
      const Vec3 top0 = side == 0 ? a0 : a1, top1 = side == 0 ? b0 : b1;
      const int t0 = m.AddVertex(top0, Light(Neutral - 10)), t1 = m.AddVertex(top1, Light(Neutral - 10));
      const int g0 = m.AddVertex({top0.x, 0, top0.z}, Light(Neutral - 30)), g1 = m.AddVertex({top1.x, 0, top1.z}, Light(Neutral - 30));
      const Vec3 out = side == 0 ? a0 - a1 : a1 - a0;
      m.AddQuad(t0, t1, g1, g0, out, up, wall, page);
    }
  }
  // Where the sign and the landmarks stand: the points of a coarse grid
  // farthest from the loop, each away from the ones before; the sign, the
  // tallest, near the middle.
  std::vector<Vec3> spots;
  for (int n = 0; n < 4; ++n) {
    double best = -1;
    Vec3 spot{};
    const int reach = n == 0 ? 3 : 5;
    for (int j = -reach; j <= reach; ++j) {
      for (int i = -reach; i <= reach; ++i) {
        const double x = i * 55.0, z = j * 55.0;
        double d = plan.DistanceFromLine(cx + x / scale, cz + z / scale) * scale;
        for (const Vec3& s : spots) d = std::min(d, std::hypot(s.x - x, s.z - z));
        if (d > best) best = d, spot = {x, 0, z};
      }
    }
    spots.push_back(spot);
  }
  const Cell ground = Of(look.ground);
  for (const Vec3& s : spots) {
    Box(m, s + Vec3{0, 4, 0}, Basis{}, {48, 4, 48}, {ground, ground, ground, ground, ground, ground}, OptionPage,
        Light(Neutral + 10));
  }
  // The name sign on its post at the first spot, readable from both sides.
  {
    const Vec3 s = spots[0];
    const Basis b;
    Box(m, s + Vec3{0, 43, 0}, b, {5, 35, 5}, Wood);
    const Cell sign = Of(look.sign), wood = Of(Wood);
    Box(m, s + Vec3{0, 98, 0}, b, {80, 20, 4}, {wood, wood, wood, wood, sign, sign}, OptionPage, Light(Neutral + 10));
  }
  for (int n = 0; n < 3; ++n) Landmark(m, plan.course, spots[static_cast<std::size_t>(n + 1)] + Vec3{0, 8, 0}, 56, n);
}

// --- the title's letters ------------------------------------------------------------------

// The letters' cells on the title page: the face of letter k at (48k, 0,
// 48 x 64), its sides at (48k, 64, 48 x 32).
const Rgb LetterColours[5] = {{236, 180, 40}, {220, 60, 50}, {60, 180, 80}, {60, 110, 230}, {170, 80, 210}};

// A block letter of the 5 x 7 rows, 16 units a block, centred on the origin.
void BlockLetter(Mesh& m, const char* const* rows, int colour) {
  constexpr double Block = 16, HalfDepth = 14;
  const Cell face = CellAt(48 * colour + 1, 1, 46, 62), side = CellAt(48 * colour + 1, 65, 46, 30);
  for (int r = 0; r < 7; ++r) {
    for (int c = 0; c < 5;) {
      if (rows[r][c] != '#') {
        ++c;
        continue;
      }
      int e = c;
      while (e + 1 < 5 && rows[r][e + 1] == '#') ++e;
      const Vec3 centre{(-2.5 + (c + e + 1) / 2.0) * Block, (3 - r) * Block, 0};
      Box(m, centre, Basis{}, {(e - c + 1) * Block / 2, Block / 2, HalfDepth}, {side, side, side, side, face, face}, 0,
          Light(Neutral + 8));
      c = e + 1;
    }
  }
}

GeoObject ObjectOf(const Mesh& m) {
  GeoObject o;
  m.ToObject(o);
  o.head.radius = static_cast<s32>(std::ceil(m.Radius()));
  return o;
}

}  // namespace

GeometryFile TitleScene() {
  static const char* const S[7] = {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "};
  static const char* const T[7] = {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "};
  static const char* const A[7] = {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"};
  static const char* const R[7] = {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"};
  // Objects 2, 3, 4, 5, 0 from left to right: S T A R T.
  const char* const* letters[6] = {T, nullptr, S, T, A, R};
  static const int Colour[6] = {4, 0, 0, 1, 2, 3};
  GeometryFile file;
  for (int k = 0; k < 6; ++k) {
    Mesh m;
    if (letters[k] != nullptr) BlockLetter(m, letters[k], Colour[k]);
    file.objects.push_back(ObjectOf(m));
  }
  return file;
}

Canvas TitleScenePage() {
  Canvas p(256, 256, Rgb{40, 36, 70});
  for (int k = 0; k < 5; ++k) {
    const Rgb c = LetterColours[k];
    p.VerticalGradient(48 * k, 0, 48, 64, Mix(c, White, 110), c);
    p.FrameRect(48 * k, 0, 48, 64, 3, Shade(c, 150));
    p.FillRect(48 * k, 64, 48, 32, Shade(c, 170));
    p.FrameRect(48 * k, 64, 48, 32, 2, Shade(c, 110));
  }
  p.FillRect(0, 96, 256, 104, Rgb{30, 30, 56});
  p.TextCentred(128, 148, "TITLES00", 2, Rgb{120, 120, 160});
  PaintTitleSparks(p);
  // The title card (0, 200)-(224, 256): the game's name on a light card,
  // which the screen shades with its drifting corner colours.
  p.FillRect(0, 200, 224, 56, Rgb{236, 236, 236});
  p.FrameRect(0, 200, 224, 56, 4, Rgb{60, 60, 70});
  p.FrameRect(6, 206, 212, 44, 1, Rgb{150, 150, 160});
  p.TextOutlined(112, 228, "TARVEX", 4, Rgb{40, 40, 60}, Rgb{250, 250, 250});
  p.FillRect(224, 200, 32, 56, Rgb{40, 36, 70});
  return p;
}

GeometryFile MenuScene(const CoursePlan* plans) {
  GeometryFile file;
  file.objects.resize(MenuSceneObjectCount);
  auto put = [&](int index, const Mesh& m) { file.objects[static_cast<std::size_t>(index)] = ObjectOf(m); };
  // The course previews in the order of the options scene's pages.
  static const int PreviewCourse[5] = {4, 3, 1, 2, 5};
  for (int k = 0; k < 5; ++k) {
    Mesh m;
    CoursePreview(m, plans[PreviewCourse[k] - 1]);
    put(k, m);
  }
  {
    Mesh m;
    Stopwatch(m, {0, 80, 0}, 130);
    put(5, m);
  }
  for (int k = 0; k < 2; ++k) {
    Mesh m;
    TimedArrow(m, k == 0);
    put(6 + k, m);
  }
  {
    Mesh m;
    Balloon(m, {-90, 110, 0}, 85, BalloonRed);
    Balloon(m, {95, 95, 40}, 75, BalloonBlue);
    put(8, m);
  }
  {
    Mesh m;
    static const OptionCell Bodies[5] = {CarBlue, CarRed, CarGreen, CarYellow, CarPurple};
    // A race of five, staggered nose to tail.
    for (int k = 0; k < 5; ++k) Car(m, {250 - 125.0 * k, -30, k % 2 == 0 ? -45.0 : 45.0}, 0, 0.6, Bodies[k]);
    put(9, m);
  }
  {
    Mesh m;
    Car(m, {0, -40, 0}, 0, 2.1, CarBlue);
    put(10, m);
  }
  {
    Mesh m;
    Car(m, {150, -40, -50}, 0, 1.3, CarBlue);
    Car(m, {-150, -40, 50}, 0, 1.3, CarRed);
    put(21, m);
  }
  {
    Mesh m;
    Flag(m);
    put(22, m);
  }
  {
    Mesh m;
    Cog(m, {0, 90, 0}, 125);
    put(23, m);
  }
  return file;
}

}  // namespace tarvex::mkdata
