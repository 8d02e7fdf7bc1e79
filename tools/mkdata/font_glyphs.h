// The front-end font of FontGlyphs drawn into the pages that show it: each
// character's 5 x 7 letter in its cell, white on the page's background.
#pragma once

#include "canvas.h"

namespace tarvex::mkdata {

// The glyph of character code `code` with its cell's top-left texel at
// (x, y), in a cell `rows` texels tall (the letter sits on its lower rows);
// nothing for a code without a glyph. The letter stays inside the glyph's
// width and leaves the last column clear.
void DrawFontGlyph(Canvas& page, int code, int x, int y, int rows, Rgb ink);

// The race's copy of the font on the icon page: every glyph 64 texels right
// of its cell, in the 11-texel rows from v 156.
void DrawMarkerFont(Canvas& iconPage, Rgb ink);

}  // namespace tarvex::mkdata
