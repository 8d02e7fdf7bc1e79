#include "font_glyphs.h"

#include <string>

#include "base/lobby_font.h"

namespace tarvex::mkdata {

namespace {

// The letters the pictures' text font lacks, 5 x 7, '#' set (the narrow
// ones in columns 1-3).
struct ExtraGlyph {
  char c;
  const char* rows[7];
};

const ExtraGlyph Extra[] = {
    {'"', {" # # ", " # # ", "     ", "     ", "     ", "     ", "     "}},
    {'$', {"  #  ", " ####", "# #  ", " ### ", "  # #", "#### ", "  #  "}},
    {';', {"     ", " ##  ", " ##  ", "     ", " ##  ", "  #  ", " #   "}},
    {'[', {" ### ", " #   ", " #   ", " #   ", " #   ", " #   ", " ### "}},
    {']', {" ### ", "   # ", "   # ", "   # ", "   # ", "   # ", " ### "}},
    {'^', {"  #  ", " # # ", "#   #", "     ", "     ", "     ", "     "}},
    {'_', {"     ", "     ", "     ", "     ", "     ", "     ", "#####"}},
    {'{', {"   # ", "  #  ", "  #  ", " #   ", "  #  ", "  #  ", "   # "}},
    {'}', {" #   ", "  #  ", "  #  ", "   # ", "  #  ", "  #  ", " #   "}},
};

// Where the icon page holds the copy of a glyph whose cell row is v: the
// rows at 188, 198, 208 and 218 at 156, 167, 178 and 189.
int MarkerFontRow(int v) { return (v - 198) / 10 * 11 + 167; }

}  // namespace

void DrawFontGlyph(Canvas& page, int code, int x, int y, int rows, Rgb ink) {
  if (code < 0 || code >= FontGlyphCount || code == ' ') return;
  const FontGlyph& g = FontGlyphs[code];
  if (g.code < 0 || g.width <= 0) return;
  // Narrow glyphs (width 4) use the letter's middle columns 1-3, wide ones
  // (width 8) centre it; the cursor '_' (width 5) fills its cell.
  const int shift = g.width < 5 ? -1 : (g.width > 6 ? 1 : 0);
  const int keep = code == '_' ? g.width : g.width - 1;
  const int top = y + rows - 8;
  page.Clip(x, y, keep, rows);
  bool drawn = false;
  for (const ExtraGlyph& e : Extra) {
    if (e.c != code) continue;
    for (int r = 0; r < 7; ++r) {
      for (int c = 0; c < 5; ++c) {
        if (e.rows[r][c] == '#') page.Set(x + shift + c, top + r, ink);
      }
    }
    drawn = true;
  }
  if (!drawn) page.Text(x + shift, top, std::string(1, static_cast<char>(code)), 1, ink);
  page.ClearClip();
}

void DrawMarkerFont(Canvas& iconPage, Rgb ink) {
  for (int c = 0; c < FontGlyphCount; ++c) {
    const FontGlyph& g = FontGlyphs[c];
    if (g.code < 0) continue;
    DrawFontGlyph(iconPage, c, g.u + 64, MarkerFontRow(g.v), 11, ink);
  }
}

}  // namespace tarvex::mkdata
