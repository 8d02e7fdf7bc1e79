// The 8-bit texture area and the page storage's side of a colour-depth
// change: at 8 bits per pixel the 32 software pages lie in one area, at 15
// and 16 bits each page is a block of its own made by the page loader.
#include <cstdint>
#include <cstdlib>

#include "assets/texture_pages.h"
#include "frontend/scene_loaders.h"
#include "frontend/screen_loop.h"
#include "raster/palette.h"
#include "shell/debug_log.h"

namespace tarvex {

void Allocate8BitTextureArea() {
  DebugLog("Allocate8BitTextureArea\n");
  // The loaders' own page blocks go first, so that no slot keeps a block
  // that nothing frees once it points into the area.
  FreeTPageSlots();
  std::free(TextureArea8);
  TextureArea8 = static_cast<u8*>(std::calloc(1, TextureArea8Bytes));
  if (TextureArea8 == nullptr) {
    DebugLog("Allocate8BitTextureArea: no memory for the area\n");
    std::abort();
  }
  const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(TextureArea8) + 65535) & ~std::uintptr_t(65535);
  u8* const start = TextureArea8 + (first - reinterpret_cast<std::uintptr_t>(TextureArea8));
  for (int n = 0; n < TPageSlotCount; ++n) TPageSlot[n] = start + std::size_t(n) * TPageSlotBytes8;
}

void PXL_Textures8to16() {
  DebugLog("PXL_Textures8to16\n");
  // Every slot is nulled before the reload, so no 64 KB page of the area is
  // ever taken for a 128 KB one.
  FreeTPageSlots();
  std::free(TextureArea8);
  TextureArea8 = nullptr;
  PXL_ReLoadOptionTPages();
}

void PXL_Textures16to8() {
  DebugLog("PXL_Textures16to8\n");
  FreeTPageSlots();
  Allocate8BitTextureArea();
  PXL_ReLoadOptionTPages();
}

void PXL_ReLoadOptionTPages() {
  DebugLog("PXL_ReLoadOptionTPages\n");
  for (s32 page = 0; page < OptionScenePageCount; ++page) LoadTPageRAW(page, OptionPages[page]);
  const s32 menu = TPageRole[TPSLOT_MENU];
  LoadTPageRAW(menu, "general\\tarvex.raw");
  PXL_TintTPage(MenuTintR, MenuTintG, MenuTintB);
  LoadTPageRAW(menu + 1, "bin\\option\\opt00.raw");
  LoadTPageRAW(menu + 2, "bin\\option\\opt01.raw");
  LoadTPageRAW(menu + 3, "bin\\option\\ctrl00.raw");
}

}  // namespace tarvex
