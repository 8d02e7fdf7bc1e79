#include "net/lobby_font.h"

namespace tarvex {

// Zero width everywhere until the lobby's font table is filled in: every
// character draws nothing.
FontGlyph FontGlyphs[FontGlyphCount];

}  // namespace tarvex
