/*
 * Paints the credits' glyph and logo page, the three pages of view pictures and the twelve
 * full-screen ending pictures, and writes them into the tree. Glyphs go from small bitmaps, or
 * from the canvas's own font, through a pixel grid that is stretched over cells whose places come
 * from the shared credits tables, so page and tables must agree. The view and ending pictures are
 * composed from plain shapes, with colours and names picked by index from parallel tables.
 * WriteCreditsPictures drives it all and stops writing at the first failure.
 */
#include "credits_pictures.h"

#include <cstring>

#include "base/play_state.h"
#include "frontend/credits_cells.h"
#include "tree_writer.h"

namespace tarvex::mkdata {

// Entry i is the file for EndingPicture(i): the gems at 0, the ten characters at 1-10 in the order
// of CharacterNames, and the closing picture at 11. Reordering one side alone would put pictures
// under the wrong names.
const char* const EndingPictureFile[12] = {
    "bin\\end\\emeralds.raw", "bin\\end\\brisko.raw",  "bin\\end\\fenwy.raw",   "bin\\end\\grubbin.raw",
    "bin\\end\\lorra.raw",    "bin\\end\\drumvald.raw", "bin\\end\\mbrisko.raw", "bin\\end\\dfenwy.raw",
    "bin\\end\\mgrubb.raw",   "bin\\end\\mdrumv.raw",  "bin\\end\\sbrisko.raw", "bin\\end\\the_end.raw",
};

namespace {

// The cells' ground is the black the credits clear the screen to, so that
// a glyph's cell does not show round it.
const Rgb CellGround{0, 0, 0};
const Rgb RoleInk{244, 200, 72};   // font 0: role titles and makers
const Rgb NameInk{236, 236, 244};  // font 1: names, titles and captions

// A glyph on a grid of up to 5 columns and 9 rows: rows 0-6 reach from the
// capitals' top to the line, rows 7 and 8 hold descenders.
struct CreditsBitmap {
  // Columns in use. Each row string must hold at least this many characters, since PixelsOf reads
  // that many without checking.
  int width = 0;
  const char* rows[9] = {};
};

constexpr int BitmapRows = 9;

// The lower-case letters (the capitals and digits come from the canvas's
// own font).
struct LowerGlyph {
  char c;
  CreditsBitmap bitmap;
};
// Some punctuation is here too, drawn narrower than the canvas font's five columns. Every entry
// gives all nine rows, blank ones included, because a row left null would be read through.
const LowerGlyph LowerGlyphs[] = {
    {'a', {4, {"    ", "    ", " ## ", "   #", " ###", "#  #", " ###", "    ", "    "}}},
    {'b', {4, {"#   ", "#   ", "### ", "#  #", "#  #", "#  #", "### ", "    ", "    "}}},
    {'c', {4, {"    ", "    ", " ###", "#   ", "#   ", "#   ", " ###", "    ", "    "}}},
    {'d', {4, {"   #", "   #", " ###", "#  #", "#  #", "#  #", " ###", "    ", "    "}}},
    {'e', {4, {"    ", "    ", " ## ", "#  #", "####", "#   ", " ###", "    ", "    "}}},
    {'f', {3, {" ##", "#  ", "###", "#  ", "#  ", "#  ", "#  ", "   ", "   "}}},
    {'g', {4, {"    ", "    ", " ###", "#  #", "#  #", "#  #", " ###", "   #", " ## "}}},
    {'h', {4, {"#   ", "#   ", "### ", "#  #", "#  #", "#  #", "#  #", "    ", "    "}}},
    {'i', {1, {" ", "#", " ", "#", "#", "#", "#", " ", " "}}},
    {'j', {3, {"   ", "  #", "   ", "  #", "  #", "  #", "  #", "# #", " # "}}},
    {'k', {4, {"#   ", "#   ", "#  #", "# # ", "##  ", "# # ", "#  #", "    ", "    "}}},
    {'l', {2, {"# ", "# ", "# ", "# ", "# ", "# ", " #", "  ", "  "}}},
    {'m', {5, {"     ", "     ", "## # ", "# # #", "# # #", "# # #", "# # #", "     ", "     "}}},
    {'n', {4, {"    ", "    ", "### ", "#  #", "#  #", "#  #", "#  #", "    ", "    "}}},
    {'o', {4, {"    ", "    ", " ## ", "#  #", "#  #", "#  #", " ## ", "    ", "    "}}},
    {'p', {4, {"    ", "    ", "### ", "#  #", "#  #", "#  #", "### ", "#   ", "#   "}}},
    {'q', {4, {"    ", "    ", " ###", "#  #", "#  #", "#  #", " ###", "   #", "   #"}}},
    {'r', {3, {"   ", "   ", "# #", "## ", "#  ", "#  ", "#  ", "   ", "   "}}},
    {'s', {4, {"    ", "    ", " ###", "#   ", " ## ", "   #", "### ", "    ", "    "}}},
    {'t', {3, {"#  ", "#  ", "###", "#  ", "#  ", "#  ", " ##", "   ", "   "}}},
    {'u', {4, {"    ", "    ", "#  #", "#  #", "#  #", "#  #", " ###", "    ", "    "}}},
    {'v', {5, {"     ", "     ", "#   #", "#   #", " # # ", " # # ", "  #  ", "     ", "     "}}},
    {'w', {5, {"     ", "     ", "#   #", "#   #", "# # #", "# # #", " # # ", "     ", "     "}}},
    {'x', {5, {"     ", "     ", "#   #", " # # ", "  #  ", " # # ", "#   #", "     ", "     "}}},
    {'y', {4, {"    ", "    ", "#  #", "#  #", "#  #", "#  #", " ###", "   #", " ## "}}},
    {'z', {4, {"    ", "    ", "####", "   #", "  # ", " #  ", "####", "    ", "    "}}},
    {'\'', {1, {"#", "#", " ", " ", " ", " ", " ", " ", " "}}},
    {'.', {1, {" ", " ", " ", " ", " ", " ", "#", " ", " "}}},
    {'(', {2, {" #", "# ", "# ", "# ", "# ", "# ", " #", "  ", "  "}}},
    {')', {2, {"# ", " #", " #", " #", " #", " #", "# ", "  ", "  "}}},
};

// A glyph as set pixels on the bitmap grid.
struct GlyphPixels {
  int width = 0;
  // Indexed row first, then column. It starts clear, so pixels a glyph does not set stay blank.
  bool set[BitmapRows][5] = {};
};

// The table is searched first; a character that is not in it falls through to the canvas font.
GlyphPixels PixelsOf(char c) {
  GlyphPixels g;
  for (const LowerGlyph& l : LowerGlyphs) {
    if (l.c != c) continue;
    g.width = l.bitmap.width;
    for (int y = 0; y < BitmapRows; ++y) {
      for (int x = 0; x < g.width; ++x) g.set[y][x] = l.bitmap.rows[y][x] == '#';
    }
    return g;
  }
  // A capital or digit: the canvas's 5 x 7 glyph, drawn and read back.
  Canvas one(5, 7, Black);
  one.Text(0, 0, std::string(1, c), 1, White);
  // Glyphs from the canvas font count as five columns wide whatever their shape. Only rows 0-6 are
  // filled, leaving the two descender rows blank, so capitals stand on the same line as the
  // lower-case letters.
  g.width = 5;
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 5; ++x) g.set[y][x] = one.Get(x, y) == White;
  }
  return g;
}

// The glyph of c stretched over its cell (u, v, width, height), leaving
// the cell's last column free as the gap to the next glyph where the cell
// is wider than the glyph.
void DrawGlyph(Canvas& page, char c, int u, int v, int width, int height, Rgb ink) {
  // The whole cell is cleared first, including the gap column that the loop below leaves out.
  page.FillRect(u, v, width, height, CellGround);
  const GlyphPixels g = PixelsOf(c);
  if (g.width == 0) return;
  // A 4-column glyph in a cell 9 wide gets 8 columns, so each glyph column becomes 2 pixels and
  // the ninth stays black. In a cell no wider than the glyph, all columns are used and there is no
  // gap.
  const int columns = width > g.width ? width - 1 : width;
  for (int y = 0; y < height; ++y) {
    // Nearest-row scaling: in a cell 18 high each bitmap row covers 2 lines. As y stays below
    // height, the result stays within 0-8; the column below is bounded in the same way.
    const int row = y * BitmapRows / height;
    for (int x = 0; x < columns; ++x) {
      const int column = x * g.width / columns;
      if (g.set[row][column]) page.Set(u + x, v + y, ink);
    }
  }
}

// Each table row lists its characters beside their cells: cells[i] holds the u and width of
// chars[i], while v is shared by the row and the height comes from its font.
void DrawFonts(Canvas& page) {
  for (int row = 0; row < CreditsRowCount; ++row) {
    const CreditsCellRow& r = CreditsRows[row];
    const int font = CreditsRowFont[row];
    const Rgb ink = font == 0 ? RoleInk : NameInk;
    for (int i = 0; r.chars[i] != '\0'; ++i) {
      DrawGlyph(page, r.chars[i], r.cells[i][0], r.v, r.cells[i][1], CreditsCellHeight[font], ink);
    }
  }
  // Blanks the space cell of each of the three fonts at the top of the page, after the glyphs, so
  // that no ink is left where a space is to show.
  for (int f = 0; f < 3; ++f) page.FillRect(CreditsSpace[f].u, 0, CreditsSpace[f].width, CreditsCellHeight[f], CellGround);
}

// Shapes are placed relative to each cell's corner, so a logo moves with its table entry. Many
// offsets and sizes are fixed, though, so a cell made smaller could let its logo spill over its
// neighbours.
void DrawLogos(Canvas& page) {
  // Kind 1: the game's wheel emblem with its name.
  const CreditsLogoCell& a = CreditsLogoCells[1];
  page.FillRect(a.u, a.v, a.width, a.height, Rgb{20, 40, 110});
  page.Ring(a.u + a.width / 2, a.v + 30, 16, 24, Rgb{236, 190, 60});
  page.Disc(a.u + a.width / 2, a.v + 30, 6, Rgb{236, 190, 60});
  page.TextOutlined(a.u + a.width / 2, a.v + 66, "TARVEX", 2, White, Black);
  // Kind 2: the name on a banner.
  const CreditsLogoCell& b = CreditsLogoCells[2];
  page.VerticalGradient(b.u, b.v, b.width, b.height, Rgb{170, 30, 40}, Rgb{90, 10, 20});
  page.FrameRect(b.u, b.v, b.width, b.height, 2, Rgb{236, 190, 60});
  page.TextOutlined(b.u + b.width / 2, b.v + b.height / 2, "TARVEX", 3, White, Black);
  // Kind 3: a chequered flag over the name.
  const CreditsLogoCell& c = CreditsLogoCells[3];
  page.FillRect(c.u, c.v, c.width, c.height, Rgb{24, 90, 60});
  // Eight by four squares of 8 pixels make a flag 64 x 32; the parity of x + y alternates the
  // colours along both rows and columns.
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      const Rgb square = (x + y) % 2 == 0 ? White : Black;
      page.FillRect(c.u + 24 + 8 * x, c.v + 6 + 8 * y, 8, 8, square);
    }
  }
  page.TextOutlined(c.u + c.width / 2, c.v + 54, "TARVEX", 2, Yellow, Black);
}

// This table and the two colour tables below are read with the same index, course number minus 1,
// and must keep one order.
const char* const CourseNames[CourseCount] = {"ISLAND", "CITY", "FACTORY", "RUIN", "EMERALD"};
const Rgb CourseSky[CourseCount] = {{90, 170, 240}, {120, 130, 170}, {200, 120, 70}, {170, 150, 110}, {30, 60, 50}};
const Rgb CourseGround[CourseCount] = {{220, 200, 120}, {90, 90, 100}, {110, 80, 60}, {120, 140, 80}, {40, 170, 100}};

// Views picture n (0-10) in its 128 x 128 cell: a course's sky, ground and
// road, with the picture's number.
void DrawView(Canvas& page, int n, int u, int v) {
  // The eleven pictures go round the five courses, so 0, 5 and 10 all show the island; the sun,
  // the road and the number tell them apart.
  const int course = n % 5;
  page.VerticalGradient(u, v, 128, 64, Mix(CourseSky[course], White, 60), CourseSky[course]);
  page.VerticalGradient(u, v + 64, 128, 64, CourseGround[course], Shade(CourseGround[course], 150));
  // Two triangles sharing a diagonal form the road, narrow at the horizon and wide at the bottom.
  // The near corners shift with n: picture 0 runs from 20 to 100, picture 5 from 36 to 92.
  page.Triangle(u + 58, v + 64, u + 70, v + 64, u + 100 - 8 * (n % 4), v + 127, Rgb{70, 70, 76});
  page.Triangle(u + 58, v + 64, u + 20 + 8 * (n % 3), v + 127, u + 100 - 8 * (n % 4), v + 127, Rgb{70, 70, 76});
  // The sun moves 7 pixels right per picture; at n = 10 its centre is at 94 and its edge near 102,
  // still inside the 128-pixel cell.
  page.Disc(u + 24 + 7 * n, v + 20, 8, Mix(Yellow, White, 100));
  page.FrameRect(u, v, 128, 128, 2, White);
  page.TextOutlined(u + 64, v + 44, CourseNames[course], 2, White, Black);
  page.TextOutlined(u + 64, v + 100, "VIEW " + Number(n + 1), 2, Yellow, Black);
}

const char* const CharacterNames[10] = {"BRISKO",  "FENWY",    "GRUBBIN", "LORRA",   "DRUMVALD",
                                         "M BRISKO", "D FENWY", "M GRUBB", "M DRUMV", "S BRISKO"};
// Entries 5-9 repeat the colours of 0, 1, 2, 4 and 0, so colour alone does not identify a
// character; CharacterPicture adds other differences.
const Rgb CharacterColour[10] = {{60, 110, 220}, {210, 60, 50},   {120, 90, 60},  {200, 80, 160},
                                 {90, 150, 60},  {60, 110, 220}, {210, 60, 50},  {120, 90, 60},
                                 {90, 150, 60},  {60, 110, 220}};
const Rgb GemColours[7] = {{0, 200, 200}, {0, 200, 0},    {200, 0, 200}, {200, 200, 0},
                           {200, 100, 0}, {200, 0, 0},    {230, 230, 230}};

Canvas GemsPicture() {
  Canvas p(640, 480, Rgb{10, 30, 24});
  p.VerticalGradient(0, 0, 640, 480, Rgb{10, 40, 30}, Rgb{4, 12, 10});
  for (int g = 0; g < 7; ++g) {
    // Seven gems 80 pixels apart, from x = 80 to 560, alternately higher and lower.
    const int x = 80 + 80 * g, y = g % 2 == 0 ? 220 : 280;
    // The darker triangle is the gem's point; the next two share a diagonal and form its crown, 60
    // pixels wide at the bottom and 30 at the top.
    p.Triangle(x - 30, y, x + 30, y, x, y + 50, Shade(GemColours[g], 180));
    p.Triangle(x - 30, y, x - 15, y - 25, x + 30, y, GemColours[g]);
    p.Triangle(x - 15, y - 25, x + 15, y - 25, x + 30, y, GemColours[g]);
  }
  p.TextOutlined(320, 90, "EVERY GEM FOUND", 5, Yellow, Black);
  p.TextOutlined(320, 400, "THE COLLECTION IS COMPLETE", 3, White, Black);
  return p;
}

// The winner's picture: the character in its colours on the podium.
Canvas CharacterPicture(int type) {
  const Rgb colour = CharacterColour[type];
  Canvas p(640, 480, Black);
  p.VerticalGradient(0, 0, 640, 480, Mix(colour, White, 90 + 12 * type), Shade(colour, 80));
  // Stripes that differ from one character to the next, besides the name.
  for (int s = 0; s <= type; ++s) p.FillRect(0, 16 + 12 * s, 640, 4, Mix(colour, Black, 120));
  // The podium's top at y = 360 is where the body below ends (210 + 150), and the arms touch the
  // body's sides at x = 270 and 370. Moving one part means moving the others.
  p.FillRect(220, 360, 200, 120, Rgb{200, 170, 60});
  p.TextOutlined(320, 420, "1", 6, White, Black);
  p.Disc(320, 160, 48, Mix(colour, White, 60));
  p.FillRect(270, 210, 100, 150, colour);
  p.FillRect(240, 220, 30, 90, Shade(colour, 200));
  p.FillRect(370, 220, 30, 90, Shade(colour, 200));
  // The name sits lower for each type, from y = 60 to 168, and so can cross the head; being drawn
  // after the figure, it stays readable.
  p.TextOutlined(320, 60 + 12 * type, CharacterNames[type], 6, White, Black);
  p.TextOutlined(140, 300, "WINNER", 3, Yellow, Black);
  return p;
}

Canvas ClosingPicture() {
  Canvas p(640, 480, Black);
  p.VerticalGradient(0, 0, 640, 480, Rgb{20, 20, 60}, Rgb{0, 0, 0});
  p.TextOutlined(320, 220, "THE END", 10, Yellow, Black);
  p.TextOutlined(320, 330, "TARVEX", 4, White, Black);
  return p;
}

}  // namespace

Canvas CreditsTextPicture() {
  // Starting in the cells' ground keeps whatever lies between the cells black as well.
  Canvas page(256, 256, CellGround);
  DrawFonts(page);
  DrawLogos(page);
  return page;
}

// Page numbers run from 0 to 2, four pictures to a page, filled left to right and then down: k = 3
// lands at (128, 128).
Canvas CreditsViewsPicture(int page) {
  Canvas picture(256, 256, Black);
  for (int k = 0; k < 4; ++k) {
    const int n = 4 * page + k;
    // The last page holds pictures 8, 9 and 10 alone; its fourth quarter stays black.
    if (n > 10) break;
    DrawView(picture, n, 128 * (k % 2), 128 * (k / 2));
  }
  return picture;
}

// Character types start at 0, so index 6 draws type 5, "M BRISKO". An index outside 0-10 gives the
// closing picture, which is how 11 reaches it.
Canvas EndingPicture(int index) {
  if (index == 0) return GemsPicture();
  if (index >= 1 && index <= 10) return CharacterPicture(index - 1);
  return ClosingPicture();
}

bool WriteCreditsPictures(const std::string& root) {
  bool ok = WritePage(root, "bin\\credits\\credit00.raw", CreditsTextPicture());
  for (int page = 0; page < 3; ++page) {
    // Once ok is false, the rest of the expression is skipped, so later pictures are neither
    // painted nor written.
    ok = ok && WritePage(root, "bin\\credits\\views0" + Number(page) + ".raw", CreditsViewsPicture(page));
  }
  for (int i = 0; i < 12; ++i) ok = ok && WritePicture(root, EndingPictureFile[i], EndingPicture(i));
  return ok;
}

}  // namespace tarvex::mkdata
