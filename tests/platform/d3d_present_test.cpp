// Frames the Direct3D stand-in drew, shown in the game's window (Mesa,
// headless through EGL): the flip draws the back buffer's own texture into
// the window, scaled with the aspect kept, and reads nothing back; the
// window shows exactly what a read-back of the frame would show through the
// CPU reference. Pixels reach the CPU only when asked for (a lock, a grab),
// and bytes the CPU wrote since the drawing are what the flip shows. The
// draw path keeps the state it sent from draw to draw: draws after a flip,
// a clear or a change of target come out as they would with every state
// sent afresh, and the buffers the draws stream through wrap and grow.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ddraw_fixture.h"
#include "platform/d3d.h"
#include "platform/d3d_trace.h"
#include "platform/ddraw.h"
#include "platform/machine_profile.h"
#include "platform/test_seams.h"
#include "platform/win32.h"

namespace tarvex {
namespace {

using ddtest::Chain;
using ddtest::CreateChain;
using ddtest::OpenDriver;
using ddtest::Pixel16;

D3DTLVERTEX D3DPresentVertex(float x, float y, float z, D3DCOLOR colour) {
  return D3DTLVERTEX{x, y, z, 1.0f, colour, 0, 0.0f, 0.0f};
}

// The framework's Direct3D objects at 640 x 480 x 16 on the accelerator,
// cooperating with a window of the game when one is asked for.
class PlatformD3DPresent : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDefaultMachineProfile();
    DDrawSetPresentTargetSize(0, 0);
    baseline_ = DDrawLiveObjectCount();
  }
  void TearDown() override {
    Close();
    DDrawCaptureWindowPresents(false);
    DDrawPresentWithIntegerMapping(false);
    DDrawSetPresentTargetSize(0, 0);
    InstallDefaultMachineProfile();
    EXPECT_EQ(DDrawLiveObjectCount(), baseline_);
  }

  // `windowWidth` 0: no window.
  void Open(s32 windowWidth, s32 windowHeight, bool rgb555 = false) {
    MachineProfile p = DefaultMachineProfile();
    p.drivers[1].sixteenBitAs555 = rgb555;
    InstallMachineProfile(p);
    GUID accel = p.drivers[1].guid;
    GUID hal = p.drivers[1].devices[1].guid;
    dd_ = OpenDriver(&accel);
    ASSERT_NE(dd_, nullptr);
    if (windowWidth > 0) {
      hwnd_ = ddtest::GameWindow(windowWidth, windowHeight);
      ASSERT_NE(hwnd_, nullptr);
      ASSERT_EQ(dd_->SetCooperativeLevel(hwnd_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWMODEX), DD_OK);
    }
    ASSERT_EQ(dd_->QueryInterface(IID_IDirect3D2, reinterpret_cast<void**>(&d3d_)), DD_OK);
    ASSERT_EQ(dd_->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    // The mode gives the window its own size; the player may then make the
    // window any size and shape, which the frame is scaled into.
    if (windowWidth > 0) SDL_SetWindowSize(SdlWindowOf(hwnd_), windowWidth, windowHeight);
    chain_ = CreateChain(dd_, DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY);
    ASSERT_NE(chain_.back, nullptr);
    ASSERT_EQ(ddtest::AttachZBuffer(dd_, chain_.back, 640, 480, 16, &z_), DD_OK);
    ASSERT_EQ(ddtest::CreateDeviceOn(d3d_, hal, chain_.back, &device_), DD_OK);
    ASSERT_EQ(ddtest::AddScreenViewport(d3d_, device_, 640, 480, true, &viewport_), DD_OK);
    ASSERT_EQ(d3d_->CreateMaterial(&ground_, nullptr), DD_OK);
    SetBackground(0.0f, 0.0f, 0.0f);
    D3DMATERIALHANDLE handle = 0;
    ASSERT_EQ(ground_->GetHandle(device_, &handle), DD_OK);
    ASSERT_EQ(viewport_->SetBackground(handle), DD_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), DD_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_BOTHSRCALPHA), DD_OK);
  }
  void Close() {
    auto release = [](auto*& p) {
      if (p != nullptr) p->Release();
      p = nullptr;
    };
    release(ground_);
    release(viewport_);
    release(device_);
    release(z_);
    chain_.Release();
    if (dd_ != nullptr) {
      dd_->RestoreDisplayMode();
      dd_->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    }
    release(d3d_);
    release(dd_);
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }
  void SetBackground(float r, float g, float b) {
    D3DMATERIAL m{};
    m.dwSize = sizeof m;
    m.diffuse = {r, g, b, 1.0f};
    m.dwRampSize = 1;
    ASSERT_EQ(ground_->SetMaterial(&m), DD_OK);
  }
  void Clear(D3DRECT rect = {0, 0, 640, 480}) {
    ASSERT_EQ(viewport_->Clear(1, &rect, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), DD_OK);
  }
  void Draw(D3DPRIMITIVETYPE type, std::vector<D3DTLVERTEX> v, std::vector<WORD> i) {
    ASSERT_EQ(device_->DrawIndexedPrimitive(type, D3DVT_TLVERTEX, v.data(), static_cast<DWORD>(v.size()),
                                            i.data(), static_cast<DWORD>(i.size()), D3DDP_WAIT),
              DD_OK);
  }
  // Pixels [x0, x1) x [y0, y1) at depth z.
  void Rect(float x0, float y0, float x1, float y1, float z, D3DCOLOR colour) {
    Draw(D3DPT_TRIANGLELIST,
         {D3DPresentVertex(x0 - 0.5f, y0 - 0.5f, z, colour), D3DPresentVertex(x1 - 0.5f, y0 - 0.5f, z, colour),
          D3DPresentVertex(x1 - 0.5f, y1 - 0.5f, z, colour), D3DPresentVertex(x0 - 0.5f, y1 - 0.5f, z, colour)},
         {0, 1, 2, 0, 2, 3});
  }
  // A frame in which every value of every channel occurs: red rises to the
  // right, green down, blue along the diagonal, with a half-transparent
  // band over it.
  void DrawGradients() {
    Clear();
    ASSERT_EQ(device_->BeginScene(), DD_OK);
    Draw(D3DPT_TRIANGLELIST,
         {D3DPresentVertex(-0.5f, -0.5f, 0.5f, 0xFF000000), D3DPresentVertex(639.5f, -0.5f, 0.5f, 0xFFFF007F),
          D3DPresentVertex(639.5f, 479.5f, 0.5f, 0xFFFFFFFF), D3DPresentVertex(-0.5f, 479.5f, 0.5f, 0xFF00FF7F)},
         {0, 1, 2, 0, 2, 3});
    ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1), DD_OK);
    Rect(100, 200, 540, 260, 0.2f, 0x80336699);
    ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0), DD_OK);
    ASSERT_EQ(device_->EndScene(), DD_OK);
  }
  // Flips; the window's picture, read back from the window.
  PresentedImage FlipShown() {
    DDrawCaptureWindowPresents(true);
    EXPECT_EQ(chain_.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    DDrawCaptureWindowPresents(false);
    return DDrawLastPresentedImage();
  }

  s32 baseline_ = 0;
  HWND hwnd_ = nullptr;
  IDirectDraw2* dd_ = nullptr;
  IDirect3D2* d3d_ = nullptr;
  Chain chain_;
  IDirectDrawSurface3* z_ = nullptr;
  IDirect3DDevice2* device_ = nullptr;
  IDirect3DViewport2* viewport_ = nullptr;
  IDirect3DMaterial2* ground_ = nullptr;
};

// The first pixel where two pictures differ, described, or "".
std::string D3DPresentFirstDifference(const PresentedImage& a, const PresentedImage& b) {
  if (a.width != b.width || a.height != b.height) return "the sizes differ";
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    if (a.pixels[i] != b.pixels[i]) {
      char text[96];
      std::snprintf(text, sizeof text, "at (%zu, %zu): %06x against %06x", i % static_cast<size_t>(a.width),
                    i / static_cast<size_t>(a.width), a.pixels[i], b.pixels[i]);
      return text;
    }
  }
  return "";
}

TEST_F(PlatformD3DPresent, TheWindowShowsTheDrawnFrameAsAReadBackWouldWithoutOne) {
  struct Case {
    s32 width, height;
    bool rgb555;
    bool integerMapping;
  };
  // The frame's size, larger and smaller windows of other shapes, at both
  // 16-bit formats, with both ways of finding the frame pixel.
  const Case cases[] = {{640, 480, false, false}, {1024, 768, false, false}, {777, 333, false, true},
                        {500, 700, true, false},  {640, 480, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + (c.rgb555 ? " 5-5-5" : " 5-6-5") +
                 (c.integerMapping ? ", integer mapping" : ""));
    Open(c.width, c.height, c.rgb555);
    DDrawPresentWithIntegerMapping(c.integerMapping);
    DrawGradients();
    const u32 before = D3DReadBackCount();
    const PresentedImage shown = FlipShown();
    EXPECT_EQ(D3DReadBackCount(), before) << "the flip read the frame back";
    ASSERT_TRUE(shown.fromWindow);

    // The same frame again, presented through the CPU from its bytes read
    // back: the reference picture.
    DrawGradients();
    DDrawSetPresentTargetSize(c.width, c.height);
    ASSERT_EQ(chain_.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    DDrawSetPresentTargetSize(0, 0);
    EXPECT_EQ(D3DReadBackCount(), before + 1);
    const PresentedImage& reference = DDrawLastPresentedImage();
    ASSERT_FALSE(reference.fromWindow);
    EXPECT_EQ(D3DPresentFirstDifference(shown, reference), "");
    Close();
  }
}

TEST_F(PlatformD3DPresent, PixelsReachTheCpuOnlyWhenAskedAndCpuWritesAreShown) {
  Open(640, 480);
  SetBackground(0.0f, 0.0f, 1.0f);
  Clear();
  ASSERT_EQ(device_->BeginScene(), DD_OK);
  Rect(10, 10, 20, 20, 0.5f, 0xFFFF0000);
  ASSERT_EQ(device_->EndScene(), DD_OK);
  const u32 start = D3DReadBackCount();
  for (int i = 0; i < 3; ++i) FlipShown();  // flips alone: nothing read back
  EXPECT_EQ(D3DReadBackCount(), start);

  // The drawn frame is the front again: a lock reads it back, once.
  EXPECT_EQ(Pixel16(chain_.front, 15, 15), 0xF800);
  EXPECT_EQ(Pixel16(chain_.front, 5, 5), 0x001F);
  EXPECT_EQ(D3DReadBackCount(), start + 1);
  EXPECT_EQ(Pixel16(chain_.front, 25, 25), 0x001F);
  EXPECT_EQ(D3DReadBackCount(), start + 1);

  // A scripted grab reads the frame it saves back.
  SetBackground(0.0f, 1.0f, 0.0f);
  Clear();
  StartInputScriptForTest("0 grab d3d-present-grab\n");
  FlipShown();
  StartInputScriptForTest(nullptr);
  EXPECT_EQ(D3DReadBackCount(), start + 2);
  EXPECT_TRUE(std::filesystem::remove("d3d-present-grab.ppm"));

  // Bytes the CPU writes over a drawn frame are what the flip shows, and
  // the next drawing goes over them.
  SetBackground(1.0f, 0.0f, 0.0f);
  Clear();
  ddtest::Fill(chain_.back, [](s32 x, s32) { return x < 320 ? 0x07E0u : 0x001Fu; });
  PresentedImage shown = FlipShown();
  EXPECT_EQ(shown.pixels[100 * 640 + 100], 0x00FF00u);
  EXPECT_EQ(shown.pixels[100 * 640 + 500], 0x0000FFu);
  ddtest::Fill(chain_.back, [](s32, s32) { return 0x001Fu; });
  ASSERT_EQ(device_->BeginScene(), DD_OK);
  Rect(0, 0, 10, 10, 0.5f, 0xFFFF0000);
  ASSERT_EQ(device_->EndScene(), DD_OK);
  shown = FlipShown();
  EXPECT_EQ(shown.pixels[5 * 640 + 5], 0xFF0000u);
  EXPECT_EQ(shown.pixels[100 * 640 + 100], 0x0000FFu);
}

// Draws whose state matches the draw before come after things that change
// the context's state behind the device: a flip into the window (which
// draws with blending and the depth test off and its own scissor), a
// partial clear (its own scissor), a new target after the flip. Each must
// still come out with its own state.
TEST_F(PlatformD3DPresent, StateKeptBetweenDrawsSurvivesFlipsClearsAndTargets) {
  Open(640, 480);
  SetBackground(0.0f, 0.0f, 0.0f);
  auto scene = [&] {
    ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1), DD_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_ZENABLE, 1), DD_OK);
    ASSERT_EQ(device_->BeginScene(), DD_OK);
    Rect(0, 0, 100, 100, 0.5f, 0x80FFFFFF);  // grey over black
    Rect(50, 50, 150, 150, 0.7f, 0xFFFF0000);  // behind the first where they overlap
    ASSERT_EQ(device_->EndScene(), DD_OK);
  };
  Clear();
  scene();
  FlipShown();
  // The other buffer, after the window's drawing, then a clear of a corner
  // alone.
  Clear();
  Clear({0, 0, 8, 8});
  scene();
  for (IDirectDrawSurface3* s : {chain_.back, chain_.front}) {
    const u16 grey = Pixel16(s, 20, 20);
    EXPECT_NEAR((grey >> 11) & 31, 16, 1) << "blending was lost";
    EXPECT_EQ(Pixel16(s, 75, 75), Pixel16(s, 20, 20)) << "the depth test was lost";
    EXPECT_EQ(Pixel16(s, 120, 120), 0xF800) << "the draw was clipped by another scissor";
  }
}

TEST_F(PlatformD3DPresent, StripsFansAndStreamedDrawsCoverWhatTheirListsCover) {
  Open(0, 0);
  Clear();
  ASSERT_EQ(device_->BeginScene(), DD_OK);
  // The same square [10, 30) x [10, 30) as a strip, then as a fan.
  auto v = [](float x, float y, D3DCOLOR c) { return D3DPresentVertex(x - 0.5f, y - 0.5f, 0.5f, c); };
  Draw(D3DPT_TRIANGLESTRIP, {v(10, 10, 0xFFFF0000), v(30, 10, 0xFFFF0000), v(10, 30, 0xFFFF0000),
                             v(30, 30, 0xFFFF0000)},
       {0, 1, 2, 3});
  Draw(D3DPT_TRIANGLEFAN, {v(50, 10, 0xFF00FF00), v(70, 10, 0xFF00FF00), v(70, 30, 0xFF00FF00),
                           v(50, 30, 0xFF00FF00)},
       {0, 1, 2, 3});
  // Many small draws, more vertices than the draws' buffer holds, each
  // naming its own vertices from the middle of its array, then one draw
  // larger than that buffer.
  std::vector<D3DTLVERTEX> many;
  for (int i = 0; i < 64; ++i) many.push_back(v(0, 0, 0));
  for (int k = 0; k < 600; ++k) {
    const float x = static_cast<float>(k % 60 * 10);
    const float y = static_cast<float>(100 + k / 60 * 10);
    const D3DCOLOR c = 0xFF000000u | static_cast<u32>(k) * 0x010203u;
    std::vector<D3DTLVERTEX> vertices = many;
    vertices.insert(vertices.end(), {v(x, y, c), v(x + 10, y, c), v(x + 10, y + 10, c), v(x, y + 10, c)});
    Draw(D3DPT_TRIANGLELIST, vertices, {64, 65, 66, 64, 66, 67});
  }
  std::vector<D3DTLVERTEX> large(40000, v(0, 0, 0));
  large.insert(large.end(), {v(600, 300, 0xFFFFFFFF), v(640, 300, 0xFFFFFFFF), v(640, 340, 0xFFFFFFFF),
                             v(600, 340, 0xFFFFFFFF)});
  Draw(D3DPT_TRIANGLELIST, large, {40000, 40001, 40002, 40000, 40002, 40003});
  ASSERT_EQ(device_->EndScene(), DD_OK);

  struct Expect {
    s32 x, y;
    u16 pixel;
  };
  const Expect expects[] = {
      {10, 10, 0xF800}, {29, 29, 0xF800}, {29, 10, 0xF800}, {10, 29, 0xF800}, {30, 20, 0x0000}, {20, 9, 0x0000},
      {50, 10, 0x07E0}, {69, 29, 0x07E0}, {69, 10, 0x07E0}, {50, 29, 0x07E0}, {70, 20, 0x0000},
      {620, 320, 0xFFFF}, {599, 320, 0x0000},
  };
  for (const Expect& e : expects) {
    EXPECT_EQ(Pixel16(chain_.back, e.x, e.y), e.pixel) << "at " << e.x << ", " << e.y;
  }
  for (int k = 0; k < 600; k += 37) {
    const u32 c = static_cast<u32>(k) * 0x010203u;
    const u16 want = static_cast<u16>((((c >> 16) & 255) * 31 + 127) / 255 << 11 |
                                      (((c >> 8) & 255) * 63 + 127) / 255 << 5 | ((c & 255) * 31 + 127) / 255);
    EXPECT_EQ(Pixel16(chain_.back, k % 60 * 10 + 5, 100 + k / 60 * 10 + 5), want) << "draw " << k;
  }
}

}  // namespace
}  // namespace tarvex
