// The network lobby's picture page (bin\option\net00.raw): the lobby font.
#pragma once

#include "canvas.h"

namespace tarvex::mkdata {

// Every glyph of FontGlyphs in its 10-texel cell, white on the colour key
// (so the menu background shows around the letters); the rest of the page
// is the key too.
Canvas LobbyPage();

}  // namespace tarvex::mkdata
