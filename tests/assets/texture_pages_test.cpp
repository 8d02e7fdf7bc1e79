#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "asset_fixture.h"
#include "assets/file_formats.h"
#include "assets/level_state.h"
#include "assets/playfield_data.h"
#include "assets/texture_pages.h"
#include "d3d/texture_pages.h"

namespace tarvex {
namespace {

using testing::AssetTest;
using testing::RandomBytes;
using testing::WriteGameFile;

// A w x h picture whose pixel (x, y) is f(x, y).
template <class F>
RawPicture Picture(int w, int h, F f) {
  RawPicture p{w, h, {}};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) p.pixels.push_back(f(x, y));
  }
  return p;
}

// The test pattern: R = x, G = y & 0xEF (never the key), B = id.
RawPicture Pattern(int w, int h, u8 id) {
  return Picture(w, h, [id](int x, int y) { return RGBPixel{static_cast<u8>(x), static_cast<u8>(y & 0xEF), id}; });
}

RawPicture Solid(int w, int h, RGBPixel c) {
  return Picture(w, h, [c](int, int) { return c; });
}

u16 Texel16(int slot, int x, int y) { return static_cast<const u16*>(TPageSlot[slot])[y * 256 + x]; }
const u8* RGBAt(const u8* page, int x, int y) { return page + (y * 256 + x) * 3; }

class AssetsTexturePages : public AssetTest {};

TEST_F(AssetsTexturePages, SoftwarePagesConvertToTheColourDepthWithTheKey) {
  RawPicture page = Pattern(256, 256, 9);
  page.pixels[0] = {200, 100, 50};
  page.pixels[1] = {0, 255, 0};
  page.pixels[2] = {7, 248, 7};
  page.pixels[3] = {8, 255, 0};
  WriteGameFile("island\\island04.raw", WriteRawPicture(page));

  SBPP = 16;
  EXPECT_EQ(LoadTPageRAW(3, "island\\island04.raw"), 2);
  EXPECT_EQ(Texel16(3, 0, 0), 0xCB06);
  EXPECT_EQ(Texel16(3, 1, 0), 0x07C0);
  EXPECT_EQ(Texel16(3, 2, 0), 0x07C0);
  EXPECT_EQ(Texel16(3, 3, 0), 0x0FC0);
  EXPECT_EQ(Texel16(3, 40, 17), RGBTo16(40, 17 & 0xEF, 9));

  SBPP = 15;
  EXPECT_EQ(LoadTPageRAW(3, "island\\island04.raw"), 2);
  EXPECT_EQ(Texel16(3, 0, 0), 0x6586);
  EXPECT_EQ(Texel16(3, 1, 0), 0x03E0);
  EXPECT_EQ(Texel16(3, 2, 0), 0x03E0);

  // A missing file leaves the page as it was.
  EXPECT_EQ(LoadTPageRAW(3, "island\\missing.raw"), 1);
  EXPECT_EQ(Texel16(3, 0, 0), 0x6586);
  EXPECT_NE(Log().find("LoadTPageRAW(3)\n"), std::string::npos);
}

TEST_F(AssetsTexturePages, EightBitPagesNeedTheInverseMapAndAPage) {
  RawPicture page = Solid(256, 256, {200, 100, 50});
  page.pixels[1] = {0, 255, 0};
  WriteGameFile("p.raw", WriteRawPicture(page));
  SBPP = 8;

  // No page given out by the 8-bit area: nothing is written anywhere.
  EXPECT_EQ(LoadTPageRAW(4, "p.raw"), 0);
  EXPECT_NE(Log().find("LoadTPageRAW: p.raw not loaded: the 8-bit page has no pixels"), std::string::npos);

  // No palette tables yet: the page stays as it was.
  u8* pixels = TestPage8(4);
  EXPECT_EQ(LoadTPageRAW(4, "p.raw"), 1);
  EXPECT_EQ(pixels[0], 0xEE);
  EXPECT_NE(Log().find("LoadTPageRAW: p.raw not converted: no inverse colour map"), std::string::npos);

  std::vector<u8> map(32768, 0);
  map[RGBTo15(200, 100, 50)] = 77;
  InverseColourMap = map.data();
  EXPECT_EQ(LoadTPageRAW(4, "p.raw"), 2);
  EXPECT_EQ(pixels[0], 77);
  EXPECT_EQ(pixels[1], 0);

  // general\tarvex.raw at 8 bits is the blue-scale mask of tarvex.bit.
  RawPicture mask = Solid(256, 256, {190, 190, 189});
  mask.pixels[0] = {0, 0, 190};
  mask.pixels[1] = {0, 0, 158};
  mask.pixels[2] = {0, 0, 134};
  WriteGameFile(BlueScaleFile, WriteRawPicture(mask));
  EXPECT_EQ(LoadTPageRAW(4, TarvexPageFile), 1);
  EXPECT_EQ((std::vector<int>{pixels[0], pixels[1], pixels[2], pixels[3]}), (std::vector<int>{3, 2, 1, 0}));
  EXPECT_NE(Log().find("LoadBlueScaleFlag\n"), std::string::npos);
  InverseColourMap = nullptr;
}

TEST_F(AssetsTexturePages, Direct3DPagesTakeThe256TwinOnLittleVideoMemory) {
  RenderMode = RENDER_D3D;
  WriteGameFile("general\\player00.raw", WriteRawPicture(Solid(256, 256, {1, 2, 3})));
  Page256File twin;
  twin.head.palette[5 * 3] = 90;
  twin.head.palette[5 * 3 + 1] = 91;
  twin.head.palette[5 * 3 + 2] = 92;
  twin.head.width = 999;  // read and ignored
  twin.indices.assign(TPagePixels, 5);
  const std::vector<u8> twinBytes = WritePage256File(twin);
  EXPECT_EQ(twinBytes.size(), 66308u);
  WriteGameFile("general\\player00.256", twinBytes);

  PCVRAM = 4;
  D3D_LoadTPageRGB(5, "general\\player00.raw");
  EXPECT_NE(Log().find("D3D_LoadTPageRGB(5,general\\player00.raw)\nCreateTPageBuffer(5)\nplayer00.256\n"),
            std::string::npos);
  EXPECT_EQ(d3dappi.TextureType[5], D3DTEXTURE_TYPE_8BIT_PALL);
  EXPECT_EQ(d3dappi.TextureStatus[5], D3DTEXTURE_STATUS_LOADED);
  EXPECT_EQ(RGBAt(TPage[5], 255, 255)[1], 91);

  PCVRAM = 8;
  D3D_LoadTPageRGB(5, "general\\player00.raw");
  EXPECT_EQ(d3dappi.TextureType[5], D3DTEXTURE_TYPE_16BIT_RGB);
  EXPECT_EQ(RGBAt(TPage[5], 255, 255)[2], 3);
  EXPECT_EQ(TPageSize[5][0], 256);

  d3dappi.TextureStatus[6] = 0;
  D3D_LoadTPageRGB(6, "general\\none.raw");
  EXPECT_NE(Log().find("ERROR : File general\\none.raw error No such file or directory\n"), std::string::npos);
  EXPECT_EQ(d3dappi.TextureStatus[6], D3DTEXTURE_STATUS_LOADED);
  EXPECT_EQ(RGBAt(TPage[6], 10, 10)[0], 0);  // a new buffer starts cleared

  D3D_LoadTPageRGB(52, "general\\player00.raw");
  EXPECT_NE(Log().find("D3D_LoadTPageRGB: general\\player00.raw goes to a page out of range"), std::string::npos);
}

TEST_F(AssetsTexturePages, ShieldStipplesOnADeviceWithoutAlpha) {
  RenderMode = RENDER_D3D;
  d3d_alpha = 0;
  RawPicture misc = Pattern(256, 256, 4);
  WriteGameFile("general\\misc00.raw", WriteRawPicture(misc));
  WriteGameFile("general\\misc01.raw", WriteRawPicture(misc));
  D3D_LoadTPageRGB(7, "general\\misc00.raw");
  D3D_LoadTPageRGB(8, "general\\misc01.raw");
  // The rain bubble copy: (224 + k, 208 + r) = (129 + 2k, 178 + 4r).
  EXPECT_EQ(RGBAt(TPage[7], 224 + 3, 208 + 2)[0], 129 + 6);
  EXPECT_EQ(RGBAt(TPage[7], 224 + 3, 208 + 2)[1], (178 + 8) & 0xEF);
  EXPECT_EQ(RGBAt(TPage[7], 128, 176)[1], 255);  // stippled from column (row & 1)
  EXPECT_EQ(RGBAt(TPage[7], 129, 176)[0], 129);
  EXPECT_EQ(RGBAt(TPage[7], 129, 177)[1], 255);
  EXPECT_EQ(RGBAt(TPage[8], 0, 0)[1], 255);
  EXPECT_EQ(RGBAt(TPage[8], 1, 0)[0], 1);
  EXPECT_EQ(RGBAt(TPage[8], 0, 128)[0], 0);
  EXPECT_EQ(RGBAt(TPage[8], 0, 128)[1], 128 & 0xEF);
  EXPECT_NE(Log().find("StippleWaterShield16 + copy rain bubble!\n"), std::string::npos);
  EXPECT_NE(Log().find("StippleThunderShield16\n"), std::string::npos);
}

TEST_F(AssetsTexturePages, PlacedPicturesAndBrightness) {
  WriteGameFile("map.raw", WriteRawPicture(Pattern(MiniMapWidth, MiniMapHeight, 2)));
  SBPP = 16;
  TPageSlot[11] = std::calloc(1, TPageSlotBytes16);
  EXPECT_EQ(PXL_LoadTextureIntoTPageRAW("map.raw", TPageSlot[11], 96, 80, 128, 0), 1);
  EXPECT_EQ(Texel16(11, 128 + 95, 79), RGBTo16(95, 79, 2));
  EXPECT_EQ(Texel16(11, 127, 0), 0);
  EXPECT_EQ(PXL_LoadTextureIntoTPageRAW("none.raw", TPageSlot[11], 96, 80, 128, 0), 0);
  EXPECT_EQ(PXL_LoadTextureIntoTPageRAW("map.raw", nullptr, 96, 80, 128, 0), 0);
  // Placed past the page's edge: clipped, logged.
  EXPECT_EQ(PXL_LoadTextureIntoTPageRAW("map.raw", TPageSlot[11], 96, 80, 200, 220), 1);
  EXPECT_EQ(Texel16(11, 255, 255), RGBTo16(55, 35, 2));
  EXPECT_NE(Log().find("PXL_LoadTextureIntoTPageRAW: map.raw does not fit its page; clipped"), std::string::npos);

  std::vector<u8> rgb(TPageRGBBytes, 0);
  D3D_LoadTextureIntoTPageRGB("map.raw", rgb.data(), 96, 80, 128, 0);
  EXPECT_EQ(RGBAt(rgb.data(), 128 + 5, 6)[0], 5);
  rgb[0] = 100, rgb[1] = 200, rgb[2] = 20;
  rgb[3] = 0, rgb[4] = 255, rgb[5] = 0;
  rgb[6] = 0, rgb[7] = 240, rgb[8] = 0;
  D3D_HackTPageAreaBrightness(rgb.data(), 0, 0, 3, 1);
  EXPECT_EQ((std::vector<int>{rgb[0], rgb[1], rgb[2], rgb[3], rgb[4], rgb[5], rgb[7]}),
            (std::vector<int>{150, 255, 30, 0, 255, 0, 247}));
  D3D_HackTPageAreaBrightness(rgb.data(), 250, 250, 100, 100);  // clipped to the page
  EXPECT_NE(Log().find("D3D_HackTPageBrightness\n"), std::string::npos);
}

// The brightened rectangle cut to the page at each edge, inside it, empty
// and wholly off it: every pixel of a page of 100s inside the cut rectangle
// becomes 150, every other stays 100, and nothing outside the page is
// touched (the page has guard bytes on both sides).
TEST_F(AssetsTexturePages, BrightenedRectangleIsCutToThePage) {
  struct Case {
    s32 x, y, w, h;
    int left, top, right, bottom;  // the pixels brightened
  };
  const Case cases[] = {
      {10, 20, 30, 40, 10, 20, 40, 60},        {-5, -7, 20, 30, 0, 0, 15, 23},
      {250, 240, 100, 100, 250, 240, 256, 256}, {-10, 100, 300, 1, 0, 100, 256, 101},
      {0, 0, 256, 256, 0, 0, 256, 256},         {5, 5, 0, 10, 0, 0, 0, 0},
      {5, 5, 10, -3, 0, 0, 0, 0},               {256, 0, 10, 10, 0, 0, 0, 0},
      {-20, 0, 20, 10, 0, 0, 0, 0},             {0, 300, 10, 10, 0, 0, 0, 0},
  };
  constexpr std::size_t kGuard = 3 * 256;
  for (const Case& c : cases) {
    std::vector<u8> memory(TPageRGBBytes + 2 * kGuard, 100);
    u8* page = memory.data() + kGuard;
    D3D_HackTPageAreaBrightness(page, c.x, c.y, c.w, c.h);
    for (std::size_t i = 0; i < memory.size(); ++i) {
      const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) - static_cast<std::ptrdiff_t>(kGuard);
      const int px = static_cast<int>(at / 3 % 256), py = static_cast<int>(at / 3 / 256);
      const bool inside = at >= 0 && at < static_cast<std::ptrdiff_t>(TPageRGBBytes) && px >= c.left &&
                          px < c.right && py >= c.top && py < c.bottom;
      ASSERT_EQ(memory[i], inside ? 150 : 100) << c.x << ", " << c.y << ", " << c.w << " x " << c.h << " at " << at;
    }
  }
}

TEST_F(AssetsTexturePages, WallpapersAreCutIntoSixPagesWithoutTransparency) {
  RawPicture wall = Picture(640, 480, [](int x, int y) {
    return RGBPixel{static_cast<u8>(x >> 2), static_cast<u8>(y & 0xEF), static_cast<u8>(x & 0xFF)};
  });
  wall.pixels[0] = {200, 100, 50};
  wall.pixels[1] = {0, 255, 0};
  wall.pixels[2] = {0, 250, 0};
  WriteGameFile("w.raw", WriteRawPicture(wall));
  TPageRole[TPSLOT_MENU] = 20;

  SBPP = 16;
  PXL_LoadWallpaper("w.raw");
  EXPECT_EQ(Texel16(20, 0, 0), 0xCB26);
  EXPECT_EQ(Texel16(20, 1, 0), 0x07E1);
  EXPECT_EQ(Texel16(20, 2, 0), 0x07C1);
  EXPECT_EQ(Texel16(22, 127, 0), RGBTo565(639 >> 2, 0, 639 & 0xFF));
  EXPECT_EQ(Texel16(25, 0, 223), RGBTo565(512 >> 2, 479 & 0xEF, 0));
  EXPECT_NE(Log().find("PXL_LoadWallpaper->0...1\n"), std::string::npos);
  SBPP = 15;
  PXL_LoadWallpaper("w.raw");
  EXPECT_EQ(Texel16(20, 1, 0), 0x03E1);

  RenderMode = RENDER_D3D;
  D3D_LoadWallpaper("w.raw");
  EXPECT_EQ((std::vector<int>{RGBAt(TPage[20], 1, 0)[0], RGBAt(TPage[20], 1, 0)[1], RGBAt(TPage[20], 1, 0)[2]}),
            (std::vector<int>{0, 255, 8}));
  EXPECT_EQ(RGBAt(TPage[22], 127, 0)[2], 639 & 0xFF);
  EXPECT_EQ(RGBAt(TPage[25], 0, 223)[1], 479 & 0xEF);
  EXPECT_EQ(d3dappi.TextureStatus[25], D3DTEXTURE_STATUS_LOADED);

  TPageRole[TPSLOT_MENU] = 48;  // pages 52 and 53 do not exist
  D3D_LoadWallpaper("w.raw");
  EXPECT_NE(Log().find("D3D_LoadWallpaper: w.raw goes to a page out of range"), std::string::npos);
}

// Every texel of the six software pages at each depth, worked texel by texel
// from the picture: page k takes columns (k mod 3) x 256 on, 256 or 128
// wide, rows (k / 3) x 256 on, 256 or 224 high; 565 at 16 bits, 555 at 15,
// the inverse map at 8, the key removed (at 16 bits 0x07C0 with the green
// field's low bit ignored plus 1, 0x03E0 to 0x03E1 at 15, index 0 to the
// map's 0x03E1 at 8). A file cut inside a row leaves the rest 0, not
// unkeyed, and the parts of the pages the picture does not reach are not
// written.
TEST_F(AssetsTexturePages, WallpaperTexelsMatchThePictureAtEveryDepthWholeOrCut) {
  const std::vector<u8> noise = RandomBytes(640 * 480 * 3, 77);
  RawPicture wall = Picture(640, 480, [&](int x, int y) {
    const std::size_t i = static_cast<std::size_t>(y * 640 + x);
    if (i % 97 == 5) return RGBPixel{0, 255, 0};
    if (i % 89 == 7) return RGBPixel{0, 250, 0};
    if (i % 83 == 9) return RGBPixel{0, 0, 0};
    return RGBPixel{noise[i * 3], noise[i * 3 + 1], noise[i * 3 + 2]};
  });
  const std::vector<u8> whole = WriteRawPicture(wall);
  std::vector<u8> map(32768);
  for (std::size_t i = 0; i < map.size(); ++i) map[i] = static_cast<u8>(i % 251);
  TPageRole[TPSLOT_MENU] = 20;
  // The whole picture, and one cut 123 pixels and a byte into row 300.
  for (const std::size_t bytes : {whole.size(), static_cast<std::size_t>((300 * 640 + 123) * 3 + 1)}) {
    WriteGameFile("w.raw", std::vector<u8>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(bytes)));
    const std::size_t read = bytes / 3;
    for (const s32 depth : {16, 15, 8}) {
      SBPP = depth;
      InverseColourMap = depth == 8 ? map.data() : nullptr;
      FreeTPageSlots();
      PXL_LoadWallpaper("w.raw");
      for (int k = 0; k < 6; ++k) {
        ASSERT_NE(TPageSlot[20 + k], nullptr);
        const int w = k % 3 == 2 ? 128 : 256, h = k < 3 ? 256 : 224;
        for (int y = 0; y < 256; ++y) {
          for (int x = 0; x < 256; ++x) {
            const std::size_t i = static_cast<std::size_t>(((k / 3) * 256 + y) * 640 + (k % 3) * 256 + x);
            int want = 0;
            if (x < w && y < h && i < read) {
              const RGBPixel p = wall.pixels[i];
              if (depth == 16) {
                want = (p.r >> 3) << 11 | (p.g >> 2) << 5 | p.b >> 3;
                if ((want & 0xFFDF) == 0x07C0) ++want;
              } else if (depth == 15) {
                want = (p.r >> 3) << 10 | (p.g >> 3) << 5 | p.b >> 3;
                if (want == 0x03E0) want = 0x03E1;
              } else {
                want = map[static_cast<std::size_t>((p.r >> 3) << 10 | (p.g >> 3) << 5 | p.b >> 3)];
                if (want == 0) want = map[0x03E1];
              }
            }
            const int got = depth == 8 ? static_cast<const u8*>(TPageSlot[20 + k])[y * 256 + x] : Texel16(20 + k, x, y);
            ASSERT_EQ(got, want) << depth << " bits, " << bytes << " bytes, page " << 20 + k << " at " << x << ", " << y;
          }
        }
      }
    }
  }
  InverseColourMap = nullptr;
}

// A page made at one colour depth is made again before a load at a depth
// whose page is another size (under the sanitizers a reused 64 KB page
// overflows at the first 16-bit load).
TEST_F(AssetsTexturePages, SoftwarePagesAreMadeAgainAtADepthOfAnotherSize) {
  RawPicture page = Pattern(256, 256, 9);
  page.pixels.back() = {200, 100, 50};
  WriteGameFile("p.raw", WriteRawPicture(page));
  constexpr s32 kPage = 4;
  TPageRole[TPSLOT_MENU] = kPage;  // the wallpaper's first page
  enum class Make { Page, Wallpaper, AreaPage };
  struct Case {
    const char* what;
    s32 fromBpp;
    Make from;
    s32 toBpp;
    Make to;
    std::size_t bytes;  // the page's block after the second load
  };
  const Case cases[] = {
      {"8-bit wallpaper page, then a 16-bit page", 8, Make::Wallpaper, 16, Make::Page, TPageSlotBytes16},
      {"8-bit wallpaper page, then a 15-bit wallpaper", 8, Make::Wallpaper, 15, Make::Wallpaper, TPageSlotBytes16},
      {"8-bit area page, then a 16-bit page", 8, Make::AreaPage, 16, Make::Page, TPageSlotBytes16},
      {"16-bit page, then an 8-bit wallpaper", 16, Make::Page, 8, Make::Wallpaper, TPageSlotBytes8},
      {"16-bit page, then an 8-bit page", 16, Make::Page, 8, Make::Page, TPageSlotBytes8},
      {"16-bit page, then a 15-bit page", 16, Make::Page, 15, Make::Page, TPageSlotBytes16},
      {"8-bit wallpaper page, then an 8-bit page", 8, Make::Wallpaper, 8, Make::Page, TPageSlotBytes8},
  };
  std::vector<u8> map(32768, 0);
  map[RGBTo15(200, 100, 50)] = 77;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const u8* area = nullptr;
    const auto load = [&](s32 bpp, Make make) {
      SBPP = bpp;
      switch (make) {
        case Make::Page: LoadTPageRAW(kPage, "p.raw"); break;
        case Make::Wallpaper: PXL_LoadWallpaper("none.raw"); break;
        case Make::AreaPage: area = TestPage8(kPage); break;
      }
    };
    InverseColourMap = map.data();
    load(c.fromBpp, c.from);
    ASSERT_NE(TPageSlot[kPage], nullptr);
    load(c.toBpp, c.to);
    ASSERT_NE(TPageSlot[kPage], nullptr);
    EXPECT_EQ(TPageSlotAllocatedBytes(kPage), c.bytes);
    // The 8-bit area's page is left as it was.
    if (area != nullptr) {
      EXPECT_TRUE(std::all_of(area, area + TPageSlotBytes8, [](u8 b) { return b == 0xEE; }));
    }
    if (c.to == Make::Page) {
      // The last texel is written into the page's own block.
      if (c.toBpp == 8) {
        EXPECT_EQ(static_cast<const u8*>(TPageSlot[kPage])[65535], 77);
      } else {
        EXPECT_EQ(Texel16(kPage, 255, 255), c.toBpp == 15 ? 0x6586 : 0xCB06);
      }
    }
    FreeTPageSlots();
    InverseColourMap = nullptr;
  }
}

// FreeTextures leaves no software page at any depth: the blocks the loaders
// made (8-bit wallpaper pages too; the leak check of the sanitizer build
// sees any left) and the 8-bit texture area with the slots into it.
TEST_F(AssetsTexturePages, FreeTexturesEmptiesEverySlotAtEveryDepth) {
  WriteGameFile("p.raw", WriteRawPicture(Pattern(256, 256, 3)));
  TPageRole[TPSLOT_MENU] = 20;
  for (s32 bpp : {8, 15, 16}) {
    SCOPED_TRACE(bpp);
    SBPP = bpp;
    if (bpp == 8) {
      // The area's pages, as the 8-bit start-up lays them out.
      TextureArea8 = static_cast<u8*>(std::calloc(4, TPageSlotBytes8));
      for (int i = 0; i < 4; ++i) TPageSlot[i] = TextureArea8 + i * TPageSlotBytes8;
    } else {
      LoadTPageRAW(3, "p.raw");
      LoadTPageRAW(31, "p.raw");
    }
    PXL_LoadWallpaper("none.raw");
    for (int i = 20; i < 26; ++i) ASSERT_NE(TPageSlotAllocatedBytes(i), 0u) << i;

    FreeTextures();
    for (int i = 0; i < TPageSlotCount; ++i) {
      EXPECT_EQ(TPageSlot[i], nullptr) << i;
      EXPECT_EQ(TPageSlotAllocatedBytes(i), 0u) << i;
    }
    EXPECT_EQ(TextureArea8, nullptr);
  }
}

TEST_F(AssetsTexturePages, SoftwareSkyIsScaledAndKeptOnlyAtItsOwnSize) {
  WriteGameFile("sky.raw", WriteRawPicture(Pattern(SkyWidth, SkyHeight, 1)));
  Course = 5;
  SBPP = 16;
  PXL_LoadAndScaleParallax("sky.raw", 3328, 256);
  ASSERT_NE(ParallaxBuffer, nullptr);
  EXPECT_EQ(ParallaxBufferSize, 3328 * 256 * 2);
  const u16* sky = static_cast<const u16*>(ParallaxBuffer);
  // out(i, j) = strip(j / 2, i / 2)
  EXPECT_EQ(sky[101 * 3328 + 1001], RGBTo565(500 & 0xFF, 50 & 0xEF, 1));
  PXL_LoadAndScaleParallax("sky.raw", 1664, 128);
  sky = static_cast<const u16*>(ParallaxBuffer);
  EXPECT_EQ(sky[127 * 1664 + 1663], RGBTo565(1663 & 0xFF, 127 & 0xEF, 1));

  // Missing file at the same size: the picture stays; at another size it
  // is an empty picture of that size.
  PXL_LoadAndScaleParallax("none.raw", 1664, 128);
  EXPECT_EQ(static_cast<const u16*>(ParallaxBuffer)[127 * 1664 + 1663], RGBTo565(1663 & 0xFF, 127 & 0xEF, 1));
  PXL_LoadAndScaleParallax("none.raw", 320, 50);
  EXPECT_EQ(ParallaxBufferSize, 320 * 50 * 2);
  EXPECT_EQ(static_cast<const u16*>(ParallaxBuffer)[320 * 50 - 1], 0);
  PXL_LoadAndScaleParallax("sky.raw", 0, 0);
  EXPECT_EQ(ParallaxBuffer, nullptr);
  EXPECT_EQ(ParallaxBufferSize, 0);

  SBPP = 8;
  std::vector<u8> map(32768, 5);
  InverseColourMap = map.data();
  PXL_LoadAndScaleParallax("sky.raw", 832, 64);
  EXPECT_EQ(ParallaxBufferSize, 832 * 64);
  EXPECT_EQ(static_cast<const u8*>(ParallaxBuffer)[832 * 64 - 1], 5);
  EXPECT_NE(Log().find("PXL_LoadAndScaleParallax8\n"), std::string::npos);
  InverseColourMap = nullptr;
}

TEST_F(AssetsTexturePages, Direct3DSkyInFourPagesOrHalvedIntoOne) {
  RenderMode = RENDER_D3D;
  Course = 5;
  RawPicture strip = Pattern(SkyWidth, SkyHeight, 0);
  strip.pixels[0] = {10, 20, 30};
  strip.pixels[1] = {11, 21, 31};
  strip.pixels[SkyWidth] = {12, 22, 32};
  strip.pixels[SkyWidth + 1] = {13, 23, 33};
  WriteGameFile("sky.raw", WriteRawPicture(strip));
  TPageRole[TPSLOT_PARALLAX] = 13;
  TPageRole[PARALLAXTPAGENUM] = 4;
  D3D_LoadAndScaleParallax("sky.raw");
  EXPECT_EQ(RGBAt(TPage[13], 0, 128)[0], 256 & 0xFF);  // page +0 row 128 = strip (256, 0)
  EXPECT_EQ(RGBAt(TPage[14], 255, 127)[0], 767 & 0xFF);  // page +1 rows 0-127 = strip 512-767
  EXPECT_EQ(RGBAt(TPage[14], 255, 127)[1], 127 & 0xEF);
  EXPECT_EQ(RGBAt(TPage[16], 0, 0)[0], 1536 & 0xFF);
  EXPECT_EQ(RGBAt(TPage[16], 128, 0)[0], 10);  // page +3 column 128 = strip (0, 0)
  EXPECT_EQ(d3dappi.TextureStatus[16], D3DTEXTURE_STATUS_LOADED);

  PCVRAM = 4;
  TPageRole[PARALLAXTPAGENUM] = 1;
  D3D_LoadAndScaleParallax("sky.raw");
  EXPECT_EQ(RGBAt(TPage[13], 0, 0)[0], (10 + 11 + 12 + 13) >> 2);
  EXPECT_EQ(RGBAt(TPage[13], 0, 64)[0], 512 & 0xFF);       // rows 64-127: half columns 256-
  EXPECT_EQ(RGBAt(TPage[13], 63, 192)[0], 1662 & 0xFF);    // band 3: half columns 768-831
  EXPECT_EQ(RGBAt(TPage[13], 64, 192)[0], RGBAt(TPage[13], 0, 0)[0]);
  EXPECT_EQ(RGBAt(TPage[13], 64, 255)[0], RGBAt(TPage[13], 0, 63)[0]);
}

TEST_F(AssetsTexturePages, PlayfieldTilesInBothRenderers) {
  RawPicture ply = Picture(PlayfieldFileWidth, PlayfieldFileHeight, [](int x, int y) {
    const int tile = (y / 32) * 10 + x / 32;
    return RGBPixel{static_cast<u8>(tile), static_cast<u8>(x % 32), static_cast<u8>(y % 32)};
  });
  ply.pixels[0] = {0, 255, 0};
  WriteGameFile("island\\island.ply", WriteRawPicture(ply));

  SBPP = 16;
  LoadPlayfieldTilesRGB("island\\island.ply");
  EXPECT_EQ(PlayfieldTiles[0], 0x07C0);
  EXPECT_EQ(PlayfieldTiles[37 * 1024 + 5 * 32 + 6], RGBTo16(37, 6, 5));
  EXPECT_EQ(PlayfieldTiles[119 * 1024 + 1023], RGBTo16(119, 31, 31));

  RenderMode = RENDER_D3D;
  TPageRole[TPSLOT_PLAYFIELD] = 17;
  D3D_LoadPlayfieldTilesRGB("island\\island.ply");
  // Tile 75 on page +1 at (((75 % 64) % 8) * 32, ((75 % 64) / 8) * 32).
  EXPECT_EQ(RGBAt(TPage[18], 3 * 32 + 4, 1 * 32 + 2)[0], 75);
  EXPECT_EQ(RGBAt(TPage[18], 3 * 32 + 4, 1 * 32 + 2)[1], 4);
  EXPECT_EQ(RGBAt(TPage[17], 7 * 32, 7 * 32)[0], 63);
  EXPECT_EQ(d3dappi.TextureStatus[18], D3DTEXTURE_STATUS_LOADED);
}

// Both renderers' playfield loaders leave the race the same water: the key
// colour of the RGB picture, whatever a depth converts it to. Here every
// colour maps to palette index 0, the 8-bit key, so the 8-bit tiles are
// all key; the water is still the two key pixels alone.
TEST_F(AssetsTexturePages, PlayfieldWaterIsTheRGBKeyInEveryRendererAndDepth) {
  RawPicture ply = Solid(PlayfieldFileWidth, PlayfieldFileHeight, {0, 0, 0});
  ply.pixels[5] = {0, 255, 0};                            // tile 0, texel (5, 0)
  ply.pixels[6] = {8, 255, 0};                            // (6, 0): red 8 is no key
  ply.pixels[(32 + 3) * PlayfieldFileWidth + 32 + 2] = {7, 248, 7};  // tile 11, texel (2, 3)
  WriteGameFile("island\\island.ply", WriteRawPicture(ply));
  std::vector<u8> map(32768, 0);
  InverseColourMap = map.data();
  TPageRole[TPSLOT_PLAYFIELD] = 17;

  auto solid = [](int tile, int tx, int ty) { return (PlayfieldSolidRows[tile * 32 + ty] >> tx) & 1u; };
  struct Load {
    const char* name;
    s32 renderMode, depth;
  };
  const Load loads[] = {{"software 16", RENDER_SOFT, 16}, {"software 15", RENDER_SOFT, 15},
                        {"software 8", RENDER_SOFT, 8}, {"Direct3D", RENDER_D3D, 16}};
  std::vector<u32> first;
  for (const Load& l : loads) {
    SCOPED_TRACE(l.name);
    std::fill(std::begin(PlayfieldSolidRows), std::end(PlayfieldSolidRows), 0u);
    RenderMode = l.renderMode;
    SBPP = l.depth;
    if (l.renderMode == RENDER_D3D) {
      D3D_LoadPlayfieldTilesRGB("island\\island.ply");
    } else {
      LoadPlayfieldTilesRGB("island\\island.ply");
    }
    EXPECT_EQ(solid(0, 5, 0), 0u);
    EXPECT_EQ(solid(11, 2, 3), 0u);
    EXPECT_EQ(solid(0, 6, 0), 1u);
    EXPECT_EQ(solid(0, 0, 0), 1u);
    std::size_t water = 0;
    for (u32 row : PlayfieldSolidRows) water += static_cast<std::size_t>(32 - __builtin_popcount(row));
    EXPECT_EQ(water, 2u);
    const std::vector<u32> rows(std::begin(PlayfieldSolidRows), std::end(PlayfieldSolidRows));
    if (first.empty()) first = rows;
    EXPECT_TRUE(rows == first);
  }
  // The mask holds the picture's tiles only (the map's others read as no
  // ground).
  static_assert(PlayfieldMaskRows == PlayfieldTileCount * 32);
  // No picture: no ground anywhere.
  RenderMode = RENDER_SOFT;
  LoadPlayfieldTilesRGB("island\\missing.ply");
  EXPECT_EQ(solid(0, 5, 0), 0u);
  EXPECT_EQ(solid(0, 6, 0), 0u);
  EXPECT_EQ(std::count(std::begin(PlayfieldSolidRows), std::end(PlayfieldSolidRows), 0u), PlayfieldMaskRows);
}

// Every picture loader, given a truncated or random file, fills what the
// file holds and logs it.
TEST_F(AssetsTexturePages, DamagedPicturesLoadWhatTheyHoldAndSaySo) {
  struct Loader {
    const char* name;
    void (*load)(const char* file);
  };
  const Loader loaders[] = {
      {"LoadTPageRAW", [](const char* f) { LoadTPageRAW(2, f); }},
      {"LoadTPageFile", [](const char* f) { RenderMode = RENDER_D3D; D3D_LoadTPageRGB(2, f); RenderMode = RENDER_SOFT; }},
      {"PXL_LoadTextureIntoTPageRAW",
       [](const char* f) {
         LoadTPageRAW(3, "none.raw");
         PXL_LoadTextureIntoTPageRAW(f, TPageSlot[3], 256, 256, 0, 0);
       }},
      {"D3D_LoadTextureIntoTPageRGB",
       [](const char* f) {
         CreateTPageBuffer(4);
         D3D_LoadTextureIntoTPageRGB(f, TPage[4], 256, 256, 0, 0);
       }},
      {"PXL_LoadWallpaper", [](const char* f) { PXL_LoadWallpaper(f); }},
      {"D3D_LoadWallpaper", [](const char* f) { D3D_LoadWallpaper(f); }},
      {"PXL_LoadAndScaleParallax", [](const char* f) { PXL_LoadAndScaleParallax(f, 3328, 256); }},
      {"D3D_LoadAndScaleParallax", [](const char* f) { D3D_LoadAndScaleParallax(f); }},
      {"LoadPlayfieldTilesRGB", [](const char* f) { LoadPlayfieldTilesRGB(f); }},
      {"D3D_LoadPlayfieldTilesRGB", [](const char* f) { D3D_LoadPlayfieldTilesRGB(f); }},
      {"LoadTextureRAW",
       [](const char* f) {
         std::vector<u16> pixels(65536);
         LoadTextureRAW(f, pixels.data(), 65536);
       }},
  };
  TPageRole[TPSLOT_MENU] = 20;
  TPageRole[TPSLOT_PARALLAX] = 13;
  TPageRole[PARALLAXTPAGENUM] = 4;
  TPageRole[TPSLOT_PLAYFIELD] = 26;
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{1000}, std::size_t{100001}}) {
    for (const Loader& loader : loaders) {
      SCOPED_TRACE(std::string(loader.name) + " " + std::to_string(size));
      FirstLogMessage = 1;
      WriteGameFile("bad.raw", RandomBytes(size, static_cast<u32>(size)));
      loader.load("bad.raw");
      EXPECT_NE(Log().find(std::string(loader.name) + ": bad.raw is truncated"), std::string::npos) << Log();
    }
  }
  // .256 replacement files, short or damaged.
  PCVRAM = 4;
  for (std::size_t size : {std::size_t{10}, std::size_t{800}, Page256Bytes - 1}) {
    FirstLogMessage = 1;
    WriteGameFile("general\\player01.256", RandomBytes(size, 5));
    LoadTPageFile("general\\player01.raw", TPage[4], TPagePixels);
    EXPECT_NE(Log().find("LoadTPage256: general\\player01.256 is truncated"), std::string::npos);
  }
}

}  // namespace
}  // namespace tarvex
