/*
 * Draws small pictures in software on an RGB pixel array and converts them for output. Every shape
 * and all text end in FillRect or Set, which drop whatever falls outside the current clip
 * rectangle; that rectangle is kept within the canvas, so neither needs a further bounds check.
 * Reading, snowing and converting ignore the clip and cover the whole canvas. Later drawing
 * overwrites earlier drawing with no blending, so callers paint from back to front. ToRaw keeps
 * full colour, while ToPage256 reduces the picture to a 256-entry palette and one index per pixel.
 */
#include "canvas.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace tarvex::mkdata {

namespace {

// 5 x 7 glyphs, one string per row, '#' set.
struct Glyph {
  char c;
  // Each row must hold at least five characters, because Text reads columns 0 to 4 without
  // checking the length.
  const char* rows[7];
};

// There is no lower case, which FindGlyph folds to capitals, and no space, which Text leaves as a
// gap. The lookup is a linear search, so entries may stand in any order.
const Glyph Font[] = {
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#####", "   # ", "  #  ", "   # ", "    #", "#   #", " ### "}},
    {'4', {"   # ", "  ## ", " # # ", "#  # ", "#####", "   # ", "   # "}},
    {'5', {"#####", "#    ", "#### ", "    #", "    #", "#   #", " ### "}},
    {'6', {"  ## ", " #   ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", " #   ", " #   ", " #   "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "   # ", " ##  "}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"###  ", "#  # ", "#   #", "#   #", "#   #", "#  # ", "###  "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {" ### ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'J', {"  ###", "   # ", "   # ", "   # ", "   # ", "#  # ", " ##  "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "#   #", "##  #", "# # #", "#  ##", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "# # #", " # # "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", " ##  ", " ##  "}},
    {',', {"     ", "     ", "     ", "     ", " ##  ", "  #  ", " #   "}},
    {':', {"     ", " ##  ", " ##  ", "     ", " ##  ", " ##  ", "     "}},
    {'!', {"  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "     ", "  #  "}},
    {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
    {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
    {'%', {"##   ", "##  #", "   # ", "  #  ", " #   ", "#  ##", "   ##"}},
    {'#', {" # # ", " # # ", "#####", " # # ", "#####", " # # ", " # # "}},
    {'(', {"   # ", "  #  ", " #   ", " #   ", " #   ", "  #  ", "   # "}},
    {')', {" #   ", "  #  ", "   # ", "   # ", "   # ", "  #  ", " #   "}},
    {'<', {"   # ", "  #  ", " #   ", "#    ", " #   ", "  #  ", "   # "}},
    {'>', {" #   ", "  #  ", "   # ", "    #", "   # ", "  #  ", " #   "}},
    {'=', {"     ", "     ", "#####", "     ", "#####", "     ", "     "}},
    {'*', {"     ", "# # #", " ### ", "#####", " ### ", "# # #", "     "}},
    {'\'', {"  #  ", "  #  ", " #   ", "     ", "     ", "     ", "     "}},
};

const Glyph* FindGlyph(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const Glyph& g : Font) {
    if (g.c == c) return &g;
  }
  return nullptr;
}

u8 Clamp255(int v) { return static_cast<u8>(std::clamp(v, 0, 255)); }

}  // namespace

// f counts in 256ths: 256 leaves the colour as it is, less darkens it, and more brightens it until
// a channel stops at 255. A channel of 200 with f 220 gives 44000 / 256 = 171.
Rgb Shade(Rgb c, int f) {
  return {Clamp255(c.r * f / 256), Clamp255(c.g * f / 256), Clamp255(c.b * f / 256)};
}

// t runs from 0 (all c) to 256 (all d). The division truncates towards zero, so the two directions
// differ slightly: halfway from 0 to 255 is 127, halfway from 255 to 0 is 128.
Rgb Mix(Rgb c, Rgb d, int t) {
  return {Clamp255(c.r + (d.r - c.r) * t / 256), Clamp255(c.g + (d.g - c.g) * t / 256),
          Clamp255(c.b + (d.b - c.b) * t / 256)};
}

std::string Number(int n) { return std::to_string(n); }

Canvas::Canvas(int width, int height, Rgb fill)
    : width_(width),
      height_(height),
      clipX1_(width),
      clipY1_(height),
      pixels_(static_cast<std::size_t>(width) * height, fill) {}

// Replaces the previous clip rather than narrowing it. Cutting it to the canvas here is what lets
// Set and FillRect index the pixels directly. A rectangle wholly outside leaves an empty range,
// and nothing is drawn until the clip changes.
void Canvas::Clip(int x, int y, int w, int h) {
  clipX0_ = std::max(x, 0);
  clipY0_ = std::max(y, 0);
  clipX1_ = std::min(x + w, width_);
  clipY1_ = std::min(y + h, height_);
}

void Canvas::ClearClip() {
  clipX0_ = clipY0_ = 0;
  clipX1_ = width_;
  clipY1_ = height_;
}

// Tests against the canvas and not the clip, so pixels outside the clip can still be read; beyond
// the canvas it returns a default Rgb.
Rgb Canvas::Get(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

void Canvas::Set(int x, int y, Rgb c) {
  if (x < clipX0_ || y < clipY0_ || x >= clipX1_ || y >= clipY1_) return;
  pixels_[static_cast<std::size_t>(y) * width_ + x] = c;
}

// Clips once before the loops instead of per pixel. A zero or negative width or height leaves the
// loops empty.
void Canvas::FillRect(int x, int y, int w, int h, Rgb c) {
  const int x0 = std::max(x, clipX0_), y0 = std::max(y, clipY0_);
  const int x1 = std::min(x + w, clipX1_), y1 = std::min(y + h, clipY1_);
  for (int j = y0; j < y1; ++j) {
    for (int i = x0; i < x1; ++i) pixels_[static_cast<std::size_t>(j) * width_ + i] = c;
  }
}

// The border of thickness t lies inside the w x h rectangle; the corners are painted twice, which
// is harmless with a solid colour.
void Canvas::FrameRect(int x, int y, int w, int h, int t, Rgb c) {
  FillRect(x, y, w, t, c);
  FillRect(x, y + h - t, w, t, c);
  FillRect(x, y, t, h, c);
  FillRect(x + w - t, y, t, h, c);
}

// Takes one step per pixel along the longer axis, so the line has no gaps, and stamps a square
// brush at both ends and between. From (0, 0) to (4, 2) there are 4 steps, with y going 0, 0, 1,
// 1, 2. Equal end points give steps 0, which must not be divided by, and one stamp is drawn.
void Canvas::Line(int x0, int y0, int x1, int y1, int thickness, Rgb c) {
  const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
  const int half = thickness / 2;
  for (int s = 0; s <= steps; ++s) {
    const int x = steps == 0 ? x0 : x0 + (x1 - x0) * s / steps;
    const int y = steps == 0 ? y0 : y0 + (y1 - y0) * s / steps;
    FillRect(x - half, y - half, thickness, thickness, c);
  }
}

// The inner radius of -1 turns the hole off; with 0 the centre pixel would be left out.
void Canvas::Disc(int cx, int cy, int radius, Rgb c) { Ring(cx, cy, -1, radius, c); }

// Compares squared distances, so no root is needed. The outer radius is included and the inner one
// is not: inner 3 and outer 5 paint squared distances 10 to 25.
void Canvas::Ring(int cx, int cy, int inner, int outer, Rgb c) {
  for (int y = cy - outer; y <= cy + outer; ++y) {
    for (int x = cx - outer; x <= cx + outer; ++x) {
      const int d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
      if (d2 <= outer * outer && (inner < 0 || d2 > inner * inner)) Set(x, y, c);
    }
  }
}

void Canvas::Triangle(int x0, int y0, int x1, int y1, int x2, int y2, Rgb c) {
  const int minX = std::min({x0, x1, x2}), maxX = std::max({x0, x1, x2});
  const int minY = std::min({y0, y1, y2}), maxY = std::max({y0, y1, y2});
  // The cross product of the edge and the vector to the point: its sign tells which side of the
  // edge the point lies on, and zero means on the line.
  auto edge = [](int ax, int ay, int bx, int by, int px, int py) {
    return static_cast<long>(bx - ax) * (py - ay) - static_cast<long>(by - ay) * (px - ax);
  };
  const long area = edge(x0, y0, x1, y1, x2, y2);
  // Corners in one line enclose nothing; without this return the points on that line would pass
  // the test below.
  if (area == 0) return;
  for (int y = minY; y <= maxY; ++y) {
    for (int x = minX; x <= maxX; ++x) {
      const long e0 = edge(x0, y0, x1, y1, x, y), e1 = edge(x1, y1, x2, y2, x, y),
                 e2 = edge(x2, y2, x0, y0, x, y);
      // The sign of the area gives the winding, so corners may come in either order. Points on an
      // edge count as inside.
      const bool inside = area > 0 ? (e0 >= 0 && e1 >= 0 && e2 >= 0) : (e0 <= 0 && e1 <= 0 && e2 <= 0);
      if (inside) Set(x, y, c);
    }
  }
}

// The head takes the upper half and the shaft the middle third. With w 9 and h 10 the head's base
// is 9 wide at y + 5, and the shaft is 3 wide from x + 3, 5 high.
void Canvas::ArrowUp(int x, int y, int w, int h, Rgb c) {
  const int head = h / 2;
  Triangle(x + w / 2, y, x, y + head, x + w - 1, y + head, c);
  FillRect(x + w / 3, y + head, w - 2 * (w / 3), h - head, c);
}

void Canvas::VerticalGradient(int x, int y, int w, int h, Rgb top, Rgb bottom) {
  for (int j = 0; j < h; ++j) {
    // Dividing by h - 1 makes the last row exactly the bottom colour: five rows get 0, 64, 128,
    // 192 and 256. A single row takes the top colour, avoiding a division by zero.
    FillRect(x, y + j, w, 1, Mix(top, bottom, h > 1 ? j * 256 / (h - 1) : 0));
  }
}

// Each character takes 5 columns and a gap of 1, and the gap after the last is taken off: two
// characters at scale 2 are 24 - 2 = 22 wide. Text must advance by the same 6 columns for centring
// to hold.
int Canvas::TextWidth(const std::string& text, int scale) {
  return text.empty() ? 0 : static_cast<int>(text.size()) * 6 * scale - scale;
}

void Canvas::Text(int x, int y, const std::string& text, int scale, Rgb c) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph* g = FindGlyph(text[i]);
    // A character with no glyph still takes its place, since gx comes from the index in the
    // string.
    if (g == nullptr) continue;
    const int gx = x + static_cast<int>(i) * 6 * scale;
    for (int row = 0; row < 7; ++row) {
      for (int col = 0; col < 5; ++col) {
        if (g->rows[row][col] == '#') FillRect(gx + col * scale, y + row * scale, scale, scale, c);
      }
    }
  }
}

void Canvas::TextCentred(int cx, int cy, const std::string& text, int scale, Rgb c) {
  Text(cx - TextWidth(text, scale) / 2, cy - 7 * scale / 2, text, scale, c);
}

// Draws eight copies shifted by one glyph dot, then the text itself last so that the outline does
// not cover it. The outline reaches one scale unit beyond TextWidth on either side.
void Canvas::TextOutlined(int cx, int cy, const std::string& text, int scale, Rgb c, Rgb outline) {
  const int x = cx - TextWidth(text, scale) / 2, y = cy - 7 * scale / 2;
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if (dx != 0 || dy != 0) Text(x + dx * scale, y + dy * scale, text, scale, outline);
    }
  }
  Text(x, y, text, scale, c);
}

// Copies every source pixel, key colour included, so nothing shows through; only this canvas's
// clip limits it.
void Canvas::Blit(const Canvas& src, int x, int y) {
  for (int j = 0; j < src.height(); ++j) {
    for (int i = 0; i < src.width(); ++i) Set(x + i, y + j, src.Get(i, j));
  }
}

Canvas Canvas::Snowed() const {
  Canvas out = *this;
  for (Rgb& p : out.pixels_) {
    // Key pixels must stay exact to keep matching KeyColour. Others move 150/256 of the way to the
    // snow tint: black becomes (138, 141, 149).
    if (p == KeyColour) continue;
    p = Mix(p, Rgb{236, 242, 255}, 150);
  }
  return out;
}

RawPicture Canvas::ToRaw() const {
  RawPicture raw;
  raw.width = width_;
  raw.height = height_;
  raw.pixels.reserve(pixels_.size());
  for (const Rgb& p : pixels_) raw.pixels.push_back(RGBPixel{p.r, p.g, p.b});
  return raw;
}

// With up to 256 colours the page is kept exactly; beyond that each colour goes to the nearest
// entry of a fixed palette. The size must fit the header's 16-bit fields.
Page256File ToPage256(const Canvas& page) {
  Page256File file;
  file.head.width = static_cast<s16>(page.width());
  file.head.height = static_cast<s16>(page.height());
  // Ordered by packed colour, so palette indices depend only on which colours occur and not on
  // where they are.
  std::map<u32, int> colours;
  auto key = [](Rgb c) { return static_cast<u32>(c.r) << 16 | static_cast<u32>(c.g) << 8 | c.b; };
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) colours.emplace(key(page.Get(x, y)), 0);
  }
  std::vector<Rgb> palette;
  // The key colour counts as one of the 256 and gets whatever index its order gives; only the
  // fixed palette puts it at 255.
  if (colours.size() <= 256) {
    for (auto& [k, index] : colours) {
      index = static_cast<int>(palette.size());
      palette.push_back(Rgb{static_cast<u8>(k >> 16), static_cast<u8>(k >> 8), static_cast<u8>(k)});
    }
  } else {
    // 8 levels of red and green, 4 of blue (entry 255 is replaced by the
    // key so that transparent texels stay exact).
    for (int i = 0; i < 256; ++i) {
      // The index is three bits of red, three of green and two of blue: 174 is red 5, green 3,
      // blue 2, giving (182, 109, 170).
      palette.push_back(Rgb{static_cast<u8>((i >> 5) * 255 / 7), static_cast<u8>(((i >> 2) & 7) * 255 / 7),
                            static_cast<u8>((i & 3) * 255 / 3)});
    }
    palette[255] = KeyColour;
    // Entry 255 would have been white, and this near-white takes over for it in place of full
    // yellow.
    palette[252] = Rgb{255, 255, 248};
    for (auto& [k, index] : colours) {
      const Rgb c{static_cast<u8>(k >> 16), static_cast<u8>(k >> 8), static_cast<u8>(k)};
      if (c == KeyColour) {
        index = 255;
        continue;
      }
      int best = 0;
      long bestD = -1;
      // Stops before 255, so no other colour can turn into the key. On a tie the lowest index
      // wins.
      for (int i = 0; i < 255; ++i) {
        const long dr = c.r - palette[i].r, dg = c.g - palette[i].g, db = c.b - palette[i].b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) {
          bestD = d;
          best = i;
        }
      }
      index = best;
    }
  }
  for (std::size_t i = 0; i < 256; ++i) {
    const Rgb c = i < palette.size() ? palette[i] : Rgb{};
    file.head.palette[i * 3] = c.r;
    file.head.palette[i * 3 + 1] = c.g;
    file.head.palette[i * 3 + 2] = c.b;
  }
  file.indices.reserve(static_cast<std::size_t>(page.width()) * page.height());
  for (int y = 0; y < page.height(); ++y) {
    for (int x = 0; x < page.width(); ++x) {
      // The first pass entered every colour of the page, so this lookup finds an index and adds
      // nothing.
      file.indices.push_back(static_cast<u8>(colours[key(page.Get(x, y))]));
    }
  }
  return file;
}

}  // namespace tarvex::mkdata
