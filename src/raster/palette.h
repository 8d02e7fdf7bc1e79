// The 8-bit palette, its lookup tables and the 8-bit texture area.
#pragma once

#include "platform/gdi.h"

namespace tarvex {

struct IDirectDrawPalette;

// Table bits of MakePaletteTables.
inline constexpr s32 PALTABLES_INVERSE = 0x00001;   // InverseColourMap
inline constexpr s32 PALTABLES_MIX = 0x00010;       // the three mix tables
inline constexpr s32 PALTABLES_ADD = 0x00100;       // the add table
inline constexpr s32 PALTABLES_SUBTRACT = 0x01000;  // the subtract table
inline constexpr s32 PALTABLES_SHADE = 0x10000;     // the shade table

// The palette handed to the DirectDraw palette object.
extern PALETTEENTRY pal[256];
// The scene's palette as loaded, entry 0 always black.
extern PALETTEENTRY BasePalette[256];
extern IDirectDrawPalette* TarvexPalette;
// The built-in start-up palette (768 bytes of red, green, blue).
extern u8 LogoPalette[768];
// The 8-bit texture area the 8-bit page slots point into (std::malloc).
extern u8* TextureArea8;
// 32768 palette indices (1-255), the nearest to each RGB555 colour
// (R5 << 10 | G5 << 5 | B5); null until MakePaletteTables allocates it.
extern u8* InverseColourMap;

// Installs a 768-byte RGB palette and builds the tables named by the
// PALTABLES_ bits.
void MakePaletteTables(const u8* palette, s32 flags);
// Frees the 8-bit tables and releases TarvexPalette.
void ClosePaletteStuff();
// Lays out the 8-bit texture area and points the page slots into it.
void Allocate8BitTextureArea();

}  // namespace tarvex
