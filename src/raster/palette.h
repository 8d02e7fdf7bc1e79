// The 8-bit palette, its lookup tables and the 8-bit texture area.
#pragma once

#include "platform/gdi.h"

namespace tarvex {

struct IDirectDrawPalette;

extern PALETTEENTRY pal[256];
extern u8 BasePalette[256][3];
extern IDirectDrawPalette* TarvexPalette;
// The built-in start-up palette (768 bytes of red, green, blue).
extern u8 LogoPalette[768];
// The 8-bit texture area the 8-bit page slots point into (std::malloc).
extern u8* TextureArea8;

void MakePaletteTables(const u8* palette, s32 flags);
void ClosePaletteStuff();
void Allocate8BitTextureArea();

}  // namespace tarvex
