#include "raster/palette.h"

#include "shell/unbuilt.h"

namespace tarvex {

PALETTEENTRY pal[256];
PALETTEENTRY BasePalette[256];
IDirectDrawPalette* TarvexPalette = nullptr;
u8 LogoPalette[768];
u8* TextureArea8 = nullptr;
u8* InverseColourMap = nullptr;

void MakePaletteTables(const u8* /*palette*/, s32 flags) { Unbuilt("MakePaletteTables", {flags}); }
void ClosePaletteStuff() { Unbuilt("ClosePaletteStuff"); }
void Allocate8BitTextureArea() { Unbuilt("Allocate8BitTextureArea"); }

}  // namespace tarvex
