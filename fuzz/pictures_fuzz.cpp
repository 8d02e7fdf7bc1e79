// Picture files: the input is written as a picture file and read by one of
// the picture loaders, chosen by its first byte together with the colour
// depth and renderer; the next two bytes place the placed pictures, which
// may fall off the page.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "assets/file_formats.h"
#include "assets/level_start.h"
#include "assets/texture_pages.h"
#include "display/framework.h"
#include "fuzz_support.h"
#include "raster/palette.h"

namespace {

void WriteFile(const char* path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvex;
  fuzz::Prepare();
  if (size < 3) return 0;
  static std::vector<u8> inverse(32768, 9);
  static std::vector<u8> page8(65536);
  std::error_code ignored;
  std::filesystem::create_directories("general", ignored);
  WriteFile("fuzz.raw", data, size);
  WriteFile("general/player00.256", data, size);

  const int choice = data[0] % 16;
  const s32 x = static_cast<s8>(data[1]) * 3;
  const s32 y = static_cast<s8>(data[2]) * 3;
  static constexpr s32 kDepths[3] = {16, 15, 8};
  SBPP = kDepths[(data[0] >> 4) % 3];
  InverseColourMap = SBPP == 8 && (data[0] & 0x40) != 0 ? inverse.data() : nullptr;
  PCVRAM = (data[0] & 0x80) != 0 ? 4 : 8;
  RenderMode = choice < 8 ? RENDER_SOFT : RENDER_D3D;
  // The 8-bit area's page; at 15 and 16 bits the loaders make their own.
  if (SBPP == 8) TPageSlot[2] = page8.data();
  TPageRole[TPSLOT_MENU] = 20 + x % 16;
  TPageRole[TPSLOT_PARALLAX] = 13 + y % 8;
  TPageRole[PARALLAXTPAGENUM] = 1 + (data[1] & 3);
  TPageRole[TPSLOT_PLAYFIELD] = 26 + x % 32;

  switch (choice) {
    case 0: LoadTPageRAW(2, "fuzz.raw"); break;
    case 1: LoadTPageRAW(2, "general\\tarvex.raw"); break;
    case 2: PXL_LoadTextureIntoTPageRAW("fuzz.raw", TPageSlot[2], 96, 80, x, y); break;
    case 3: LoadPlayfieldTilesRGB("fuzz.raw"); break;
    case 4: PXL_LoadAndScaleParallax("fuzz.raw", 320 + x, 100 + y); break;
    case 5: PXL_LoadWallpaper("fuzz.raw"); break;
    case 6: {
      std::vector<u16> pixels(1000);
      LoadTextureRAW("fuzz.raw", pixels.data(), 1000);
      break;
    }
    case 7: LoadTPageRAW(x, "fuzz.raw"); break;
    case 8: D3D_LoadTPageRGB(3, "fuzz.raw"); break;
    case 9: D3D_LoadTPageRGB(4, "general\\player00.raw"); break;
    case 10:
      CreateTPageBuffer(3);
      D3D_LoadTextureIntoTPageRGB("fuzz.raw", TPage[3], 128, 128, x, y);
      D3D_HackTPageAreaBrightness(TPage[3], x, y, 100, 100);
      break;
    case 11: D3D_LoadAndScaleParallax("fuzz.raw"); break;
    case 12: D3D_LoadPlayfieldTilesRGB("fuzz.raw"); break;
    case 13: D3D_LoadWallpaper("fuzz.raw"); break;
    case 14: D3D_LoadTPageRGB(x, "fuzz.raw"); break;
    default: LoadTPageFile("general\\misc01.raw", TPage[3], TPagePixels); break;
  }
  // Every input starts without software pages: a page block is made for
  // one colour depth (a depth change converts them, which is not fuzzed).
  for (void*& slot : TPageSlot) {
    if (slot != page8.data()) std::free(slot);
    slot = nullptr;
  }
  InverseColourMap = nullptr;
  PCVRAM = 8;
  return 0;
}
