// The debug text overlay: a 5 x 7 font with a shadow pixel, drawn straight
// into the locked back buffer.
#pragma once

#include "platform/types.h"

namespace tarvex {

// Draws text ended by '@' with its first glyph cell's top-left pixel at
// (x, y) in a 16-bit colour; '#' and a colour letter switch the colour.
// Returns the pen column after the text; at 8 bits per pixel the 8-bit twin
// draws it.
s32 DrawDebugString(s32 x, s32 y, u16 colour, const char* text);
// The same with a palette index as colour.
s32 DrawDebugString8(s32 x, s32 y, u8 colour, const char* text);

}  // namespace tarvex
