// The 8-bit palette, its lookup tables and the 8-bit texture area.
#pragma once

#include <array>
#include <cstddef>

#include "assets/texel_conversion.h"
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
// The 8-bit texture area the 8-bit page slots point into (std::malloc).
extern u8* TextureArea8;
// (InverseColourMap, which MakePaletteTables builds, is declared with the
// loaders' conversions that read it: assets/texel_conversion.h.)

// The colour tables of the 8-bit members, indexed by palette indices:
// the shade table first (131072 bytes: texel t x 512 + red level x 64 +
// green level x 8 + blue level, level three neutral, each level 32 of the
// channel), then the three mix tables (destination x 256 + source; a
// quarter, half and three quarters of the source), then add and subtract
// (saturated per channel; subtract takes the second index from the first). Null until MakePaletteTables allocates
// them.
inline constexpr int ColourTableCount = 6;
inline constexpr int ShadeTableBytes = 131072;
inline constexpr int PairTableBytes = 65536;
extern u8* ColourTables8[ColourTableCount];

// Installs a 768-byte RGB palette (BasePalette, entry 0 black; pal blacked
// out until the screen fade fills it), allocates whichever table is missing
// and builds the tables named by the PALTABLES_ bits.
void MakePaletteTables(const u8* palette, s32 flags);
// Logs "ClosePaletteStuff\n", frees the 8-bit tables and releases
// TarvexPalette.
void ClosePaletteStuff();

// The steps of MakePaletteTables, each building one table from BasePalette
// (all but the inverse map through InverseColourMap, which must be built for
// the same palette first).
void PXL_LoadPalette8(const u8* palette);
void PXL_BuildInverseTableWeighted8();
// weight: the source's share out of 1024 (256, 512 or 768).
void PXL_BuildMixTable8(u8* table, s32 weight);
void PXL_BuildAddTable8();
void PXL_BuildSubtractTable8();
void PXL_BuildShadeTable8();

// The palette index nearest to an 8-bit-channel colour, through the map.
inline u8 NearestIndex8(s32 r, s32 g, s32 b) {
  return InverseColourMap[((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)];
}

// The 8-bit texture area: one block of 33 x 64 KB, so that all 32 pages,
// each starting on a 64 KB boundary, lie inside it wherever the block starts.
inline constexpr std::size_t TextureArea8Bytes = 33 * 65536;
// Logs "Allocate8BitTextureArea\n", replaces the area (cleared) and points
// TPageSlot[0..31] at its 32 pages.
void Allocate8BitTextureArea();

// The built-in palettes (768 bytes of red, green, blue each): start-up, the
// emerald tally, the credits pages and the twelve ending pictures.
using BuiltInPalette = std::array<u8, 768>;
extern const BuiltInPalette LogoPalette;
extern const BuiltInPalette TallyPalette;
extern const BuiltInPalette CreditsPalette;
inline constexpr int EndingPaletteCount = 12;
extern const std::array<BuiltInPalette, EndingPaletteCount> EndingPalettes;

// The course's built-in 8-bit palette (red, green, blue per entry); the
// snow one when snow is asked of courses 1-4. Null for a course out of
// range.
inline constexpr int CoursePaletteBytes = 768;
const u8* CoursePalette(s32 course, bool snow);

}  // namespace tarvex
