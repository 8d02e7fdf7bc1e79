// Device textures of the Direct3D stand-in drawn with OpenGL (Mesa, headless):
// Load and GetHandle, palettised and colour-keyed textures, the filters and
// texture blend in force at each draw, the 16-bit formats with and without
// alpha, uploads only after a change, and the texture memory of a driver
// whose video memory is exhausted.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "ddraw_fixture.h"
#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/machine_profile.h"

namespace tarvex {
namespace {

using ddtest::Chain;
using ddtest::CreateChain;
using ddtest::OpenDriver;
using ddtest::Pixel16;

constexpr u16 kTexRed = 0xF800;
constexpr u16 kTexGreen = 0x07E0;
constexpr u16 kTexBlue = 0x001F;
constexpr u16 kTexWhite = 0xFFFF;
constexpr u16 kTexBlack = 0x0000;

DDPIXELFORMAT TexRgb(DWORD r, DWORD g, DWORD b, DWORD a) { return ProfileRgbFormat(16, r, g, b, a); }

DDPIXELFORMAT TexPalettised(bool eight) {
  DDPIXELFORMAT pf{};
  pf.dwSize = sizeof pf;
  pf.dwFlags = (eight ? DDPF_PALETTEINDEXED8 : DDPF_PALETTEINDEXED4) | DDPF_RGB;
  pf.dwRGBBitCount = eight ? 8 : 4;
  return pf;
}

// A texture surface and its texture interface.
struct TexSurface {
  IDirectDrawSurface3* surface = nullptr;
  IDirect3DTexture2* texture = nullptr;
  void Release() {
    if (texture != nullptr) texture->Release();
    if (surface != nullptr) surface->Release();
    texture = nullptr;
    surface = nullptr;
  }
};

class TexD3D : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDefaultMachineProfile();
    baseline_ = DDrawLiveObjectCount();
    GUID accel = CurrentMachineProfile().drivers[1].guid;
    GUID hal = CurrentMachineProfile().drivers[1].devices[1].guid;
    dd_ = OpenDriver(&accel);
    ASSERT_NE(dd_, nullptr);
    ASSERT_EQ(dd_->QueryInterface(IID_IDirect3D2, reinterpret_cast<void**>(&d3d_)), DD_OK);
    ASSERT_EQ(dd_->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    chain_ = CreateChain(dd_, DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY);
    ASSERT_NE(chain_.back, nullptr);
    ASSERT_EQ(ddtest::CreateDeviceOn(d3d_, hal, chain_.back, &device_), DD_OK);
    ASSERT_EQ(ddtest::AddScreenViewport(d3d_, device_, 640, 480, false, &viewport_), DD_OK);
    ASSERT_EQ(d3d_->CreateMaterial(&background_, nullptr), DD_OK);
    D3DMATERIAL m{};
    m.dwSize = sizeof m;
    m.diffuse = {0.0f, 0.0f, 0.0f, 1.0f};
    ASSERT_EQ(background_->SetMaterial(&m), DD_OK);
    D3DMATERIALHANDLE h = 0;
    ASSERT_EQ(background_->GetHandle(device_, &h), DD_OK);
    ASSERT_EQ(viewport_->SetBackground(h), DD_OK);
    // The game's fixed states.
    device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
    device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device_->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_BOTHSRCALPHA);
    device_->SetRenderState(D3DRENDERSTATE_TEXTUREADDRESS, D3DTADDRESS_CLAMP);
    device_->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATEALPHA);
    device_->SetRenderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1);
  }

  void TearDown() override {
    for (TexSurface& t : textures_) t.Release();
    textures_.clear();
    auto release = [](auto*& object) {
      if (object != nullptr) object->Release();
      object = nullptr;
    };
    release(background_);
    release(viewport_);
    release(device_);
    chain_.Release();
    if (dd_ != nullptr) dd_->RestoreDisplayMode();
    release(d3d_);
    release(dd_);
    EXPECT_EQ(DDrawLiveObjectCount(), baseline_);
    // A test that made another machine leaves this one again for the tests
    // that follow in the process.
    InstallDefaultMachineProfile();
  }

  // A texture surface of the format, texels from value(x, y) (index or
  // packed colour), in the memory `caps` names.
  TexSurface MakeTexture(const DDPIXELFORMAT& pf, s32 w, s32 h, const std::function<u32(s32, s32)>& value,
                         DWORD caps = DDSCAPS_SYSTEMMEMORY) {
    TexSurface t;
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = static_cast<DWORD>(w);
    d.dwHeight = static_cast<DWORD>(h);
    d.ddpfPixelFormat = pf;
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | caps;
    IDirectDrawSurface* s1 = nullptr;
    EXPECT_EQ(dd_->CreateSurface(&d, &s1, nullptr), DD_OK);
    if (s1 == nullptr) return t;
    s1->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<void**>(&t.surface));
    s1->Release();
    EXPECT_EQ(t.surface->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&t.texture)), DD_OK);
    Write(t.surface, value);
    return t;
  }

  static void Write(IDirectDrawSurface3* s, const std::function<u32(s32, s32)>& value) {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(s->Lock(nullptr, &d, 0, nullptr), DD_OK);
    auto* base = static_cast<u8*>(d.lpSurface);
    const DWORD bits = d.ddpfPixelFormat.dwRGBBitCount;
    for (DWORD y = 0; y < d.dwHeight; ++y) {
      u8* row = base + y * static_cast<DWORD>(d.lPitch);
      for (DWORD x = 0; x < d.dwWidth; ++x) {
        const u32 v = value(static_cast<s32>(x), static_cast<s32>(y));
        if (bits == 4) {
          row[x / 2] = static_cast<u8>((x & 1) == 0 ? (row[x / 2] & 0xF0) | v : (row[x / 2] & 0x0F) | (v << 4));
        } else if (bits == 8) {
          row[x] = static_cast<u8>(v);
        } else {
          const u16 p = static_cast<u16>(v);
          std::memcpy(row + 2 * x, &p, 2);
        }
      }
    }
    ASSERT_EQ(s->Unlock(nullptr), DD_OK);
  }

  // Attaches a palette of these colours (0x00RRGGBB) to the surface.
  void AttachPalette(IDirectDrawSurface3* s, const std::vector<u32>& colours, bool eight) {
    PALETTEENTRY pe[256] = {};
    for (size_t i = 0; i < colours.size(); ++i) {
      pe[i] = {static_cast<BYTE>(colours[i] >> 16), static_cast<BYTE>(colours[i] >> 8),
               static_cast<BYTE>(colours[i]), 0};
    }
    IDirectDrawPalette* pal = nullptr;
    ASSERT_EQ(dd_->CreatePalette((eight ? DDPCAPS_8BIT | DDPCAPS_ALLOW256 : DDPCAPS_4BIT) | DDPCAPS_INITIALIZE,
                                 pe, &pal, nullptr),
              DD_OK);
    ASSERT_EQ(s->SetPalette(pal), DD_OK);
    pal->Release();
  }

  D3DTEXTUREHANDLE HandleOf(const TexSurface& t) {
    D3DTEXTUREHANDLE h = 0;
    EXPECT_EQ(t.texture->GetHandle(device_, &h), D3D_OK);
    return h;
  }

  void Clear() {
    D3DRECT all{0, 0, 640, 480};
    ASSERT_EQ(viewport_->Clear(1, &all, D3DCLEAR_TARGET), DD_OK);
  }

  // A screen rectangle [x0, x1) x [y0, y1) showing the whole texture.
  void Quad(D3DTEXTUREHANDLE texture, float x0, float y0, float x1, float y1, D3DCOLOR colour) {
    ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, texture), DD_OK);
    D3DTLVERTEX v[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, colour, 0, 0.0f, 0.0f},
                        {x1 - 0.5f, y0 - 0.5f, 0.5f, 1.0f, colour, 0, 1.0f, 0.0f},
                        {x1 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, colour, 0, 1.0f, 1.0f},
                        {x0 - 0.5f, y1 - 0.5f, 0.5f, 1.0f, colour, 0, 0.0f, 1.0f}};
    WORD i[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 4, i, 6, D3DDP_WAIT), DD_OK);
  }

  void Filter(D3DTEXTUREFILTER f) {
    device_->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, f);
    device_->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, f);
  }

  u16 At(s32 x, s32 y) { return Pixel16(chain_.back, x, y); }

  s32 baseline_ = 0;
  IDirectDraw2* dd_ = nullptr;
  IDirect3D2* d3d_ = nullptr;
  Chain chain_;
  IDirect3DDevice2* device_ = nullptr;
  IDirect3DViewport2* viewport_ = nullptr;
  IDirect3DMaterial2* background_ = nullptr;
  std::vector<TexSurface> textures_;
};

// 4 x 4 texels: index 1 is the key; the others red, blue and white.
u32 TexKeyedPattern(s32 x, s32 y) { return static_cast<u32>((x + 2 * y) % 4); }
constexpr u16 kTexKeyedColours[4] = {kTexRed, 0, kTexBlue, kTexWhite};

TEST_F(TexD3D, AKeyedPalettisedTextureShowsItsTexelsAndTheBackgroundUnderItsKey) {
  for (bool eight : {true, false}) {
    SCOPED_TRACE(eight ? "8-bit" : "4-bit");
    // The page manager's way: texels, palette and key on a system-memory
    // source; the device texture has a zeroed palette and gets all three by
    // Load.
    TexSurface source = MakeTexture(TexPalettised(eight), 4, 4, TexKeyedPattern);
    AttachPalette(source.surface, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}, eight);
    DDCOLORKEY key{1, 1};
    ASSERT_EQ(source.surface->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    TexSurface device = MakeTexture(TexPalettised(eight), 4, 4, [](s32, s32) { return 0u; }, DDSCAPS_ALLOCONLOAD);
    AttachPalette(device.surface, {}, eight);
    ASSERT_EQ(device.texture->Load(source.texture), D3D_OK);
    textures_.push_back(source);
    textures_.push_back(device);

    ASSERT_EQ(device_->BeginScene(), DD_OK);
    Clear();
    Filter(D3DFILTER_NEAREST);
    Quad(HandleOf(device), 0, 0, 64, 64, 0xFFFFFFFF);
    ASSERT_EQ(device_->EndScene(), DD_OK);
    for (s32 ty = 0; ty < 4; ++ty) {
      for (s32 tx = 0; tx < 4; ++tx) {
        const u16 want = kTexKeyedColours[TexKeyedPattern(tx, ty)];
        EXPECT_EQ(At(16 * tx + 8, 16 * ty + 8), want) << tx << "," << ty;
        EXPECT_EQ(At(16 * tx, 16 * ty), want) << tx << "," << ty;
      }
    }
    // Keying off: the key texels show their own colour.
    ASSERT_EQ(device_->BeginScene(), DD_OK);
    device_->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 0);
    Quad(HandleOf(device), 0, 0, 64, 64, 0xFFFFFFFF);
    device_->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1);
    ASSERT_EQ(device_->EndScene(), DD_OK);
    EXPECT_EQ(At(16 + 8, 8), kTexGreen);
  }
}

TEST_F(TexD3D, FiltersAreThoseInForceAtEachDraw) {
  // Black | white, stretched over 64 pixels each way.
  TexSurface t = MakeTexture(TexRgb(0xF800, 0x07E0, 0x001F, 0), 2, 1,
                             [](s32 x, s32) { return x == 0 ? kTexBlack : kTexWhite; });
  textures_.push_back(t);
  const D3DTEXTUREHANDLE h = HandleOf(t);
  ASSERT_EQ(device_->BeginScene(), DD_OK);
  Clear();
  Filter(D3DFILTER_LINEAR);
  Quad(h, 0, 0, 64, 8, 0xFFFFFFFF);
  Filter(D3DFILTER_NEAREST);
  Quad(h, 0, 10, 64, 18, 0xFFFFFFFF);
  Filter(D3DFILTER_LINEAR);
  Quad(h, 0, 20, 64, 28, 0xFFFFFFFF);
  ASSERT_EQ(device_->EndScene(), DD_OK);
  auto green = [this](s32 x, s32 y) { return (At(x, y) >> 5) & 63; };
  // Nearest: a hard edge in the middle.
  EXPECT_EQ(green(31, 14), 0);
  EXPECT_EQ(green(32, 14), 63);
  for (s32 y : {4, 24}) {
    // Linear: clamped flat ends, a ramp between the texel centres at 16 and 48.
    EXPECT_EQ(green(2, y), 0);
    EXPECT_EQ(green(61, y), 63);
    EXPECT_NEAR(green(32, y), 32, 2);
    EXPECT_NEAR(green(24, y), 16, 2);
    EXPECT_LT(green(28, y), green(36, y));
  }
}

// A 565 pixel's channels as fractions of full.
struct Rgb565 {
  double r, g, b;
};
Rgb565 ChannelsOf(u16 p) { return {((p >> 11) & 31) / 31.0, ((p >> 5) & 63) / 63.0, (p & 31) / 31.0}; }

// The background the blend tests draw over: no channel black or full.
constexpr u16 kTexBackground = (10 << 11) | (40 << 5) | 20;

void SetBackgroundColour(IDirect3DMaterial2* m, u16 colour) {
  const Rgb565 c = ChannelsOf(colour);
  D3DMATERIAL d{};
  d.dwSize = sizeof d;
  d.diffuse = {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), 1.0f};
  d.dwRampSize = 1;
  ASSERT_EQ(m->SetMaterial(&d), DD_OK);
}

TEST_F(TexD3D, EachBlendTheGameDrawsWithMixesTheFaceIntoABackgroundThatIsNotBlack) {
  // The game's states: the texel times the vertex colour and alpha
  // (modulate-alpha), then source x alpha plus destination x (1 - alpha);
  // key texels leave the background as it was. Worked by hand over a
  // background of no black or full channel, so that both what a face adds
  // and what it leaves of the background show: a colour left unscaled by
  // its alpha, or a background left whole under it, is off by a quarter or
  // more in these cases.
  constexpr u16 kTexel = (26 << 11) | (20 << 5) | 6;  // a colour of unequal channels
  TexSurface t = MakeTexture(TexRgb(0xF800, 0x07E0, 0x001F, 0), 2, 1,
                             [](s32 x, s32) { return x == 0 ? kTexel : kTexGreen; });
  DDCOLORKEY key{kTexGreen, kTexGreen};
  ASSERT_EQ(t.surface->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  textures_.push_back(t);
  SetBackgroundColour(background_, kTexBackground);
  device_->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1);
  // The vertex colours the game packs: the scene's faces (alpha 255), the
  // shadows and decals (192), the world quads, markers and the kept
  // magnet's bubble (128), the aura (96), a face faded out past 0.9 of the
  // far distance (0), the black overlay and a reflection row.
  const D3DCOLOR colours[] = {0xFFE0E0E0, 0xC0E0E0E0, 0x80E0E0E0, 0x60E0E0E0, 0x00E0E0E0,
                              0xFF000000, 0xFF3F5F7F, 0x80FFFFFF};
  ASSERT_EQ(device_->BeginScene(), DD_OK);
  Clear();
  Filter(D3DFILTER_NEAREST);
  for (size_t i = 0; i < std::size(colours); ++i) {
    // Texel 0 over the left 16 pixels, the key texel over the right 16.
    const float y = 10.0f * static_cast<float>(i);
    Quad(HandleOf(t), 0, y, 32, y + 8, colours[i]);
  }
  ASSERT_EQ(device_->EndScene(), DD_OK);
  const Rgb565 texel = ChannelsOf(kTexel), bg = ChannelsOf(kTexBackground);
  for (size_t i = 0; i < std::size(colours); ++i) {
    const D3DCOLOR c = colours[i];
    SCOPED_TRACE(::testing::Message() << std::hex << c);
    const double a = (c >> 24) / 255.0;
    const double v[3] = {((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0};
    const double t3[3] = {texel.r, texel.g, texel.b}, b3[3] = {bg.r, bg.g, bg.b};
    const s32 y = 10 * static_cast<s32>(i) + 4;
    const Rgb565 got = ChannelsOf(At(8, y));
    const double seen[3] = {got.r, got.g, got.b};
    const double steps[3] = {31, 63, 31};
    for (int k = 0; k < 3; ++k) {
      const double want = t3[k] * v[k] * a + b3[k] * (1.0 - a);
      EXPECT_NEAR(seen[k] * steps[k], want * steps[k], 1.0) << "channel " << k;
    }
    EXPECT_EQ(At(24, y), kTexBackground) << "under the key";
  }
}

TEST_F(TexD3D, UnderTheLinearFilterAKeyTexelLendsItsNeighboursNoneOfItsGreen) {
  // Two texels of a colour, then two key texels, stretched over 64 pixels
  // with the sky's linear filter: the samples between the texel centres at
  // 24 and 40 mix the last coloured texel with the first key texel. Every
  // pixel is then a mix of the texel's colour and the background alone,
  // each channel by the same share; the key's pure green mixed in would
  // move the channels apart by up to a half. Past the key texel's centre
  // the background shows unchanged.
  constexpr u16 kTexel = (31 << 11) | (8 << 5) | 2;
  TexSurface t = MakeTexture(TexRgb(0xF800, 0x07E0, 0x001F, 0), 4, 1,
                             [](s32 x, s32) { return x < 2 ? kTexel : kTexGreen; });
  DDCOLORKEY key{kTexGreen, kTexGreen};
  ASSERT_EQ(t.surface->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  textures_.push_back(t);
  SetBackgroundColour(background_, kTexBackground);
  ASSERT_EQ(device_->BeginScene(), DD_OK);
  Clear();
  Filter(D3DFILTER_LINEAR);
  Quad(HandleOf(t), 0, 0, 64, 8, 0xFFFFFFFF);
  Filter(D3DFILTER_NEAREST);
  ASSERT_EQ(device_->EndScene(), DD_OK);
  const Rgb565 texel = ChannelsOf(kTexel), bg = ChannelsOf(kTexBackground);
  EXPECT_EQ(At(12, 4), kTexel);
  for (s32 x = 42; x < 64; ++x) EXPECT_EQ(At(x, 4), kTexBackground) << x;
  for (s32 x = 0; x < 64; ++x) {
    const Rgb565 p = ChannelsOf(At(x, 4));
    const double r = (p.r - bg.r) / (texel.r - bg.r), g = (p.g - bg.g) / (texel.g - bg.g),
                 b = (p.b - bg.b) / (texel.b - bg.b);
    EXPECT_NEAR(g, r, 0.12) << x;
    EXPECT_NEAR(b, r, 0.12) << x;
    EXPECT_GE(r, -0.05) << x;
    EXPECT_LE(r, 1.05) << x;
  }
}

// Texel (x, y) of a 64 x 32 texture: green x, red y, so that a pixel names
// the texel it shows.
u32 TexNamedTexel(s32 x, s32 y) { return static_cast<u32>(y << 11 | x << 5); }

TEST_F(TexD3D, PointSampledRectanglesShowEachTexelOnItsOwnPixels) {
  // Rectangles drawn as the 2D emitters draw them: corners on whole pixels,
  // texture coordinates texel / size, perspective on. At one and two pixels
  // a texel the pixel centres fall on texel edges, where each texel must
  // start: a column or row lost or doubled turns letters into other glyphs.
  TexSurface t = MakeTexture(TexRgb(0xF800, 0x07E0, 0x001F, 0), 64, 32, TexNamedTexel);
  textures_.push_back(t);
  const D3DTEXTUREHANDLE h = HandleOf(t);
  struct Case {
    s32 x, y, scale;  // top-left pixel, pixels a texel
    s32 u, v, tw, th;  // the texels shown
  };
  const Case cases[] = {
      {0, 0, 1, 0, 0, 64, 32},       // the whole texture at its own size
      {100, 40, 1, 17, 5, 40, 20},  // part of it, odd texels at even pixels
      {0, 100, 2, 8, 4, 56, 24},    // twice the size, as the menus' pictures
      {200, 300, 2, 13, 9, 28, 20},
      {400, 40, 3, 3, 1, 20, 24},
  };
  Filter(D3DFILTER_NEAREST);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "at " << c.x << "," << c.y << " scale " << c.scale);
    ASSERT_EQ(device_->BeginScene(), DD_OK);
    Clear();
    ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_TEXTUREHANDLE, h), DD_OK);
    const float left = static_cast<float>(c.x), top = static_cast<float>(c.y);
    const float right = static_cast<float>(c.x + c.scale * c.tw), bottom = static_cast<float>(c.y + c.scale * c.th);
    const float u0 = static_cast<float>(c.u) / 64.0f, u1 = static_cast<float>(c.u + c.tw) / 64.0f;
    const float v0 = static_cast<float>(c.v) / 32.0f, v1 = static_cast<float>(c.v + c.th) / 32.0f;
    D3DTLVERTEX v[4] = {{left, top, 0.5f, 0.2f, 0xFFFFFFFF, 0, u0, v0},
                        {right, top, 0.5f, 0.2f, 0xFFFFFFFF, 0, u1, v0},
                        {right, bottom, 0.5f, 0.2f, 0xFFFFFFFF, 0, u1, v1},
                        {left, bottom, 0.5f, 0.2f, 0xFFFFFFFF, 0, u0, v1}};
    WORD i[6] = {0, 1, 2, 0, 2, 3};
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v, 4, i, 6, D3DDP_WAIT), DD_OK);
    ASSERT_EQ(device_->EndScene(), DD_OK);
    int wrong = 0;
    for (s32 py = 0; py < c.scale * c.th; ++py) {
      for (s32 px = 0; px < c.scale * c.tw; ++px) {
        const u32 want = TexNamedTexel(c.u + px / c.scale, c.v + py / c.scale);
        const u16 got = At(c.x + px, c.y + py);
        if (got != want && wrong++ < 4) {
          ADD_FAILURE() << "pixel " << px << "," << py << " shows texel " << ((got >> 5) & 63) << ","
                        << (got >> 11) << ", not " << c.u + px / c.scale << "," << c.v + py / c.scale;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

TEST_F(TexD3D, ModulateAlphaScalesTheTexelsByTheVertexColour) {
  TexSurface white = MakeTexture(TexRgb(0xF800, 0x07E0, 0x001F, 0), 1, 1, [](s32, s32) { return kTexWhite; });
  // Four bits a channel, alpha included: white at alpha 8/15.
  TexSurface half = MakeTexture(TexRgb(0x0F00, 0x00F0, 0x000F, 0xF000), 1, 1, [](s32, s32) { return 0x8FFFu; });
  textures_.push_back(white);
  textures_.push_back(half);
  ASSERT_EQ(device_->BeginScene(), DD_OK);
  Clear();
  Quad(HandleOf(white), 0, 0, 16, 16, 0xFF808080);   // grey vertices
  Quad(HandleOf(white), 20, 0, 36, 16, 0xFFFF0000);  // red vertices
  Quad(HandleOf(white), 40, 0, 56, 16, 0x80FFFFFF);  // half alpha over black
  Quad(HandleOf(half), 60, 0, 76, 16, 0x80FFFFFF);   // texel alpha x vertex alpha
  ASSERT_EQ(device_->EndScene(), DD_OK);
  auto channels = [this](s32 x) {
    const u16 p = At(x, 8);
    return std::vector<int>{(p >> 11) & 31, (p >> 5) & 63, p & 31};
  };
  EXPECT_EQ(channels(8), (std::vector<int>{16, 32, 16}));
  EXPECT_EQ(At(28, 8), kTexRed);
  const std::vector<int> halfWhite = channels(48);
  EXPECT_NEAR(halfWhite[1], 32, 1);
  const std::vector<int> quarter = channels(68);  // 8/15 x 128/255 of white
  EXPECT_NEAR(quarter[1], 17, 1);
}

TEST_F(TexD3D, SixteenBitFormatsWithAndWithoutAlphaShowTheSamePicture) {
  struct Case {
    const char* name;
    DDPIXELFORMAT pf;
    u16 colours[6];  // red, green, blue, white, black, yellow; opaque
  };
  const Case cases[] = {
      {"565", TexRgb(0xF800, 0x07E0, 0x001F, 0), {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000, 0xFFE0}},
      {"1555", TexRgb(0x7C00, 0x03E0, 0x001F, 0x8000), {0xFC00, 0x83E0, 0x801F, 0xFFFF, 0x8000, 0xFFE0}},
      {"4444", TexRgb(0x0F00, 0x00F0, 0x000F, 0xF000), {0xFF00, 0xF0F0, 0xF00F, 0xFFFF, 0xF000, 0xFFF0}},
  };
  std::vector<std::vector<u16>> pictures;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TexSurface t = MakeTexture(c.pf, 3, 2, [&c](s32 x, s32 y) { return c.colours[3 * y + x]; });
    textures_.push_back(t);
    ASSERT_EQ(device_->BeginScene(), DD_OK);
    device_->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATE);
    Clear();
    Quad(HandleOf(t), 0, 0, 48, 32, 0xFFFFFFFF);
    ASSERT_EQ(device_->EndScene(), DD_OK);
    std::vector<u16> seen;
    for (s32 y = 0; y < 2; ++y) {
      for (s32 x = 0; x < 3; ++x) seen.push_back(At(16 * x + 8, 16 * y + 8));
    }
    pictures.push_back(seen);
  }
  const std::vector<u16> want = {kTexRed, kTexGreen, kTexBlue, kTexWhite, kTexBlack, 0xFFE0};
  for (const auto& p : pictures) EXPECT_EQ(p, want);
}

TEST_F(TexD3D, HandlesAreNonZeroAndTexturesUploadOnlyAfterAChange) {
  TexSurface a = MakeTexture(TexPalettised(true), 2, 2, [](s32, s32) { return 0u; });
  TexSurface b = MakeTexture(TexRgb(0xF800, 0x07E0, 0x001F, 0), 2, 2, [](s32, s32) { return kTexBlue; });
  AttachPalette(a.surface, {0xFF0000}, true);
  textures_.push_back(a);
  textures_.push_back(b);
  const D3DTEXTUREHANDLE ha = HandleOf(a);
  EXPECT_NE(ha, 0u);
  EXPECT_NE(HandleOf(b), 0u);
  EXPECT_NE(HandleOf(b), ha);
  EXPECT_EQ(HandleOf(a), ha);  // the same for the texture's life
  D3DTEXTUREHANDLE none = 0;
  EXPECT_EQ(a.texture->GetHandle(nullptr, &none), DDERR_INVALIDPARAMS);

  auto draw = [&]() {
    ASSERT_EQ(device_->BeginScene(), DD_OK);
    Quad(ha, 0, 0, 8, 8, 0xFFFFFFFF);
    ASSERT_EQ(device_->EndScene(), DD_OK);
  };
  const u32 before = D3DTextureUploadCount();
  draw();
  draw();
  draw();
  EXPECT_EQ(D3DTextureUploadCount(), before + 1);
  EXPECT_EQ(At(4, 4), kTexRed);
  // A palette change, new texels, a new key: each is uploaded once.
  IDirectDrawPalette* pal = nullptr;
  ASSERT_EQ(a.surface->GetPalette(&pal), DD_OK);
  PALETTEENTRY green = {0, 255, 0, 0};
  ASSERT_EQ(pal->SetEntries(0, 0, 1, &green), DD_OK);
  pal->Release();
  draw();
  draw();
  EXPECT_EQ(D3DTextureUploadCount(), before + 2);
  EXPECT_EQ(At(4, 4), kTexGreen);
  Write(a.surface, [](s32, s32) { return 1u; });  // entry 1 is black
  draw();
  EXPECT_EQ(D3DTextureUploadCount(), before + 3);
  EXPECT_EQ(At(4, 4), kTexBlack);
  DDCOLORKEY key{1, 1};
  ASSERT_EQ(a.surface->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
  Clear();
  draw();
  draw();
  EXPECT_EQ(D3DTextureUploadCount(), before + 4);

  // A released texture's handle draws with the vertex colours alone.
  textures_[0].Release();
  ASSERT_EQ(device_->BeginScene(), DD_OK);
  Quad(ha, 0, 0, 8, 8, 0xFF0000FF);
  ASSERT_EQ(device_->EndScene(), DD_OK);
  EXPECT_EQ(At(4, 4), kTexBlue);
}

TEST_F(TexD3D, LoadNeedsTheSameSizeAndStorage) {
  TexSurface small = MakeTexture(TexRgb(0xF800, 0x07E0, 0x001F, 0), 2, 2, [](s32, s32) { return 0u; });
  TexSurface big = MakeTexture(TexRgb(0xF800, 0x07E0, 0x001F, 0), 4, 4, [](s32, s32) { return 0u; });
  TexSurface indexed = MakeTexture(TexPalettised(true), 2, 2, [](s32, s32) { return 0u; });
  textures_.push_back(small);
  textures_.push_back(big);
  textures_.push_back(indexed);
  EXPECT_EQ(small.texture->Load(big.texture), D3DERR_TEXTURE_LOAD_FAILED);
  EXPECT_EQ(small.texture->Load(indexed.texture), D3DERR_TEXTURE_LOAD_FAILED);
  EXPECT_EQ(small.texture->Load(nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(TexD3D, ExhaustedVideoMemoryRefusesVideoTexturesAndPlacesOthersInSystemMemory) {
  auto placeOf = [this](DWORD caps, HRESULT* result) {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = d.dwHeight = 256;
    d.ddpfPixelFormat = TexRgb(0xF800, 0x07E0, 0x001F, 0);
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | caps;
    IDirectDrawSurface* s = nullptr;
    *result = dd_->CreateSurface(&d, &s, nullptr);
    if (s == nullptr) return DWORD{0};
    DDSURFACEDESC got{};
    s->GetSurfaceDesc(&got);
    s->Release();
    return got.ddsCaps.dwCaps & (DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY);
  };
  HRESULT r = DD_OK;
  EXPECT_EQ(placeOf(DDSCAPS_ALLOCONLOAD, &r), DDSCAPS_VIDEOMEMORY);
  TearDown();

  MachineProfile p = DefaultMachineProfile();
  p.drivers[1].textureVideoMemoryExhausted = true;
  InstallMachineProfile(p);
  GUID accel = p.drivers[1].guid;
  dd_ = OpenDriver(&accel);
  ASSERT_NE(dd_, nullptr);
  EXPECT_EQ(placeOf(DDSCAPS_ALLOCONLOAD, &r), DDSCAPS_SYSTEMMEMORY);
  EXPECT_EQ(r, DD_OK);
  EXPECT_EQ(placeOf(DDSCAPS_VIDEOMEMORY, &r), 0u);
  EXPECT_EQ(r, DDERR_OUTOFVIDEOMEMORY);
  // The driver still reports its memory free, as the examination saw it.
  DDSCAPS caps{DDSCAPS_TEXTURE};
  DWORD total = 0, free = 0;
  ASSERT_EQ(dd_->GetAvailableVidMem(&caps, &total, &free), DD_OK);
  EXPECT_EQ(free, p.drivers[1].textureMemoryFree);
}

}  // namespace
}  // namespace tarvex
