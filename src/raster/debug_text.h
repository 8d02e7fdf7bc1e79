// The debug text overlay: a 5 x 7 font with a shadow pixel, drawn straight
// into the locked back buffer.
#pragma once

#include <array>

#include "platform/types.h"

namespace tarvex {

inline constexpr int DebugGlyphColumns = 5;
inline constexpr int DebugGlyphRows = 7;
inline constexpr int DebugFontGlyphs = 128;

// One glyph: 7 rows of 5 pixels (top row first, leftmost first; 1 = set)
// and how far the pen moves right after it.
struct DebugGlyph {
  u8 pixels[DebugGlyphColumns * DebugGlyphRows];
  u8 advance;
};
static_assert(sizeof(DebugGlyph) == 36);

// Indexed by character code; codes without a glyph draw nothing and
// advance 0.
extern const std::array<DebugGlyph, DebugFontGlyphs> DebugFont;

// Draws text ended by '@' with its first glyph cell's top-left pixel at
// (x, y) in a 16-bit colour: "#" and a colour letter (w r o y g b i v, z
// random) switch the colour, "%n" moves the pen to column 0 eight rows
// down, any other pair after '#' or '%' is dropped. Returns the pen column
// after the text; at 8 bits per pixel the 8-bit twin draws it with the low
// byte of the colour.
s32 DrawDebugString(s32 x, s32 y, u16 colour, const char* text);
// The same with a palette index as colour.
s32 DrawDebugString8(s32 x, s32 y, u8 colour, const char* text);
// One glyph (code 0-127) at (x, y), clipped to the whole screen; returns its
// advance, also when nothing of it shows.
s32 DrawDebugChar(s32 x, s32 y, u16 colour, s32 code);
s32 DrawDebugChar8(s32 x, s32 y, u8 colour, s32 code);

}  // namespace tarvex
