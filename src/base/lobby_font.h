// The front-end font of the network lobby: where each character's cell lies
// on the lobby picture page. The race's name markers read it too.
#pragma once

#include "platform/types.h"

namespace tarvex {

// One character's cell on the lobby picture page: u, v its texel corner,
// width in texels (the height is always 10); code -1 (width 0) when the
// character has no glyph. The race's name markers read the same glyphs from
// the icon page, 64 texels to the right in rows of 11 texels (the rows at
// v 188, 198, 208 and 218 there at 156, 167, 178 and 189).
struct FontGlyph {
  s32 code;
  s32 u;
  s32 v;
  s32 width;
};

// Character codes 0-125; codes above 125 have no glyph.
inline constexpr int FontGlyphCount = 126;
extern FontGlyph FontGlyphs[FontGlyphCount];

}  // namespace tarvex
