// Picture files: byte 0 picks one of the picture loaders, byte 1 the set-up
// it runs in (colour depth, colour map, texture memory, a rainy day, a
// device without alpha blending, the course), bytes 2 and 3 place the
// placed pictures, which may fall off the page. The rest of the input is
// every picture file a loader reads, handed to the loaders from memory in
// place of the files: its own file, the .256 twins, the 8-bit mask
// general\tarvex.bit, the rainbow painted into a rainy day's sky and the two
// shield pictures that are stippled for a device without alpha blending. The seeds in seeds/pictures start one input on
// each of these paths.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "assets/asset_files.h"
#include "assets/file_formats.h"
#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "display/framework.h"
#include "fuzz_support.h"
#include "race/race_state.h"
#include "raster/palette.h"
#include "shell/startup.h"

namespace {

// Byte 1: the set-up of the loader.
constexpr unsigned kDepthBits = 0x03;     // 16, 15, 8, 8 bits per pixel
constexpr unsigned kColourMap = 0x04;     // the 8-bit inverse colour map exists
constexpr unsigned kLowMemory = 0x08;     // PCVRAM 4: the .256 twins, one sky page
constexpr unsigned kRainyDay = 0x10;      // Weather 1, TimeOfDay 1: the rainbow
constexpr unsigned kNoAlpha = 0x20;       // d3d_alpha 0: the shield stipples
constexpr unsigned kCourseShift = 6;      // courses 1, 2, 4, 5

const char* const kPictureFiles[] = {
    "fuzz.raw",           "general/player00.256", "general/tarvex.bit", "general/rainbow.raw",
    "general/misc00.raw", "general/misc01.raw",   "general/misc01.256",
};

// The picture files of the input being run.
const uint8_t* PictureBytes = nullptr;
std::size_t PictureSize = 0;

// Each of the picture files holds the input's picture bytes; there is no
// other file. Names are matched as the game's file lookup does, with either
// slash and in any case.
bool PictureFile(const char* name, const tarvex::u8** data, std::size_t* size) {
  for (const char* file : kPictureFiles) {
    std::size_t i = 0;
    for (; file[i] != '\0' && name[i] != '\0'; ++i) {
      const char c = name[i] == '\\' ? '/' : name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] + 32) : name[i];
      if (c != file[i]) break;
    }
    if (file[i] != '\0' || name[i] != '\0') continue;
    *data = PictureBytes;
    *size = PictureSize;
    return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarvex;
  fuzz::Prepare();
  const fuzz::InputFolder folder;
  if (size < 4) return 0;
  static std::vector<u8> inverse(32768, 9);
  static std::vector<u8> page8(65536);
  static std::vector<u16> page16(65536);
  static const bool fromMemory = (SetAssetSource(PictureFile), true);
  fuzz::Require(fromMemory);
  PictureBytes = data + 4;
  PictureSize = size - 4;

  const int choice = data[0] % 17;
  const unsigned setup = data[1];
  const s32 x = static_cast<s8>(data[2]) * 3;
  const s32 y = static_cast<s8>(data[3]) * 3;
  static constexpr s32 kDepths[4] = {16, 15, 8, 8};
  static constexpr s32 kCourses[4] = {1, 2, 4, 5};
  SBPP = kDepths[setup & kDepthBits];
  InverseColourMap = SBPP == 8 && (setup & kColourMap) != 0 ? inverse.data() : nullptr;
  PCVRAM = (setup & kLowMemory) != 0 ? 4 : 8;
  Weather = TimeOfDay = (setup & kRainyDay) != 0 ? 1 : 0;
  d3d_alpha = (setup & kNoAlpha) != 0 ? 0 : 1;
  Course = kCourses[setup >> kCourseShift];
  RenderMode = choice < 8 ? RENDER_SOFT : RENDER_D3D;
  // The 8-bit area's page. At 15 and 16 bits the page loaders make their
  // own, but a placed picture goes into a page the game made before: one of
  // 256 × 256 texels of two bytes.
  if (SBPP == 8) {
    TPageSlot[2] = page8.data();
  } else if (choice == 2) {
    TPageSlot[2] = page16.data();
  }
  TPageRole[TPSLOT_MENU] = 20 + x % 16;
  TPageRole[TPSLOT_PARALLAX] = 13 + y % 8;
  TPageRole[PARALLAXTPAGENUM] = PCVRAM == 4 ? 1 : 1 + (data[2] & 3);
  TPageRole[TPSLOT_PLAYFIELD] = 26 + x % 32;

  switch (choice) {
    case 0: LoadTPageRAW(2, "fuzz.raw"); break;
    // At 8 bits: general\tarvex.bit in its place.
    case 1: LoadTPageRAW(2, "general\\tarvex.raw"); break;
    case 2: PXL_LoadTextureIntoTPageRAW("fuzz.raw", TPageSlot[2], 96, 80, x, y); break;
    case 3: LoadPlayfieldTilesRGB("fuzz.raw"); break;
    // At 8 bits the 8-bit sky; at 15 and 16 the rainbow on a rainy day.
    // Heights from -28 to 227: the rainbow paints two squares of the
    // height's side, so taller skies cost much and reach nothing new.
    case 4: PXL_LoadAndScaleParallax("fuzz.raw", 320 + x, 100 + static_cast<s8>(data[3])); break;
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
    // The shields: stippled without alpha blending, misc01 from its .256
    // twin with little texture memory.
    case 15: D3D_LoadTPageRGB(5, "general\\misc01.raw"); break;
    default: D3D_LoadTPageRGB(6, "general\\misc00.raw"); break;
  }
  // Every input starts without software pages: a page block is made for
  // one colour depth (a depth change converts them, which is not fuzzed).
  FreeTPageSlots();
  InverseColourMap = nullptr;
  PCVRAM = 8;
  d3d_alpha = 1;
  Weather = TimeOfDay = 0;
  return 0;
}
