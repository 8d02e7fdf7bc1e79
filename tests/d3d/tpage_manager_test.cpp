// The texture-page manager on the real framework and device stand-in: the
// status machine and its log lines, the format choice and the conversions
// into 16-bit and palettised textures, a keyed page drawn on the device, the
// video-memory check, materials, the destroy helpers, software mode, and the
// display-mode switch that keeps the ready pages (and ends the game when the
// framework cannot be rebuilt).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "assets/texture_pages.h"
#include "d3d/texture_pages.h"
#include "display/display_fixture.h"
#include "display/errors.h"
#include "display/examine.h"
#include "display/framework.h"
#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/machine_profile.h"

namespace tarvex {
namespace {

using testing::DisplayTest;

struct TPageRgb {
  u8 r, g, b;
};
constexpr TPageRgb kTPageGreen = {0, 255, 0};
constexpr TPageRgb kTPageWhite = {255, 255, 255};

class TPageManager : public DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    std::memset(TPageTextureHandle, 0, sizeof TPageTextureHandle);
  }
  void TearDown() override {
    DisplayTest::TearDown();
    FreeTPageBuffers();
    std::memset(TPageSize, 0, sizeof TPageSize);
    std::memset(TPageTextureHandle, 0, sizeof TPageTextureHandle);
  }

  // The default machine in Direct3D mode (a tweak of the profile first).
  void StartDirect3D(const std::function<void(MachineProfile&)>& tweak = {}) {
    MachineProfile p = DefaultMachineProfile();
    if (tweak) tweak(p);
    Examine(p);
    ASSERT_EQ(RenderMode, RENDER_D3D);
    ASSERT_EQ(CreateD3DApp(nullptr), 1);
  }

  // What a loader leaves: pixels from colour(x, y), the size, the type and
  // LOADED.
  static void LoadPage(s32 page, u8 type, const std::function<TPageRgb(s32, s32)>& colour) {
    CreateTPageBuffer(page);
    ASSERT_NE(TPage[page], nullptr);
    for (s32 y = 0; y < 256; ++y) {
      for (s32 x = 0; x < 256; ++x) {
        const TPageRgb c = colour(x, y);
        u8* p = TPage[page] + 3 * (256 * y + x);
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
      }
    }
    TPageSize[page][0] = 256;
    TPageSize[page][1] = 256;
    d3dappi.TextureType[page] = type;
    d3dappi.TextureStatus[page] = D3DTEXTURE_STATUS_LOADED;
  }
  static void LoadPlainPage(s32 page, u8 type = D3DTEXTURE_TYPE_16BIT_RGB) {
    LoadPage(page, type, [page](s32 x, s32) { return TPageRgb{static_cast<u8>(page), static_cast<u8>(x), 7}; });
  }

  // The texels of a surface (16-bit values, or palette indices), rows from
  // the top.
  static std::vector<u32> Texels(IDirectDrawSurface3* s) {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_READONLY, nullptr), DD_OK);
    std::vector<u32> out;
    const DWORD bits = d.ddpfPixelFormat.dwRGBBitCount;
    for (DWORD y = 0; y < d.dwHeight; ++y) {
      const u8* row = static_cast<const u8*>(d.lpSurface) + y * static_cast<DWORD>(d.lPitch);
      for (DWORD x = 0; x < d.dwWidth; ++x) {
        if (bits == 4) {
          out.push_back((x & 1) == 0 ? (row[x / 2] & 15u) : (row[x / 2] >> 4));
        } else if (bits == 8) {
          out.push_back(row[x]);
        } else {
          u16 v;
          std::memcpy(&v, row + 2 * x, 2);
          out.push_back(v);
        }
      }
    }
    s->Unlock(nullptr);
    return out;
  }
  static DDCOLORKEY KeyOf(IDirectDrawSurface3* s) {
    DDCOLORKEY k{0xDEAD, 0xDEAD};
    EXPECT_EQ(s->GetColorKey(DDCKEY_SRCBLT, &k), DD_OK);
    return k;
  }

  static s32 CountLines(const std::string& prefix) {
    s32 n = 0;
    for (const std::string& l : LogLines()) {
      if (l.rfind(prefix, 0) == 0) ++n;
    }
    return n;
  }
};

TEST_F(TPageManager, ALoadedPageIsReadyWhenTheMachineReturns) {
  StartDirect3D();
  FirstLogMessage = 1;
  // White, pure green, and a near green that also becomes the key in 5-6-5.
  LoadPage(3, D3DTEXTURE_TYPE_16BIT_RGB, [](s32 x, s32) {
    return x == 0 ? kTPageWhite : x == 1 ? kTPageGreen : x == 2 ? TPageRgb{7, 252, 7} : TPageRgb{255, 0, 0};
  });
  EXPECT_EQ(D3D_ProcessTPageStates(), 1);
  EXPECT_EQ(d3dappi.TextureStatus[3], D3DTEXTURE_STATUS_READY);
  EXPECT_TRUE(LinesInOrder({"D3D : Matched texture format 0x5x6x5 ", "D3DTEXTURE_STATUS_GETHANDLE succeded, tpage 3 "}));
  EXPECT_NE(TPageTextureHandle[3], 0u);
  EXPECT_EQ(d3dappi.TextureHandle[3], TPageTextureHandle[3]);
  ASSERT_NE(d3dappi.lpTextureSurf[3], nullptr);
  const std::vector<u32> texels = Texels(d3dappi.lpTextureSurf[3]);
  EXPECT_EQ(texels[0], 0xFFFFu);
  EXPECT_EQ(texels[1], 0x07E0u);
  EXPECT_EQ(texels[2], 0x07E0u);
  EXPECT_EQ(texels[3], 0xF800u);
  EXPECT_EQ(KeyOf(d3dappi.lpTextureSurf[3]).dwColorSpaceLowValue, 0x07E0u);
  DDSURFACEDESC d;
  ASSERT_EQ(D3DAppIGetSurfDesc(&d, d3dappi.lpTextureSurf[3]), DD_OK);
  EXPECT_NE(d.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY, 0u);
  // The pixels stay with the page; a second run changes nothing.
  EXPECT_NE(TPage[3], nullptr);
  const std::size_t lines = LogLines().size();
  D3D_ProcessTPageStates();
  EXPECT_EQ(LogLines().size(), lines);
}

TEST_F(TPageManager, RgbConversionFollowsEachFormatsMasks) {
  StartDirect3D();
  LoadPage(0, D3DTEXTURE_TYPE_16BIT_RGB, [](s32 x, s32) {
    return x == 0 ? kTPageWhite : x == 1 ? kTPageGreen : TPageRgb{200, 100, 50};
  });
  struct Case {
    const char* name;
    DDPIXELFORMAT pf;
    u32 white, green, other, key;
  };
  // Scales 255 / channel maximum; alpha bits 128 / (255 / alpha maximum).
  const Case cases[] = {
      {"555", ProfileRgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0), 0x7FFF, 0x03E0, (25u << 10) | (12u << 5) | 6u, 0x03E0},
      {"1555", ProfileRgbFormat(16, 0x7C00, 0x03E0, 0x001F, 0x8000), 0x7FFF, 0x03E0, (25u << 10) | (12u << 5) | 6u,
       0x03E0},
      {"4444", ProfileRgbFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000), 0x7FFF, 0x70F0, 0x7000u | (11u << 8) | (5u << 4) | 2u,
       0x70F0},
      {"332", ProfileRgbFormat(8, 0xE0, 0x1C, 0x03, 0), 0xFF, 0x1C, (5u << 5) | (2u << 2) | 0u, 0x1C},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DDSURFACEDESC desc{};
    desc.ddpfPixelFormat = c.pf;
    IDirectDrawSurface3* s = loadtex(d3dappi.lpDD, 0, &desc, DDSCAPS_SYSTEMMEMORY);
    ASSERT_NE(s, nullptr);
    const std::vector<u32> t = Texels(s);
    EXPECT_EQ(t[0], c.white);
    EXPECT_EQ(t[1], c.green);
    EXPECT_EQ(t[2], c.other);
    EXPECT_EQ(KeyOf(s).dwColorSpaceLowValue, c.key);
    EXPECT_EQ(KeyOf(s).dwColorSpaceHighValue, c.key);
    s->Release();
  }
  // 24 bits a texel is no format loadtex writes.
  DDSURFACEDESC desc{};
  desc.ddpfPixelFormat = ProfileRgbFormat(24, 0xFF0000, 0xFF00, 0xFF, 0);
  EXPECT_EQ(loadtex(d3dappi.lpDD, 0, &desc, DDSCAPS_SYSTEMMEMORY), nullptr);
  EXPECT_EQ(std::string(D3DAppGetLastErrorString()).rfind("Unknown pixel format (loadtex).", 0), 0u);
  // No pixels, or a page number outside the 52: none.
  EXPECT_EQ(loadtex(d3dappi.lpDD, 9, &desc, DDSCAPS_SYSTEMMEMORY), nullptr);
  EXPECT_EQ(loadtex(d3dappi.lpDD, 52, &desc, DDSCAPS_SYSTEMMEMORY), nullptr);
  EXPECT_EQ(loadtex(d3dappi.lpDD, -1, &desc, DDSCAPS_SYSTEMMEMORY), nullptr);
}

TEST_F(TPageManager, PalettisedPagesBuildTheirPaletteInScanOrder) {
  StartDirect3D();
  DDSURFACEDESC desc{};
  desc.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);

  // 8 bits: colours in order of first appearance, green the key, the unused
  // entries reserved.
  LoadPage(0, D3DTEXTURE_TYPE_8BIT_PALL, [](s32 x, s32 y) {
    if (y > 0) return TPageRgb{9, 9, 9};
    return x % 3 == 0 ? TPageRgb{10, 20, 30} : x % 3 == 1 ? kTPageGreen : kTPageWhite;
  });
  desc.ddpfPixelFormat.dwFlags = DDPF_PALETTEINDEXED8 | DDPF_RGB;
  desc.ddpfPixelFormat.dwRGBBitCount = 8;
  IDirectDrawSurface3* s = loadtex(d3dappi.lpDD, 0, &desc, DDSCAPS_SYSTEMMEMORY);
  ASSERT_NE(s, nullptr);
  std::vector<u32> t = Texels(s);
  EXPECT_EQ(std::vector<u32>(t.begin(), t.begin() + 4), (std::vector<u32>{0, 1, 2, 0}));
  EXPECT_EQ(t[256], 3u);
  EXPECT_EQ(KeyOf(s).dwColorSpaceLowValue, 1u);
  IDirectDrawPalette* pal = nullptr;
  ASSERT_EQ(s->GetPalette(&pal), DD_OK);
  PALETTEENTRY pe[256];
  ASSERT_EQ(pal->GetEntries(0, 0, 256, pe), DD_OK);
  pal->Release();
  EXPECT_EQ(pe[0].peRed, 10);
  EXPECT_EQ(pe[0].peBlue, 30);
  EXPECT_EQ(pe[1].peGreen, 255);
  EXPECT_EQ(pe[3].peRed, 9);
  EXPECT_EQ(pe[3].peFlags, 0);
  EXPECT_EQ(pe[4].peFlags, D3DPAL_RESERVED);
  EXPECT_EQ(pe[255].peFlags, D3DPAL_RESERVED);
  s->Release();

  // 4 bits, 20 colours and no green: entry 15 ends with the last new colour,
  // texels packed low nibble first; the key is -1.
  LoadPage(1, D3DTEXTURE_TYPE_8BIT_PALL, [](s32 x, s32 y) {
    return y == 0 && x < 20 ? TPageRgb{static_cast<u8>(x), 0, 0} : TPageRgb{0, 0, 0};
  });
  desc.ddpfPixelFormat.dwFlags = DDPF_PALETTEINDEXED4 | DDPF_RGB;
  desc.ddpfPixelFormat.dwRGBBitCount = 4;
  s = loadtex(d3dappi.lpDD, 1, &desc, DDSCAPS_SYSTEMMEMORY);
  ASSERT_NE(s, nullptr);
  t = Texels(s);
  for (u32 x = 0; x < 15; ++x) EXPECT_EQ(t[x], x);
  for (u32 x = 15; x < 20; ++x) EXPECT_EQ(t[x], 15u);
  EXPECT_EQ(t[20], 0u);  // black is colour 0
  EXPECT_EQ(KeyOf(s).dwColorSpaceLowValue, 0xFFFFFFFFu);
  EXPECT_EQ(KeyOf(s).dwColorSpaceHighValue, 0xFFFFFFFFu);
  ASSERT_EQ(s->GetPalette(&pal), DD_OK);
  ASSERT_EQ(pal->GetEntries(0, 0, 16, pe), DD_OK);
  pal->Release();
  EXPECT_EQ(pe[15].peRed, 19);
  s->Release();
}

// A type-1 page on the device: the 8-bit format, its texels drawn as a quad,
// the background left where the key texels are.
TEST_F(TPageManager, AKeyedEightBitPageDrawsItsTexelsAndLeavesTheKeyTexelsBackground) {
  StartDirect3D();
  // 8 x 8 texel cells: green (the key) on the diagonal cells, else red or
  // white by column.
  auto cell = [](s32 x, s32 y) {
    const s32 cx = x / 32;
    const s32 cy = y / 32;
    return cx == cy ? kTPageGreen : (cx % 2 == 0 ? TPageRgb{255, 0, 0} : kTPageWhite);
  };
  LoadPage(7, D3DTEXTURE_TYPE_8BIT_PALL, cell);
  D3D_ProcessTPageStates();
  D3DGenerateMaterials();
  ASSERT_EQ(d3dappi.TextureStatus[7], D3DTEXTURE_STATUS_READY);
  EXPECT_TRUE(HasLine("D3D : Matched texture format 0x0x0x0 "));
  DDSURFACEDESC d;
  ASSERT_EQ(D3DAppIGetSurfDesc(&d, d3dappi.lpTextureSurf[7]), DD_OK);
  EXPECT_NE(d.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8, 0u);

  IDirect3DDevice2* dev = d3dappi.lpD3DDevice;
  ASSERT_EQ(dev->BeginScene(), D3D_OK);
  ASSERT_EQ(dev->SetCurrentViewport(d3dappi.lpD3DViewport), D3D_OK);
  // A blue background under the page.
  IDirect3DMaterial2* blue = nullptr;
  ASSERT_EQ(d3dappi.lpD3D->CreateMaterial(&blue, nullptr), D3D_OK);
  D3DMATERIAL m{};
  m.dwSize = sizeof m;
  m.diffuse = {0.0f, 0.0f, 1.0f, 1.0f};
  blue->SetMaterial(&m);
  D3DMATERIALHANDLE bh = 0;
  blue->GetHandle(dev, &bh);
  d3dappi.lpD3DViewport->SetBackground(bh);
  D3DRECT all{0, 0, 640, 480};
  ASSERT_EQ(d3dappi.lpD3DViewport->Clear(1, &all, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), D3D_OK);
  dev->SetLightState(D3DLIGHTSTATE_MATERIAL, d3dappi.lpTextureMatHandle[7]);
  dev->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, d3dappi.TextureHandle[7]);
  D3DTLVERTEX v[4] = {{-0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0.0f, 0.0f},
                      {255.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFF, 0, 1.0f, 0.0f},
                      {255.5f, 255.5f, 0.5f, 1.0f, 0xFFFFFFFF, 0, 1.0f, 1.0f},
                      {-0.5f, 255.5f, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0.0f, 1.0f}};
  WORD idx[6] = {0, 1, 2, 0, 2, 3};
  ASSERT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 4, idx, 6, D3DDP_WAIT), D3D_OK);
  ASSERT_EQ(dev->EndScene(), D3D_OK);
  blue->Release();

  const std::vector<u32> screen = Texels(d3dappi.lpBackBuffer);
  auto at = [&](s32 x, s32 y) { return screen[static_cast<size_t>(640 * y + x)]; };
  for (s32 cy = 0; cy < 8; ++cy) {
    for (s32 cx = 0; cx < 8; ++cx) {
      const u32 want = cx == cy ? 0x001Fu : (cx % 2 == 0 ? 0xF800u : 0xFFFFu);
      EXPECT_EQ(at(32 * cx + 16, 32 * cy + 16), want) << cx << "," << cy;
      EXPECT_EQ(at(32 * cx, 32 * cy + 31), want) << cx << "," << cy;
    }
  }
  EXPECT_EQ(at(300, 100), 0x001Fu);
}

TEST_F(TPageManager, FormatChoiceFallsBackOrDestroysThePage) {
  // A device with RGB formats only, the first with alpha.
  StartDirect3D([](MachineProfile& p) {
    p.drivers[1].devices[1].textureFormats = {ProfileRgbFormat(16, 0x0F00, 0x00F0, 0x000F, 0xF000),
                                               ProfileRgbFormat(16, 0xF800, 0x07E0, 0x001F, 0)};
  });
  FirstLogMessage = 1;
  LoadPlainPage(0, D3DTEXTURE_TYPE_8BIT_PALL);
  LoadPlainPage(1, D3DTEXTURE_TYPE_16BIT_RGB);
  LoadPlainPage(2, 9);  // no such type
  D3D_ProcessTPageStates();
  // One pass builds the textures, the next fetches handles and frees.
  EXPECT_TRUE(LinesInOrder({"FAILURE to map tpage 0 as a 8 bit palettized surface - default surface used instead.",
                            "D3D : Matched texture format 4x4x4x4 ", "D3D : Matched texture format 0x5x6x5 ",
                            "D3DTEXTURE_STATUS_LOADED failed, tpage 2 ", "D3DTEXTURE_STATUS_GETHANDLE succeded, tpage 0 ",
                            "D3DTEXTURE_STATUS_GETHANDLE succeded, tpage 1 ", "MEM : Pixel buffer for tpage 2 destroyed."}));
  EXPECT_EQ(d3dappi.TextureStatus[0], D3DTEXTURE_STATUS_READY);
  EXPECT_EQ(d3dappi.TextureStatus[1], D3DTEXTURE_STATUS_READY);
  EXPECT_EQ(d3dappi.TextureStatus[2], D3DTEXTURE_STATUS_NULL);
  EXPECT_EQ(TPage[2], nullptr);
  EXPECT_EQ(D3D_MatchTextureFormat(52), nullptr);

  // Without a 16-bit format lacking alpha an RGB page cannot be made.
  PC.D3D->NumTextureFormats = 1;
  FirstLogMessage = 1;
  LoadPlainPage(4, D3DTEXTURE_TYPE_16BIT_RGB);
  D3D_ProcessTPageStates();
  EXPECT_TRUE(LinesInOrder({"D3DTEXTURE_STATUS_LOADED failed, tpage 4 ", "MEM : Pixel buffer for tpage 4 destroyed."}));
  EXPECT_EQ(d3dappi.lpTextureSurf[4], nullptr);
  // A format count past the record's capacity reads no further than it.
  PC.D3D->NumTextureFormats = 1000;
  d3dappi.TextureType[4] = D3DTEXTURE_TYPE_16BIT_RGB;
  EXPECT_EQ(D3D_MatchTextureFormat(4), &PC.D3D->TextureFormat[1]);
  PC.D3D->NumTextureFormats = 2;
}

TEST_F(TPageManager, ExhaustedVideoMemoryDestroysPagesOnAHardwareDeviceOnly) {
  StartDirect3D([](MachineProfile& p) { p.drivers[1].textureVideoMemoryExhausted = true; });
  FirstLogMessage = 1;
  LoadPlainPage(0);
  LoadPlainPage(1);
  EXPECT_EQ(D3D_ProcessTPageStates(), 1);
  EXPECT_TRUE(LinesInOrder({"ERROR : TPage 0 failed to load into hardware video ram, destroying...",
                            "ERROR : TPage 1 failed to load into hardware video ram, destroying...",
                            "MEM : Pixel buffer for tpage 0 destroyed.", "MEM : Pixel buffer for tpage 1 destroyed."}));
  EXPECT_EQ(d3dappi.TextureStatus[0], D3DTEXTURE_STATUS_NULL);
  EXPECT_EQ(d3dappi.lpTextureSurf[0], nullptr);
  EXPECT_EQ(TPage[0], nullptr);
  D3DGenerateMaterials();  // the game goes on without the pages
  EXPECT_EQ(d3dappi.lpTextureMat[0], nullptr);
  ReleaseAll();

  // The same memory with a device that is not hardware-accelerated: the
  // textures are asked for in system memory and are drawn from there.
  MachineProfile p = DefaultMachineProfile();
  p.drivers[1].textureVideoMemoryExhausted = true;
  Examine(p);
  PC.D3D->bHardwareAccel = 0;
  ASSERT_EQ(CreateD3DApp(nullptr), 1);
  FirstLogMessage = 1;
  LoadPlainPage(0);
  D3D_ProcessTPageStates();
  EXPECT_EQ(d3dappi.TextureStatus[0], D3DTEXTURE_STATUS_READY);
  EXPECT_EQ(CountLines("ERROR"), 0);
  DDSURFACEDESC d;
  ASSERT_EQ(D3DAppIGetSurfDesc(&d, d3dappi.lpTextureSurf[0]), DD_OK);
  EXPECT_NE(d.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY, 0u);
}

TEST_F(TPageManager, MaterialsCarryTheReadyPagesTextures) {
  StartDirect3D();
  LoadPlainPage(2);
  LoadPlainPage(5);
  D3D_ProcessTPageStates();
  FirstLogMessage = 1;
  D3DGenerateMaterials();
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"D3DGenerateMaterials 0...1"}));
  D3DMATERIALHANDLE background = 0;
  ASSERT_EQ(d3dappi.lpD3DViewport->GetBackground(&background, nullptr), D3D_OK);
  EXPECT_NE(d3dappi.lpSkyMatHandle, 0u);
  EXPECT_EQ(background, d3dappi.lpSkyMatHandle);
  EXPECT_NE(d3dappi.lpGroundMatHandle, 0u);
  for (s32 page : {2, 5}) {
    ASSERT_NE(d3dappi.lpTextureMat[page], nullptr);
    EXPECT_NE(d3dappi.lpTextureMatHandle[page], 0u);
    D3DMATERIAL m{};
    ASSERT_EQ(d3dappi.lpTextureMat[page]->GetMaterial(&m), D3D_OK);
    EXPECT_EQ(m.dwSize, 80u);
    EXPECT_EQ(m.hTexture, d3dappi.TextureHandle[page]);
    EXPECT_EQ(m.dwRampSize, 16u);
    EXPECT_EQ(m.diffuse.r + m.diffuse.g + m.diffuse.b + m.diffuse.a + m.power, 0.0f);
  }
  D3DMATERIAL ground{};
  ASSERT_EQ(d3dappi.lpGroundMat->GetMaterial(&ground), D3D_OK);
  EXPECT_EQ(ground.dwRampSize, 1u);
  EXPECT_EQ(ground.hTexture, 0u);
  EXPECT_EQ(d3dappi.lpTextureMat[3], nullptr);
  // A page ready since then has no material until the next generation.
  LoadPlainPage(3);
  D3D_ProcessTPageStates();
  EXPECT_EQ(d3dappi.lpTextureMatHandle[3], 0u);
  const D3DMATERIALHANDLE before = d3dappi.lpTextureMatHandle[2];
  D3DGenerateMaterials();
  EXPECT_NE(d3dappi.lpTextureMatHandle[3], 0u);
  EXPECT_NE(d3dappi.lpTextureMatHandle[2], before);  // made anew
}

TEST_F(TPageManager, DestroyHelpersFreeTheirRangeOfPages) {
  StartDirect3D();
  for (s32 p = 0; p <= 20; ++p) LoadPlainPage(p);
  D3D_ProcessTPageStates();
  FirstLogMessage = 1;
  D3D_DestroyLevelTextures(13);
  for (s32 p = 0; p <= 20; ++p) {
    SCOPED_TRACE(p);
    if (p < 13) {
      EXPECT_EQ(d3dappi.TextureStatus[p], D3DTEXTURE_STATUS_READY);
      EXPECT_NE(TPage[p], nullptr);
    } else {
      EXPECT_EQ(d3dappi.TextureStatus[p], D3DTEXTURE_STATUS_NULL);
      EXPECT_EQ(TPage[p], nullptr);
      EXPECT_EQ(d3dappi.lpTexture[p], nullptr);
      EXPECT_EQ(TPageTextureHandle[p], 0u);
      EXPECT_TRUE(HasLine("Texture " + std::to_string(p) + " -> D3DTEXTURE_STATUS_DESTROY"));
    }
  }
  EXPECT_EQ(CountLines("MEM : Pixel buffer for tpage "), 8);
  EXPECT_FALSE(HasLine("Texture 21 -> D3DTEXTURE_STATUS_DESTROY"));
  // First pages outside 0..51 reach no further than the table.
  D3D_DestroyLevelTextures(60);
  EXPECT_EQ(d3dappi.TextureStatus[12], D3DTEXTURE_STATUS_READY);
  D3D_DestroyLevelTextures(-4);
  EXPECT_EQ(d3dappi.TextureStatus[0], D3DTEXTURE_STATUS_NULL);

  LoadPlainPage(30);
  D3D_ProcessTPageStates();
  D3D_DestroyAllTextures();
  EXPECT_EQ(d3dappi.TextureStatus[30], D3DTEXTURE_STATUS_NULL);
  EXPECT_EQ(TPage[30], nullptr);
  LoadPlainPage(31);
  D3D_DestroyAllTPages();
  EXPECT_EQ(TPage[31], nullptr);
  EXPECT_EQ(TPageSize[31][0], 0);
  EXPECT_EQ(d3dappi.TextureType[31], 0);
}

TEST_F(TPageManager, SoftwareModeOnlyMovesTheStatusAndFreesPixels) {
  Examine(testing::SoftwareOnlyProfile());
  ASSERT_EQ(RenderMode, RENDER_SOFT);
  FirstLogMessage = 1;
  LoadPlainPage(4);
  LoadPlainPage(6);
  TPageSlot[6] = TPage[6];  // any pointer: it is only forgotten
  D3D_ProcessTPageStates();
  EXPECT_EQ(d3dappi.TextureStatus[4], D3DTEXTURE_STATUS_READY);
  EXPECT_EQ(d3dappi.lpTextureSurf[4], nullptr);
  d3dappi.TextureStatus[4] = D3DTEXTURE_STATUS_KEEP;
  d3dappi.TextureStatus[6] = D3DTEXTURE_STATUS_DESTROY;
  D3D_ProcessTPageStates();
  EXPECT_EQ(d3dappi.TextureStatus[4], D3DTEXTURE_STATUS_NULL);
  EXPECT_NE(TPage[4], nullptr);
  EXPECT_EQ(TPage[6], nullptr);
  EXPECT_EQ(TPageSlot[6], nullptr);
  EXPECT_TRUE(HasLine("MEM : Pixel buffer for tpage 6 destroyed."));
  EXPECT_EQ(CountLines("MEM : "), 1);
  EXPECT_EQ(CountLines("D3D"), 0);
  // The framework's teardown releases no pages in software mode.
  LoadPlainPage(8);
  D3D_ProcessTPageStates();
  D3D_ReleaseTPages();
  EXPECT_EQ(d3dappi.TextureStatus[8], D3DTEXTURE_STATUS_READY);
}

TEST_F(TPageManager, RestartKeepsTheReadyPagesWithNewHandlesAndMaterials) {
  StartDirect3D();
  for (s32 p = 0; p <= 12; ++p) LoadPlainPage(p);
  D3D_ProcessTPageStates();
  D3DGenerateMaterials();
  D3DTEXTUREHANDLE textures[13];
  D3DMATERIALHANDLE materials[13];
  u8* pixels[13];
  for (s32 p = 0; p <= 12; ++p) {
    textures[p] = d3dappi.TextureHandle[p];
    materials[p] = d3dappi.lpTextureMatHandle[p];
    pixels[p] = TPage[p];
  }
  // A page marked for destruction does not come back.
  LoadPlainPage(20);
  d3dappi.TextureStatus[20] = D3DTEXTURE_STATUS_DESTROY;

  ModeRecord* mode = nullptr;
  for (s32 i = 0; i < PC.DD->NumModes; ++i) {
    const ModeRecord& m = PC.DD->ModeList[i];
    if (m.w == 800 && m.h == 600 && m.bpp == 16) mode = &PC.DD->ModeList[i];
  }
  ASSERT_NE(mode, nullptr);
  PC.Mode = mode;
  FirstLogMessage = 1;
  EXPECT_EQ(RestartD3D(), 1);

  EXPECT_EQ(CountLines("RestartD3D : Keeping tpage "), 13);
  EXPECT_EQ(CountLines("RestartD3D : Re-loading tpage "), 13);
  EXPECT_TRUE(LinesInOrder({"RestartD3D", "RestartD3D : Keeping tpage 0.", "RestartD3D : Keeping tpage 12.",
                            "MEM : Pixel buffer for tpage 20 destroyed.", "D3DRESTART : Switching to mode 800x600.",
                            "CreateD3DApp", "RestartD3D : Re-loading tpage 0.", "RestartD3D : Re-loading tpage 12.",
                            "D3DTEXTURE_STATUS_GETHANDLE succeded, tpage 12 ", "D3DGenerateMaterials 0...1"}));
  EXPECT_EQ(CountLines("MEM : "), 1);
  EXPECT_EQ(d3dappi.ClientWidth, 800);
  EXPECT_EQ(d3dappi.bRenderingIsOK, 1);
  for (s32 p = 0; p <= 12; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(d3dappi.TextureStatus[p], D3DTEXTURE_STATUS_READY);
    EXPECT_EQ(d3dappi.TextureType[p], D3DTEXTURE_TYPE_16BIT_RGB);
    EXPECT_EQ(TPage[p], pixels[p]);
    EXPECT_NE(d3dappi.TextureHandle[p], 0u);
    EXPECT_NE(d3dappi.TextureHandle[p], textures[p]);
    EXPECT_NE(d3dappi.lpTextureMatHandle[p], 0u);
    EXPECT_NE(d3dappi.lpTextureMatHandle[p], materials[p]);
  }
  EXPECT_EQ(d3dappi.TextureStatus[20], D3DTEXTURE_STATUS_NULL);
  EXPECT_EQ(TPage[20], nullptr);
}

// When the framework cannot be made again in the new mode there is nothing
// left to draw with: the game ends, as when the creation fails at start-up,
// instead of running on released objects.
TEST_F(TPageManager, ARestartWhoseCreationFailsEndsTheGame) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  StartDirect3D();
  for (s32 p = 0; p <= 3; ++p) LoadPlainPage(p);
  D3D_ProcessTPageStates();
  D3DGenerateMaterials();
  InjectFailure(DDrawCall::DirectDrawCreate, DDERR_NODIRECTDRAWHW, 1);
  EXPECT_EXIT(RestartD3D(), ::testing::ExitedWithCode(0), "");
  ClearInjectedFailures();
}

}  // namespace
}  // namespace tarvex
