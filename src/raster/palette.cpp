// The 8-bit palette and the lookup tables that turn all colour arithmetic of
// the 8-bit members into byte look-ups on palette indices.
#include "raster/palette.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/ddraw.h"
#include "base/debug_log.h"

namespace tarvex {

PALETTEENTRY pal[256];
PALETTEENTRY BasePalette[256];
IDirectDrawPalette* TarvexPalette = nullptr;
u8* TextureArea8 = nullptr;
u8* ColourTables8[ColourTableCount] = {};

namespace {

// A table block; the tables are used as present, so running out of memory
// here ends the program with a line in the log.
u8* AllocateTable(std::size_t bytes) {
  void* p = std::calloc(1, bytes);
  if (p == nullptr) {
    DebugLog("MakePaletteTables: no memory for a %i-byte table\n", static_cast<int>(bytes));
    std::abort();
  }
  return static_cast<u8*>(p);
}

void FreeTable(u8*& table) {
  if (table == nullptr) return;
  std::free(table);
  table = nullptr;
}

u8 Saturate(s32 c) { return static_cast<u8>(std::clamp(c, 0, 255)); }

// Fills a 256 x 256 table: entry i x 256 + j is the map entry of the colour
// channel(ci, cj) of each channel (8-bit results).
template <class Channel>
void BuildPairTable(u8* table, Channel channel) {
  for (int i = 0; i < 256; ++i) {
    const PALETTEENTRY ci = BasePalette[i];
    for (int j = 0; j < 256; ++j) {
      const PALETTEENTRY cj = BasePalette[j];
      table[i * 256 + j] = NearestIndex8(channel(ci.peRed, cj.peRed), channel(ci.peGreen, cj.peGreen),
                                         channel(ci.peBlue, cj.peBlue));
    }
  }
}

}  // namespace

void PXL_LoadPalette8(const u8* palette) {
  for (PALETTEENTRY& e : pal) e.peRed = e.peGreen = e.peBlue = 0;
  for (int k = 0; k < 256; ++k) {
    BasePalette[k].peRed = palette[3 * k];
    BasePalette[k].peGreen = palette[3 * k + 1];
    BasePalette[k].peBlue = palette[3 * k + 2];
  }
  BasePalette[0].peRed = BasePalette[0].peGreen = BasePalette[0].peBlue = 0;
}

// Each cell is compared at its low edge (R5 x 8, ...) with entries 1-255
// under the weighted distance; the first entry of the least distance wins.
// The search starts at 9,999,999: a cell whose every entry lies that far or
// farther (possible only for a palette with no colour anywhere near it, as
// white is from an all-black one) keeps index 0. The built-in palettes
// leave no such cell.
void PXL_BuildInverseTableWeighted8() {
  constexpr s32 kInverseSearchStart = 9999999;
  s32 pr[256], pg[256], pb[256];
  for (int k = 1; k < 256; ++k) {
    pr[k] = BasePalette[k].peRed;
    pg[k] = BasePalette[k].peGreen;
    pb[k] = BasePalette[k].peBlue;
  }
  u8* out = InverseColourMap;
  for (s32 r5 = 0; r5 < 32; ++r5) {
    for (s32 g5 = 0; g5 < 32; ++g5) {
      for (s32 b5 = 0; b5 < 32; ++b5) {
        const s32 R = r5 * 8, G = g5 * 8, B = b5 * 8;
        s32 best = kInverseSearchStart;
        int bestIndex = 0;
        for (int k = 1; k < 256; ++k) {
          const s32 dr = (pr[k] - R) * 4, dg = (pg[k] - G) * 5, db = (pb[k] - B) * 3;
          const s32 sum = dr + dg + db;
          const s32 distance = dr * dr + dg * dg + db * db + sum * sum;
          if (distance < best) {
            best = distance;
            bestIndex = k;
          }
        }
        *out++ = static_cast<u8>(bestIndex);
      }
    }
  }
}

// Each channel ci x (1024 - a) + cj x a; the shift by 13 divides by 1024 and
// keeps the five bits of the map in one step.
void PXL_BuildMixTable8(u8* table, s32 weight) {
  const s32 a = weight, rest = 1024 - weight;
  for (int i = 0; i < 256; ++i) {
    const PALETTEENTRY ci = BasePalette[i];
    for (int j = 0; j < 256; ++j) {
      const PALETTEENTRY cj = BasePalette[j];
      const s32 R = ci.peRed * rest + cj.peRed * a;
      const s32 G = ci.peGreen * rest + cj.peGreen * a;
      const s32 B = ci.peBlue * rest + cj.peBlue * a;
      table[i * 256 + j] = InverseColourMap[((R >> 13) << 10) | ((G >> 13) << 5) | (B >> 13)];
    }
  }
}

void PXL_BuildAddTable8() {
  BuildPairTable(ColourTables8[4], [](s32 i, s32 j) { return Saturate(i + j); });
}

void PXL_BuildSubtractTable8() {
  BuildPairTable(ColourTables8[5], [](s32 i, s32 j) { return Saturate(i - j); });
}

void PXL_BuildShadeTable8() {
  u8* out = ColourTables8[0];
  for (int t = 0; t < 256; ++t) {
    const PALETTEENTRY c = BasePalette[t];
    for (s32 sr = 0; sr < 8; ++sr) {
      const s32 r = Saturate(c.peRed - 96 + 32 * sr);
      for (s32 sg = 0; sg < 8; ++sg) {
        const s32 g = Saturate(c.peGreen - 96 + 32 * sg);
        for (s32 sb = 0; sb < 8; ++sb) *out++ = NearestIndex8(r, g, Saturate(c.peBlue - 96 + 32 * sb));
      }
    }
  }
}

void MakePaletteTables(const u8* palette, s32 flags) {
  PXL_LoadPalette8(palette);
  if (InverseColourMap == nullptr) InverseColourMap = AllocateTable(InverseColourMapBytes);
  for (int k = 1; k < ColourTableCount; ++k) {
    if (ColourTables8[k] == nullptr) ColourTables8[k] = AllocateTable(PairTableBytes);
  }
  if (ColourTables8[0] == nullptr) ColourTables8[0] = AllocateTable(ShadeTableBytes);

  if (flags & PALTABLES_INVERSE) PXL_BuildInverseTableWeighted8();
  if (flags & PALTABLES_MIX) {
    PXL_BuildMixTable8(ColourTables8[1], 256);
    PXL_BuildMixTable8(ColourTables8[2], 512);
    PXL_BuildMixTable8(ColourTables8[3], 768);
  }
  if (flags & PALTABLES_ADD) PXL_BuildAddTable8();
  if (flags & PALTABLES_SUBTRACT) PXL_BuildSubtractTable8();
  if (flags & PALTABLES_SHADE) PXL_BuildShadeTable8();
}

void ClosePaletteStuff() {
  DebugLog("ClosePaletteStuff\n");
  FreeTable(InverseColourMap);
  for (int k = 1; k < ColourTableCount; ++k) FreeTable(ColourTables8[k]);
  FreeTable(ColourTables8[0]);
  if (TarvexPalette != nullptr) {
    TarvexPalette->Release();
    TarvexPalette = nullptr;
  }
}

}  // namespace tarvex
