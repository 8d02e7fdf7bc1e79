// The 8-bit texture area and the page storage's side of a colour-depth
// change: at 8 bits per pixel the 32 software pages lie in one area, at 15
// and 16 bits each page is a block of its own made by the page loader.
#include <cstdint>
#include <cstdlib>

#include "assets/texture_pages.h"
#include "raster/palette.h"
#include "base/debug_log.h"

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

}  // namespace tarvex
