#include "scene_palettes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "assets/file_formats.h"

namespace tarvex::palettes {

namespace {

using namespace ramp_palette;

// --- the scenes ------------------------------------------------------------------

constexpr const char* CourseNames[CourseCount] = {"Island", "City", "Factory", "Ruin", "Emerald"};

// Courses 1-4 in the palette order of the game (island, city, factory,
// ruin), then the emerald course.
constexpr int CourseOrder[5] = {1, 2, 3, 4, 5};

// How much the race's icon pages count against a texture page. The HUD
// drawn from them (the countdown's signs, the place and lap boxes, the
// timers, the mini-map) is unlit and stands in every frame over a good part
// of the screen, while the few pixels of each of its colours on the pages
// would otherwise leave them to a neighbouring colour of the course (the
// countdown's green a darker one).
constexpr int HudPageWeight = 4;

// How much the sea counts against its sky: it lies below the horizon, and
// the playfield covers most of it.
constexpr int SeaWeight = 1;

bool IsHudPage(const char* page) {
  return std::string(page) == "general\\icon00.raw" || std::string(page) == "general\\icon01.raw";
}

Scene CourseScene(int course, bool snow) {
  const CourseFileNames* files = CourseFiles(course);
  Scene s;
  s.name = std::string(CourseNames[course - 1]) + (snow ? "Snow" : "");
  for (int p = 0; p < files->pageCount; ++p) {
    const char* page = snow && files->pages[p][1] != nullptr ? files->pages[p][1] : files->pages[p][0];
    if (page != nullptr) s.pictures.push_back({page, IsHudPage(page) ? HudPageWeight : 1});
  }
  if (files->playfield[snow ? 1 : 0] != nullptr) s.pictures.push_back({files->playfield[snow ? 1 : 0], 4});
  s.pictures.push_back({files->miniMap, 1});
  s.pictures.push_back({files->emblem, 1});
  s.pictures.push_back({"bin\\result\\res00.raw", 1});
  if (course == COURSE_EMERALD) {
    // The emerald course's light turns its track far greener and brighter
    // at 16 bits than its pictures are, beyond the shades a fit to them
    // holds: its palette is the even cube of colours with ramps of the
    // light's greens and violet, each from dark to the colour and on toward
    // white.
    s.pictures.clear();
    for (int r = 0; r < 6; ++r) {
      for (int g = 0; g < 6; ++g) {
        for (int b = 0; b < 6; ++b) {
          if (r != g || g != b) s.colours.push_back({r * 51, g * 51, b * 51});
        }
      }
    }
    auto shaded = [](int c, int shade) { return shade <= 10 ? c * shade / 10 : c + (255 - c) * (shade - 10) / 4; };
    for (const PaletteRgb& light : {PaletteRgb{40, 122, 102}, PaletteRgb{122, 242, 202}, PaletteRgb{90, 60, 140}}) {
      for (int shade = 1; shade <= 13; ++shade) {
        s.colours.push_back({shaded(light.r, shade), shaded(light.g, shade), shaded(light.b, shade)});
      }
    }
    return s;
  }
  // The skies of every weather and time of day that take this palette: the
  // sky fills the top of the view, and its picture is drawn unlit; below
  // the horizon, where the playfield leaves it uncovered, the sea shows it
  // darkened.
  for (int weather : snow ? std::vector<int>{2} : std::vector<int>{0, 1}) {
    for (int time : {1, 0, 3}) {
      s.pictures.push_back({SkyFileName(course, weather, time), 4, PictureLight::Unlit});
      s.pictures.push_back({SkyFileName(course, weather, time), SeaWeight, PictureLight::Sea});
    }
  }
  // The weather's sprite strip, the ground's rings of rain or settling
  // flakes, added to the screen unlit.
  s.pictures.push_back({WeatherStripFiles[snow ? 1 : 0][0], 1, PictureLight::Unlit});
  return s;
}

// The tint of each menu's background page (the first three arguments of its
// screen entry), whose three levels show shades 5, 10 and 15 of 31: the
// mode, time-attack and multiplayer menus, the course screen, the options,
// the join screen, the load and save screen, the time ranking and the
// network lobby.
constexpr PaletteRgb MenuTints[] = {
    {0, 255, 0},    {255, 0, 0},   {0, 0, 255},  {255, 0, 255}, {64, 96, 128},
    {255, 127, 63}, {128, 64, 255}, {128, 64, 32}, {64, 32, 128},
};
// The emerald tally screen's tint, under its own palette.
constexpr PaletteRgb TallyTint = {127, 255, 255};

// The three shades of `tint` that the tinted background page shows at 8 bits.
void AddTintShades(Scene& scene, PaletteRgb tint) {
  for (int shade : {5, 10, 15}) scene.colours.push_back({tint.r * shade / 31, tint.g * shade / 31, tint.b * shade / 31});
}

}  // namespace

std::vector<Scene> Scenes() {
  std::vector<Scene> scenes;
  scenes.push_back({"LogoPalette", {{OrviLogoWallpaper, 4}, {QuillhavenLogoWallpaper, 4}}, {}});
  scenes.push_back({"TitlePalette",
                    {{"bin\\titles\\titles00.raw", 1},
                     {"general\\icon01.raw", 1},
                     {"general\\player00.raw", 1},
                     {"general\\player01.raw", 1},
                     {"bin\\emap\\tarvex.raw", 1},
                     {TitleWallpaper, 6}},
                    // The emblem, lit toward full blue as it turns to the light.
                    {{0, 0, 255}, {8, 8, 248}, {0, 0, 224}, {16, 24, 200}}});
  Scene options{"OptionsPalette", {}, {}};
  for (const char* page :
       {"ruin\\ruin00.raw", "ruin\\ruin03.raw", "ruin\\ruin01.raw", "factory\\fact00.raw", "factory\\fact01.raw",
        "factory\\fact02.raw", "island\\island01.raw", "island\\island04.raw", "island\\island03.raw",
        "island\\island02.raw", "city\\city02.raw", "city\\city00.raw", "emerald\\cas00.raw", "bin\\option\\option00.raw",
        "general\\player00.raw", "general\\player01.raw", "general\\icon01.raw"}) {
    options.pictures.push_back({page, 1});
  }
  for (const char* picture :
       {"bin\\option\\smode00.raw", "bin\\option\\stamod00.raw", "bin\\option\\smpmod00.raw", "bin\\option\\schar00.raw",
        "bin\\option\\scrse00.raw", "bin\\option\\scrse01.raw", "bin\\option\\opt00.raw", "bin\\option\\opt01.raw",
        "bin\\option\\ctrl00.raw", "bin\\option\\mp00.raw", "bin\\option\\load00.raw", "bin\\option\\rank00.raw",
        "bin\\option\\net00.raw"}) {
    options.pictures.push_back({picture, 2});
  }
  for (const PaletteRgb& tint : MenuTints) AddTintShades(options, tint);
  scenes.push_back(options);
  for (int course : CourseOrder) {
    scenes.push_back(CourseScene(course, false));
    if (course != COURSE_EMERALD) scenes.push_back(CourseScene(course, true));
  }
  Scene tally{"TallyPalette",
              {{"bin\\result\\em00.raw", 2},
               {"bin\\result\\em01.raw", 2},
               {"general\\icon00.raw", 1},
               {"general\\icon01.raw", 1}},
              {}};
  AddTintShades(tally, TallyTint);
  scenes.push_back(tally);
  scenes.push_back({"CreditsPalette",
                    {{"general\\player00.raw", 1},
                     {"general\\player01.raw", 1},
                     {"bin\\credits\\credit00.raw", 2},
                     {"bin\\credits\\views00.raw", 1},
                     {"bin\\credits\\views01.raw", 1},
                     {"bin\\credits\\views02.raw", 1}},
                    {}});
  for (const char* ending :
       {"bin\\end\\emeralds.raw", "bin\\end\\brisko.raw", "bin\\end\\fenwy.raw", "bin\\end\\grubbin.raw",
        "bin\\end\\lorra.raw", "bin\\end\\drumvald.raw", "bin\\end\\mbrisko.raw", "bin\\end\\dfenwy.raw",
        "bin\\end\\mgrubb.raw", "bin\\end\\mdrumv.raw", "bin\\end\\sbrisko.raw", "bin\\end\\the_end.raw"}) {
    scenes.push_back({"EndingPalettes", {{ending, 1}}, {}});
  }
  return scenes;
}

namespace {

// --- the fit --------------------------------------------------------------------

struct Rgb {
  int r, g, b;
};

// The closest-colour search's distance (the inverse map's): channel
// differences weighted 4, 5 and 3, plus the square of their sum.
inline std::int64_t MapDistance(int dr, int dg, int db) {
  dr *= 4, dg *= 5, db *= 3;
  const std::int64_t s = dr + dg + db;
  return static_cast<std::int64_t>(dr) * dr + static_cast<std::int64_t>(dg) * dg + static_cast<std::int64_t>(db) * db +
         s * s;
}

// One cell of the inverse map (5 bits a channel) that the scene's colours
// reach: the weight of its colours, and their sum as a 16-bit screen shows
// them.
struct Cell {
  int index = 0;  // R5 << 10 | G5 << 5 | B5
  std::int64_t weight = 0;
  std::int64_t sum[3] = {0, 0, 0};
  Rgb Edge() const { return {(index >> 10) << 3, ((index >> 5) & 31) << 3, (index & 31) << 3}; }
  Rgb Mean() const {
    return {static_cast<int>((sum[0] + weight / 2) / weight), static_cast<int>((sum[1] + weight / 2) / weight),
            static_cast<int>((sum[2] + weight / 2) / weight)};
  }
};

// A colour as a 16-bit (RGB565) screen shows it.
Rgb AsShown(int r, int g, int b) {
  const int r5 = r >> 3, g6 = g >> 2, b5 = b >> 3;
  return {(r5 << 3) | (r5 >> 2), (g6 << 2) | (g6 >> 4), (b5 << 3) | (b5 >> 2)};
}

// The shades the lit 8-bit members draw a colour at besides its own: each
// channel moved by the same steps of 32, with how much each counts (out of
// 16 for the colour itself).
struct ShadeStep {
  int offset, weight;
};
constexpr ShadeStep ShadeSteps[] = {{0, 16}, {-32, 4}, {-64, 2}, {-96, 1}, {32, 4}, {64, 2}};

class Histogram {
 public:
  Histogram() : cells_(32768) {
    for (int i = 0; i < 32768; ++i) cells_[static_cast<std::size_t>(i)].index = i;
  }
  void Add(Rgb c, std::int64_t weight) {
    for (const ShadeStep& s : ShadeSteps) {
      AddCell({std::clamp(c.r + s.offset, 0, 255), std::clamp(c.g + s.offset, 0, 255),
               std::clamp(c.b + s.offset, 0, 255)},
              weight * s.weight);
    }
  }
  // The colour alone, as a member that does not light it draws it.
  void AddUnlit(Rgb c, std::int64_t weight) { AddCell(c, weight); }
  std::vector<Cell> Reached() const {
    std::vector<Cell> out;
    for (const Cell& c : cells_) {
      if (c.weight > 0) out.push_back(c);
    }
    return out;
  }

 private:
  void AddCell(Rgb c, std::int64_t w) {
    Cell& cell = cells_[static_cast<std::size_t>((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3))];
    const Rgb shown = AsShown(c.r, c.g, c.b);
    cell.weight += w;
    cell.sum[0] += w * shown.r;
    cell.sum[1] += w * shown.g;
    cell.sum[2] += w * shown.b;
  }
  std::vector<Cell> cells_;
};

bool ReadPicture(const std::string& root, const std::string& name, std::vector<unsigned char>* bytes,
                 std::string* error) {
  std::string path = root + "/" + name;
  std::replace(path.begin() + static_cast<std::ptrdiff_t>(root.size()), path.end(), '\\', '/');
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path;
    return false;
  }
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (bytes->size() < 3) {
    *error = path + " holds no pixel";
    return false;
  }
  return true;
}

// The palette as the closest-colour search sees it: the fixed head (black
// and the greys) and the fitted colours after it.
struct Candidates {
  std::vector<Rgb> entries;  // entry k is palette index k + 1
  int Nearest(Rgb c) const {
    std::int64_t best = INT64_MAX;
    int bestIndex = 0;
    for (std::size_t k = 0; k < entries.size(); ++k) {
      const std::int64_t d = MapDistance(entries[k].r - c.r, entries[k].g - c.g, entries[k].b - c.b);
      if (d < best) {
        best = d;
        bestIndex = static_cast<int>(k);
      }
    }
    return bestIndex;
  }
};

// The starting colours: the reached cells cut into boxes, always the box
// of the largest weighted spread along its widest channel, at the weighted
// median of that channel, until there are `count` boxes; each box's mean.
std::vector<Rgb> MedianCut(std::vector<Cell> cells, int count) {
  struct Box {
    std::size_t begin, end;
    int channel;
    double spread;
  };
  auto channelOf = [](const Cell& c, int ch) {
    const Rgb e = c.Edge();
    return ch == 0 ? e.r : ch == 1 ? e.g : e.b;
  };
  auto measure = [&](Box& box) {
    box.spread = -1;
    for (int ch = 0; ch < 3; ++ch) {
      double w = 0, s = 0, s2 = 0;
      for (std::size_t i = box.begin; i < box.end; ++i) {
        const double v = channelOf(cells[i], ch), cw = static_cast<double>(cells[i].weight);
        w += cw, s += cw * v, s2 += cw * v * v;
      }
      const double spread = box.end - box.begin < 2 ? 0 : s2 - s * s / w;
      if (spread > box.spread) box.spread = spread, box.channel = ch;
    }
  };
  std::vector<Box> boxes{{0, cells.size(), 0, 0}};
  measure(boxes[0]);
  while (static_cast<int>(boxes.size()) < count) {
    auto widest = std::max_element(boxes.begin(), boxes.end(),
                                   [](const Box& a, const Box& b) { return a.spread < b.spread; });
    if (widest->spread <= 0) break;
    Box box = *widest;
    std::stable_sort(cells.begin() + static_cast<std::ptrdiff_t>(box.begin),
                     cells.begin() + static_cast<std::ptrdiff_t>(box.end), [&](const Cell& a, const Cell& b) {
                       return channelOf(a, box.channel) < channelOf(b, box.channel);
                     });
    std::int64_t total = 0, run = 0;
    for (std::size_t i = box.begin; i < box.end; ++i) total += cells[i].weight;
    std::size_t cut = box.begin + 1;
    for (std::size_t i = box.begin; i + 1 < box.end; ++i) {
      run += cells[i].weight;
      cut = i + 1;
      if (2 * run >= total) break;
    }
    Box low{box.begin, cut, 0, 0}, high{cut, box.end, 0, 0};
    measure(low);
    measure(high);
    *widest = low;
    boxes.push_back(high);
  }
  std::vector<Rgb> colours;
  for (const Box& box : boxes) {
    Cell merged;
    for (std::size_t i = box.begin; i < box.end; ++i) {
      merged.weight += cells[i].weight;
      for (int ch = 0; ch < 3; ++ch) merged.sum[ch] += cells[i].sum[ch];
    }
    colours.push_back(merged.Mean());
  }
  return colours;
}

constexpr int FitRounds = 12;

}  // namespace

bool FitScene(const std::string& root, const Scene& scene, SceneColours* colours, std::string* error) {
  Histogram histogram;
  std::vector<unsigned char> bytes;
  constexpr std::int64_t PageWeight = 65536;
  for (const ScenePicture& picture : scene.pictures) {
    if (!ReadPicture(root, picture.file, &bytes, error)) return false;
    const std::size_t pixels = bytes.size() / 3;
    // Each pixel's weight so that the picture counts as `weight` pages; the
    // key green of the pages is never drawn.
    const std::int64_t scale = PageWeight * picture.weight * 16;
    const std::int64_t each = std::max<std::int64_t>(1, scale / static_cast<std::int64_t>(pixels));
    for (std::size_t i = 0; i < pixels; ++i) {
      const int r = bytes[3 * i], g = bytes[3 * i + 1], b = bytes[3 * i + 2];
      if (r == 0 && g == 255 && b == 0) continue;
      switch (picture.light) {
        case PictureLight::Shaded: histogram.Add({r, g, b}, each); break;
        case PictureLight::Unlit: histogram.AddUnlit({r, g, b}, each * 16); break;
        case PictureLight::Sea: histogram.AddUnlit({std::max(r - 64, 0), std::max(g - 32, 0), b}, each * 16); break;
      }
    }
  }
  for (const PaletteRgb& c : scene.colours) histogram.Add({c.r, c.g, c.b}, PageWeight * 16);

  const std::vector<Cell> cells = histogram.Reached();
  Candidates palette;
  for (int level = 0; level < GreyLevels; ++level) palette.entries.push_back({GreyLevel(level), GreyLevel(level), GreyLevel(level)});
  std::vector<Rgb> fitted = MedianCut(cells, SceneColourCount);
  // Fewer colours than entries: the rest repeat the last (a repeated entry
  // is never found: the search keeps the lower index).
  while (static_cast<int>(fitted.size()) < SceneColourCount) fitted.push_back(fitted.empty() ? Rgb{0, 0, 0} : fitted.back());

  // Rounds of the fit: every cell goes to the entry the game's search finds
  // for it, and every fitted colour moves to the mean of its cells as a
  // 16-bit screen shows them. A colour that no cell finds moves to the cell
  // farthest from what it shows.
  std::vector<int> owner(cells.size());
  for (int round = 0; round <= FitRounds; ++round) {
    palette.entries.resize(GreyLevels);
    palette.entries.insert(palette.entries.end(), fitted.begin(), fitted.end());
    for (std::size_t i = 0; i < cells.size(); ++i) owner[i] = palette.Nearest(cells[i].Edge());
    if (round == FitRounds) break;
    std::vector<Cell> sums(static_cast<std::size_t>(SceneColourCount));
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const int k = owner[i] - GreyLevels;
      if (k < 0) continue;
      Cell& s = sums[static_cast<std::size_t>(k)];
      s.weight += cells[i].weight;
      for (int ch = 0; ch < 3; ++ch) s.sum[ch] += cells[i].sum[ch];
    }
    std::vector<std::int64_t> errors(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
      const Rgb m = cells[i].Mean(), p = palette.entries[static_cast<std::size_t>(owner[i])];
      errors[i] = cells[i].weight * ((m.r - p.r) * (m.r - p.r) + (m.g - p.g) * (m.g - p.g) + (m.b - p.b) * (m.b - p.b));
    }
    for (int k = 0; k < SceneColourCount; ++k) {
      const Cell& s = sums[static_cast<std::size_t>(k)];
      if (s.weight > 0) {
        fitted[static_cast<std::size_t>(k)] = s.Mean();
      } else {
        // The worst-shown cell whose colour is not in the palette yet.
        for (;;) {
          const auto worst = std::max_element(errors.begin(), errors.end());
          if (worst == errors.end() || *worst == 0) break;
          *worst = 0;
          const Rgb m = cells[static_cast<std::size_t>(worst - errors.begin())].Mean();
          if (std::none_of(fitted.begin(), fitted.end(),
                           [m](const Rgb& c) { return c.r == m.r && c.g == m.g && c.b == m.b; })) {
            fitted[static_cast<std::size_t>(k)] = m;
            break;
          }
        }
      }
    }
  }

  // The grey cells keep their greys: a fitted colour that the search would
  // find for a grey is moved away from the grey axis until it no longer is.
  for (bool moved = true; moved;) {
    moved = false;
    for (int level = 0; level < 32; ++level) {
      const int k = palette.Nearest({level << 3, level << 3, level << 3}) - GreyLevels;
      if (k < 0) continue;
      Rgb& c = fitted[static_cast<std::size_t>(k)];
      const int grey = (c.r + c.g + c.b) / 3;
      auto away = [grey](int v) { return std::clamp(v + (v > grey ? 2 : v < grey ? -2 : 0), 0, 255); };
      Rgb next{away(c.r), away(c.g), away(c.b)};
      if (next.r == c.r && next.g == c.g && next.b == c.b) next = {std::min(c.r + 2, 255), c.g, std::max(c.b - 2, 0)};
      c = next;
      palette.entries[static_cast<std::size_t>(GreyLevels + k)] = c;
      moved = true;
    }
  }
  for (int k = 0; k < SceneColourCount; ++k) {
    const Rgb& c = fitted[static_cast<std::size_t>(k)];
    (*colours)[static_cast<std::size_t>(k)] = {c.r, c.g, c.b};
  }
  return true;
}

std::string PaletteSource(const std::vector<Scene>& scenes, const std::vector<SceneColours>& colours) {
  std::ostringstream out;
  out << "// Written by tools/palettes from the pictures of the sample data tree that\n"
         "// tools/mkdata writes (palettes TREE src/raster/builtin_palettes.cpp): do not\n"
         "// edit. Each built-in 8-bit palette is the head of black and greys\n"
         "// (raster/ramp_palette.h) and the colours fitted to the pictures its scene\n"
         "// shows, with the darker and brighter shades the lit members draw them at.\n"
         "#include \"raster/builtin_palettes.h\"\n\n"
         "#include \"raster/palette.h\"\n"
         "#include \"raster/ramp_palette.h\"\n\n"
         "namespace tarvex {\n";
  auto list = [&](const SceneColours& c, const char* indent) {
    out << indent << "ScenePalette({{";
    for (int k = 0; k < SceneColourCount; ++k) {
      if (k % 6 == 0) out << "\n" << indent << "    ";
      const PaletteRgb& e = c[static_cast<std::size_t>(k)];
      out << "{" << e.r << ", " << e.g << ", " << e.b << "}" << (k + 1 < SceneColourCount ? "," : "");
      if (k % 6 != 5 && k + 1 < SceneColourCount) out << " ";
    }
    out << "}})";
  };
  std::size_t i = 0;
  while (i < scenes.size()) {
    const std::string& name = scenes[i].name;
    std::size_t n = 1;
    while (i + n < scenes.size() && scenes[i + n].name == name) ++n;
    const bool course = name != "LogoPalette" && name != "TitlePalette" && name != "OptionsPalette" &&
                        name != "TallyPalette" && name != "CreditsPalette" && name != "EndingPalettes";
    if (course) {
      // The course palettes, one array in the order of Scenes().
      std::size_t m = 0;
      while (i + m < scenes.size() && scenes[i + m].name != "TallyPalette") ++m;
      out << "\nconstinit const std::array<BuiltInPalette, CoursePaletteCount> CoursePalettes = {\n";
      for (std::size_t k = 0; k < m; ++k) {
        out << "    // " << scenes[i + k].name << "\n";
        list(colours[i + k], "    ");
        out << ",\n";
      }
      out << "};\n";
      i += m;
      continue;
    }
    if (n == 1) {
      out << "\nconstinit const BuiltInPalette " << name << " =\n";
      list(colours[i], "    ");
      out << ";\n";
    } else {
      out << "\nconstinit const std::array<BuiltInPalette, EndingPaletteCount> " << name << " = {\n";
      for (std::size_t k = 0; k < n; ++k) {
        out << "    // " << scenes[i + k].pictures.front().file.substr(scenes[i + k].pictures.front().file.rfind('\\') + 1)
            << "\n";
        list(colours[i + k], "    ");
        out << ",\n";
      }
      out << "};\n";
    }
    i += n;
  }
  out << "\n}  // namespace tarvex\n";
  return out.str();
}

}  // namespace tarvex::palettes
