/*
 * Paints the font table's glyphs onto one key-coloured page.
 */
#include "lobby_picture.h"

#include "font_glyphs.h"
#include "base/lobby_font.h"

namespace tarvex::mkdata {

Canvas LobbyPage() {
  Canvas p(256, 256, KeyColour);
  for (int c = 0; c < FontGlyphCount; ++c) {
    const FontGlyph& g = FontGlyphs[c];
    // A negative code draws nothing; the key stays.
    if (g.code < 0) continue;
    DrawFontGlyph(p, c, g.u, g.v, 10, White);
  }
  return p;
}

}  // namespace tarvex::mkdata
