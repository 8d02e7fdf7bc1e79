// The Direct3D stand-in drawn with OpenGL (Mesa, headless through EGL):
// device and texture-format enumeration, a device on the back buffer with a
// Z-buffer, viewport clears with the background material, transformed-and-lit
// triangles with the Z test, blending and the pixel-centre rule, scenes,
// flips of the drawn frame, and the live-object count after the framework's
// teardown order.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ddraw_fixture.h"
#include "platform/d3d_trace.h"
#include "platform/test_seams.h"
#include "support/files.h"

namespace tarvex {
namespace {

using ddtest::Chain;
using ddtest::CreateChain;
using ddtest::OpenDriver;
using ddtest::Pixel16;
using ddtest::Presented;

// Pixels of the 16-bit mode pack as 5-6-5: red in bits 11-15, green in 5-10, blue in 0-4. Each
// constant is one channel full and the others zero, so full-intensity colours compare exactly.
constexpr u16 kRed = 0xF800;
constexpr u16 kGreen = 0x07E0;
constexpr u16 kBlue = 0x001F;

// Ties rhw to depth, from 1 at z = 0 down to 0.1 at z = 1, so a nearer vertex weighs more in
// interpolation. Specular and texture coordinates stay zero.
D3DTLVERTEX V(float x, float y, float z, D3DCOLOR colour) {
  return D3DTLVERTEX{x, y, z, 1.0f / (1.0f + 9.0f * z), colour, 0, 0.0f, 0.0f};
}

class PlatformD3D : public ::testing::Test {
 protected:
  void SetUp() override {
    // The profile goes in first, because the GUIDs below are copied out of it. The object count is
    // taken before the test makes anything, so TearDown compares against this and not against
    // zero.
    InstallDefaultMachineProfile();
    DDrawSetPresentTargetSize(0, 0);
    baseline_ = DDrawLiveObjectCount();
    accel_ = CurrentMachineProfile().drivers[1].guid;
    hal_ = CurrentMachineProfile().drivers[1].devices[1].guid;
  }
  void TearDown() override {
    // The objects must be released before the count is compared, or every object still held would
    // show as a difference.
    Destroy();
    EXPECT_EQ(DDrawLiveObjectCount(), baseline_);
    DDrawSetPresentTargetSize(0, 0);
    // A test that made another machine leaves this one again for the tests
    // that follow in the process.
    InstallDefaultMachineProfile();
  }

  // What the framework creates in Direct3D mode, at 640 x 480 x 16.
  void Create(bool withZ = true) {
    // A fatal assertion here leaves only this helper, not the test. Whatever was made by then sits
    // in the members, and Destroy releases just those that are set.
    dd_ = OpenDriver(&accel_);
    ASSERT_NE(dd_, nullptr);
    ASSERT_EQ(dd_->QueryInterface(IID_IDirect3D2, reinterpret_cast<void**>(&d3d_)), DD_OK);
    // The mode comes before the chain, since the surfaces take their pixel format from it: after
    // an 8-bit mode CreateDevice refuses the back buffer.
    ASSERT_EQ(dd_->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
    chain_ = CreateChain(dd_, DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY);
    ASSERT_NE(chain_.back, nullptr);
    if (withZ) {
      // 24 bits is one of the two depths the hardware device lists in dwDeviceZBufferBitDepth.
      // With withZ false, z_ stays null and the device has no depth buffer.
      ASSERT_EQ(ddtest::AttachZBuffer(dd_, chain_.back, 640, 480, 24, &z_), DD_OK);
    }
    ASSERT_EQ(ddtest::CreateDeviceOn(d3d_, hal_, chain_.back, &device_), DD_OK);
    ASSERT_EQ(ddtest::AddScreenViewport(d3d_, device_, 640, 480, true, &viewport_), DD_OK);
    ASSERT_EQ(d3d_->CreateMaterial(&ground_, nullptr), DD_OK);
    SetBackground(0.0f, 0.0f, 1.0f);
    // The handle is issued for a particular device, so the device has to exist by now. The
    // viewport then keeps this handle for the rest of the test.
    ASSERT_EQ(ground_->GetHandle(device_, &groundHandle_), DD_OK);
    EXPECT_NE(groundHandle_, 0u);
    ASSERT_EQ(viewport_->SetBackground(groundHandle_), DD_OK);
  }
  // Changes the material behind the handle the viewport already holds, so the next Clear uses the
  // new colour without binding the background again. Needs ground_ to exist.
  void SetBackground(float r, float g, float b) {
    D3DMATERIAL m{};
    m.dwSize = sizeof m;
    m.diffuse = {r, g, b, 1.0f};
    m.dwRampSize = 1;
    ASSERT_EQ(ground_->SetMaterial(&m), DD_OK);
  }
  void Clear() {
    // The right and bottom edges are exclusive, so this covers pixels up to (639, 479).
    D3DRECT all{0, 0, 640, 480};
    ASSERT_EQ(viewport_->Clear(1, &all, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), DD_OK);
  }
  // Takes the vectors by value, so callers can pass braced lists and data() yields the writable
  // pointers the call expects. Works only between BeginScene and EndScene; outside a scene the
  // draw is refused and the assertion fails.
  void Triangles(std::vector<D3DTLVERTEX> v, std::vector<WORD> i) {
    ASSERT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v.data(),
                                            static_cast<DWORD>(v.size()), i.data(),
                                            static_cast<DWORD>(i.size()), D3DDP_WAIT),
              DD_OK);
  }
  // A screen-aligned rectangle [x0, x1) x [y0, y1) of pixels at depth z.
  void Rect(float x0, float y0, float x1, float y1, float z, D3DCOLOR colour) {
    // Integer coordinates are pixel centres, so each edge moves back half a pixel to fall between
    // centres: x0 = 10 and x1 = 20 give edges at 9.5 and 19.5, which enclose centres 10 to 19. The
    // two triangles share the diagonal from corner 0 to corner 2.
    Triangles({V(x0 - 0.5f, y0 - 0.5f, z, colour), V(x1 - 0.5f, y0 - 0.5f, z, colour),
               V(x1 - 0.5f, y1 - 0.5f, z, colour), V(x0 - 0.5f, y1 - 0.5f, z, colour)},
              {0, 1, 2, 0, 2, 3});
  }
  // The framework's teardown order.
  void Destroy() {
    // Objects go before what they were made from: material, viewport and device first, then the
    // surfaces, with the DirectDraw object last. The null checks serve tests that make only some
    // of them.
    if (ground_ != nullptr) ground_->Release();
    if (viewport_ != nullptr) viewport_->Release();
    if (device_ != nullptr) device_->Release();
    if (z_ != nullptr) z_->Release();
    chain_.Release();
    // The mode is restored while the DirectDraw object is still alive to do it.
    if (dd_ != nullptr) dd_->RestoreDisplayMode();
    if (d3d_ != nullptr) d3d_->Release();
    if (dd_ != nullptr) dd_->Release();
    // Cleared so that a second call releases nothing twice.
    ground_ = nullptr;
    viewport_ = nullptr;
    device_ = nullptr;
    z_ = nullptr;
    d3d_ = nullptr;
    dd_ = nullptr;
  }

  s32 baseline_ = 0;
  GUID accel_{};
  GUID hal_{};
  IDirectDraw2* dd_ = nullptr;
  IDirect3D2* d3d_ = nullptr;
  Chain chain_;
  IDirectDrawSurface3* z_ = nullptr;
  IDirect3DDevice2* device_ = nullptr;
  IDirect3DViewport2* viewport_ = nullptr;
  IDirect3DMaterial2* ground_ = nullptr;
  D3DMATERIALHANDLE groundHandle_ = 0;
};

// Holds copies of what the enumeration callback is shown, so the results outlive the call.
struct DeviceSeen {
  std::string name;
  D3DDEVICEDESC hardware;
};

// The context must be a vector of DeviceSeen; the cast cannot check it. Only the hardware
// description is kept, not the emulation one after it. Returning D3DENUMRET_OK asks for the next
// device.
HRESULT CollectDevice(GUID*, char*, char* name, D3DDEVICEDESC* hw, D3DDEVICEDESC*, void* context) {
  static_cast<std::vector<DeviceSeen>*>(context)->push_back({name, *hw});
  return D3DENUMRET_OK;
}

// Keeps each whole pixel format, so a test can check order and contents as well as the number. Its
// context is a vector of DDPIXELFORMAT, unlike CollectDevice's.
HRESULT CountFormat(DDSURFACEDESC* d, void* context) {
  static_cast<std::vector<DDPIXELFORMAT>*>(context)->push_back(d->ddpfPixelFormat);
  return D3DENUMRET_OK;
}

TEST_F(PlatformD3D, TheAcceleratorListsAnEmulationAndAHardwareDevice) {
  // Enumeration needs no mode, surface or device, so Create is not used and the other members stay
  // null.
  dd_ = OpenDriver(&accel_);
  ASSERT_EQ(dd_->QueryInterface(IID_IDirect3D2, reinterpret_cast<void**>(&d3d_)), DD_OK);
  std::vector<DeviceSeen> seen;
  ASSERT_EQ(d3d_->EnumDevices(CollectDevice, &seen), DD_OK);
  ASSERT_EQ(seen.size(), 2u);
  // The emulation device is told apart by its empty hardware colour model. The second entry is the
  // one hal_ names.
  EXPECT_EQ(seen[0].hardware.dcmColorModel, 0u);
  const D3DDEVICEDESC& hw = seen[1].hardware;
  EXPECT_EQ(hw.dcmColorModel, D3DCOLOR_RGB);
  EXPECT_NE(hw.dwFlags & D3DDD_DEVCAPS, 0u);
  EXPECT_NE(hw.dwDevCaps & D3DDEVCAPS_DRAWPRIMTLVERTEX, 0u);
  EXPECT_NE(hw.dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_PERSPECTIVE, 0u);
  EXPECT_NE(hw.dpcTriCaps.dwSrcBlendCaps & D3DPBLENDCAPS_BOTHSRCALPHA, 0u);
  // An exact comparison: both depths and no others.
  EXPECT_EQ(hw.dwDeviceZBufferBitDepth, DDBD_16 | DDBD_24);
}

TEST_F(PlatformD3D, TextureFormatsComeFromTheProfileBeyondAnyCallersCapacity) {
  MachineProfile p = DefaultMachineProfile();
  // Sixteen copies appended to the profile's own four formats make the twenty expected below. The
  // appended ones come last, so indices 0 to 3 still name the original formats.
  for (int i = 0; i < 16; ++i) p.drivers[1].devices[1].textureFormats.push_back(DefaultTextureFormats()[0]);
  InstallMachineProfile(p);
  Create();
  std::vector<DDPIXELFORMAT> formats;
  ASSERT_EQ(device_->EnumTextureFormats(CountFormat, &formats), DD_OK);
  ASSERT_EQ(formats.size(), 20u);
  EXPECT_EQ(formats[0].dwRBitMask, 0xF800u);  // 5:6:5 without alpha first
  EXPECT_EQ(formats[0].dwFlags & DDPF_ALPHAPIXELS, 0u);
  EXPECT_NE(formats[3].dwFlags & DDPF_PALETTEINDEXED8, 0u);
}

TEST_F(PlatformD3D, ClearFillsWithTheBackgroundMaterialAndTheBackBufferLocks) {
  Create();
  Clear();
  EXPECT_EQ(Pixel16(chain_.back, 0, 0), kBlue);
  EXPECT_EQ(Pixel16(chain_.back, 639, 479), kBlue);
  SetBackground(1.0f, 0.0f, 0.0f);
  D3DRECT part{100, 100, 200, 150};
  // Only the target is cleared, and only inside the rectangle: x 100 to 199 and y 100 to 149 turn
  // red, while 99 and 200 keep the earlier blue.
  ASSERT_EQ(viewport_->Clear(1, &part, D3DCLEAR_TARGET), DD_OK);
  EXPECT_EQ(Pixel16(chain_.back, 100, 100), kRed);
  EXPECT_EQ(Pixel16(chain_.back, 199, 149), kRed);
  EXPECT_EQ(Pixel16(chain_.back, 200, 149), kBlue);
  EXPECT_EQ(Pixel16(chain_.back, 99, 100), kBlue);
}

TEST_F(PlatformD3D, TheZTestKeepsTheNearerTriangleWhateverTheOrder) {
  Create();
  ASSERT_EQ(device_->BeginScene(), DD_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_ZENABLE, 1), DD_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, 1), DD_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL), DD_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), DD_OK);
  // Also resets the depth buffer, so the first rectangle at each place is compared with the far
  // plane and not with leftovers.
  Clear();
  // Near red first, far green over it; then far green first, near red over it.
  Rect(100, 100, 300, 200, 0.2f, 0xFFFF0000);
  // This pair overlaps in x 200 to 299, y 150 to 199, which holds the probe (250, 175). The pair
  // below overlaps in x 200 to 299, y 300 to 349, which holds (250, 325).
  Rect(200, 150, 400, 250, 0.8f, 0xFF00FF00);
  Rect(200, 300, 400, 400, 0.8f, 0xFF00FF00);
  Rect(100, 250, 300, 350, 0.2f, 0xFFFF0000);
  ASSERT_EQ(device_->EndScene(), DD_OK);
  EXPECT_EQ(Pixel16(chain_.back, 250, 175), kRed);    // overlap, near drawn first
  EXPECT_EQ(Pixel16(chain_.back, 350, 225), kGreen);  // green alone
  EXPECT_EQ(Pixel16(chain_.back, 250, 325), kRed);    // overlap, near drawn last
  EXPECT_EQ(Pixel16(chain_.back, 350, 380), kGreen);
  EXPECT_EQ(Pixel16(chain_.back, 50, 50), kBlue);     // untouched background

  // With the Z test off the last drawn wins.
  ASSERT_EQ(device_->BeginScene(), DD_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_ZENABLE, 0), DD_OK);
  // At 0.9 this lies behind the red at 0.2, whose depth is still in the buffer as nothing was
  // cleared since. It can show only if the Z test is really off.
  Rect(240, 160, 260, 190, 0.9f, 0xFF00FF00);
  ASSERT_EQ(device_->EndScene(), DD_OK);
  EXPECT_EQ(Pixel16(chain_.back, 250, 175), kGreen);
}

TEST_F(PlatformD3D, PixelCentresViewportClippingAndBlending) {
  Create();
  ASSERT_EQ(device_->BeginScene(), DD_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), DD_OK);
  Clear();
  // Integer coordinates are pixel centres: this covers pixels 10..19 exactly.
  Rect(10, 10, 20, 20, 0.5f, 0xFFFF0000);
  // Half-transparent white over black with source-alpha blending.
  SetBackground(0.0f, 0.0f, 0.0f);
  // Black underneath makes the blended result simply the source colour times its alpha.
  D3DRECT patch{100, 0, 140, 40};
  ASSERT_EQ(viewport_->Clear(1, &patch, D3DCLEAR_TARGET), DD_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1), DD_OK);
  // BOTHSRCALPHA sets both factors, source alpha and one minus source alpha, so no destination
  // blend state is needed.
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_BOTHSRCALPHA), DD_OK);
  Rect(100, 0, 140, 40, 0.5f, 0x80FFFFFF);
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0), DD_OK);
  // A viewport of the top-left quarter clips what is drawn.
  D3DVIEWPORT2 quarter{};
  ASSERT_EQ(viewport_->GetViewport2(&quarter), DD_OK);
  // The clip height follows the screen's shape: 480 / 640 = 0.75.
  EXPECT_FLOAT_EQ(quarter.dvClipY, 0.75f);
  quarter.dwWidth = 320;
  quarter.dwHeight = 240;
  ASSERT_EQ(viewport_->SetViewport2(&quarter), DD_OK);
  // Lit vertices are already in screen coordinates, so the smaller viewport cuts the rectangle and
  // does not shrink it. Of x 300 to 339, y 220 to 259, only x 300 to 319, y 220 to 239 remains.
  Rect(300, 220, 340, 260, 0.5f, 0xFF00FF00);
  ASSERT_EQ(device_->EndScene(), DD_OK);

  EXPECT_EQ(Pixel16(chain_.back, 10, 10), kRed);
  EXPECT_EQ(Pixel16(chain_.back, 19, 19), kRed);
  EXPECT_EQ(Pixel16(chain_.back, 9, 15), kBlue);
  EXPECT_EQ(Pixel16(chain_.back, 20, 15), kBlue);
  EXPECT_EQ(Pixel16(chain_.back, 15, 20), kBlue);
  u16 grey = Pixel16(chain_.back, 120, 20);
  // Alpha 0x80 is 128 / 255, about 0.502. That gives 15.6 of 31 for red and blue and 31.6 of 63
  // for green, with one step allowed for rounding.
  EXPECT_NEAR((grey >> 11) & 31, 16, 1);
  EXPECT_NEAR((grey >> 5) & 63, 32, 1);
  EXPECT_NEAR(grey & 31, 16, 1);
  EXPECT_EQ(Pixel16(chain_.back, 319, 239), kGreen);
  EXPECT_EQ(Pixel16(chain_.back, 320, 239), kBlue);
  EXPECT_EQ(Pixel16(chain_.back, 319, 240), kBlue);
}

TEST_F(PlatformD3D, ColoursInterpolatePerspectiveCorrectlyFromRhw) {
  Create();
  ASSERT_EQ(device_->BeginScene(), DD_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), DD_OK);
  Clear();
  // A horizontal strip from black (near, rhw 1) to white (far, rhw 1/3):
  // half-way on the screen the far end counts a third as much.
  auto v = [](float x, float y, float rhw, D3DCOLOR c) {
    // Unlike V, this sets rhw apart from z, so depth is constant and rhw alone shapes the
    // interpolation.
    return D3DTLVERTEX{x, y, 0.5f, rhw, c, 0, 0.0f, 0.0f};
  };
  Triangles({v(-0.5f, 9.5f, 1.0f, 0xFF000000), v(399.5f, 9.5f, 1.0f / 3, 0xFFFFFFFF),
             v(399.5f, 19.5f, 1.0f / 3, 0xFFFFFFFF), v(-0.5f, 19.5f, 1.0f, 0xFF000000)},
            {0, 1, 2, 0, 2, 3});
  ASSERT_EQ(device_->EndScene(), DD_OK);
  // The strip runs from -0.5 to 399.5, so pixel 200 is half-way across. A quarter of 63 is about
  // 16; plain linear interpolation would give about 32, far outside the tolerance.
  u16 mid = Pixel16(chain_.back, 200, 15);
  // Perspective-correct: t = 0.5 * (1/3) / (0.5 * 1 + 0.5 * 1/3) = 0.25.
  EXPECT_NEAR((mid >> 5) & 63, 16, 2);
}

TEST_F(PlatformD3D, ScenesDoNotNestAndBadDrawsAreRefused) {
  Create();
  std::vector<D3DTLVERTEX> v = {V(0, 0, 0.5f, 0xFFFFFFFF), V(10, 0, 0.5f, 0xFFFFFFFF),
                                V(0, 10, 0.5f, 0xFFFFFFFF)};
  WORD ok[] = {0, 1, 2};
  // Index 3 is one past the last of the three vertices.
  WORD bad[] = {0, 1, 3};
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v.data(), 3, ok, 3, 0),
            D3DERR_SCENE_NOT_IN_SCENE);
  EXPECT_EQ(device_->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
  ASSERT_EQ(device_->BeginScene(), DD_OK);
  EXPECT_EQ(device_->BeginScene(), D3DERR_SCENE_IN_SCENE);
  // From here each call has one wrong argument, so its error code can come only from that. The
  // refusals leave the scene open, and the EndScene after them still succeeds.
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_TLVERTEX, v.data(), 3, bad, 3, 0),
            DDERR_INVALIDPARAMS);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_LINELIST, D3DVT_TLVERTEX, v.data(), 3, ok, 2, 0),
            D3DERR_INVALIDPRIMITIVETYPE);
  EXPECT_EQ(device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, D3DVT_LVERTEX, v.data(), 3, ok, 3, 0),
            D3DERR_INVALIDVERTEXTYPE);
  ASSERT_EQ(device_->EndScene(), DD_OK);
  // States can be set and read outside a scene too.
  DWORD value = 0;
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATEALPHA), DD_OK);
  ASSERT_EQ(device_->GetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, &value), DD_OK);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTBLEND_MODULATEALPHA));
  ASSERT_EQ(device_->SetLightState(D3DLIGHTSTATE_AMBIENT, 0xFF0A0A), DD_OK);
  ASSERT_EQ(device_->GetLightState(D3DLIGHTSTATE_AMBIENT, &value), DD_OK);
  EXPECT_EQ(value, 0xFF0A0Au);
}

TEST_F(PlatformD3D, FlipShowsTheDrawnFrameAndKeepsTheOneBefore) {
  Create();
  // Presents at the frame's own size, so Presented takes frame coordinates directly.
  DDrawSetPresentTargetSize(640, 480);
  Clear();  // blue
  ASSERT_EQ(chain_.front->Flip(chain_.back, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(Presented(320, 240), 0x0000FFu);
  SetBackground(0.0f, 1.0f, 0.0f);
  Clear();  // green
  ASSERT_EQ(chain_.front->Flip(chain_.back, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(Presented(320, 240), 0x00FF00u);
  // The two buffers swap at each flip, so after the second one the back buffer holds the first,
  // blue frame again.
  EXPECT_EQ(Pixel16(chain_.back, 5, 5), kBlue);
  // CPU writes into the back buffer reach the next drawing and flip.
  ddtest::Fill(chain_.back, [](s32 x, s32) { return x < 320 ? kRed : kGreen; });
  ASSERT_EQ(device_->BeginScene(), DD_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), DD_OK);
  // Depth 0 is the nearest, so the rectangle passes whatever depth is stored. The pixels outside
  // it must still be the filled ones, which shows the drawing began from the CPU's bytes.
  Rect(0, 0, 10, 10, 0.0f, 0xFF0000FF);
  ASSERT_EQ(device_->EndScene(), DD_OK);
  ASSERT_EQ(chain_.front->Flip(chain_.back, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(Presented(5, 5), 0x0000FFu);
  EXPECT_EQ(Presented(100, 100), 0xFF0000u);
  EXPECT_EQ(Presented(500, 100), 0x00FF00u);
}

// The input script's grab takes the picture drawn with OpenGL, read back
// at the frame's own size, like the software renderer's.
TEST_F(PlatformD3D, AScriptedGrabSavesTheDrawnFrame) {
  Create();
  DDrawSetPresentTargetSize(640, 480);
  SetBackground(0.0f, 1.0f, 0.0f);
  Clear();
  ASSERT_EQ(device_->BeginScene(), DD_OK);
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE), DD_OK);
  Rect(0, 0, 10, 10, 0.0f, 0xFFFF0000);
  ASSERT_EQ(device_->EndScene(), DD_OK);
  // Started just before the flip, so that this flip is the one grabbed; the null call after it
  // ends the script.
  StartInputScriptForTest("0 grab d3d-grab\n");
  ASSERT_EQ(chain_.front->Flip(chain_.back, DDFLIP_WAIT), DD_OK);
  StartInputScriptForTest(nullptr);
  const std::vector<u8> grab = testing::ReadFileBytes("d3d-grab.ppm");
  // Removed before the assertions, so a failing test leaves no file behind.
  std::filesystem::remove("d3d-grab.ppm");
  const std::string header = "P6\n640 480\n255\n";
  ASSERT_EQ(grab.size(), header.size() + 640u * 480u * 3u);
  EXPECT_EQ(std::string(grab.begin(), grab.begin() + static_cast<long>(header.size())), header);
  auto rgb = [&](std::size_t x, std::size_t y) {
    // Three bytes a pixel, rows top down after the 15-byte header: (10, 5) starts at 15 + 3 * (5 *
    // 640 + 10) = 9645.
    const std::size_t at = header.size() + 3 * (y * 640 + x);
    return static_cast<u32>(grab[at]) << 16 | static_cast<u32>(grab[at + 1]) << 8 | grab[at + 2];
  };
  EXPECT_EQ(rgb(5, 5), 0xFF0000u);
  EXPECT_EQ(rgb(10, 5), 0x00FF00u);
  EXPECT_EQ(rgb(639, 479), 0x00FF00u);
}

TEST_F(PlatformD3D, TheTraceRecordsScenesStatesDrawsAndClearsOnlyWhileOn) {
  Create();
  ASSERT_EQ(device_->BeginScene(), DD_OK);
  // Started after BeginScene, so the trace opens with the render state and not with the scene.
  D3DTraceStart();
  ASSERT_EQ(device_->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR), DD_OK);
  Clear();
  Rect(0, 0, 8, 8, 0.5f, 0xFFFFFFFF);
  ASSERT_EQ(device_->EndScene(), DD_OK);
  std::vector<D3DTraceEvent> trace = D3DTraceStop();
  ASSERT_EQ(trace.size(), 4u);
  EXPECT_EQ(trace[0].kind, D3DTraceEvent::Kind::RenderState);
  EXPECT_EQ(trace[0].state, static_cast<u32>(D3DRENDERSTATE_TEXTUREMAG));
  EXPECT_EQ(trace[1].kind, D3DTraceEvent::Kind::Clear);
  EXPECT_EQ(trace[1].value, static_cast<u32>(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER));
  EXPECT_EQ(trace[2].kind, D3DTraceEvent::Kind::Draw);
  // A draw is recorded with the filter in force at that moment, besides its vertices and indices.
  EXPECT_EQ(trace[2].magFilter, static_cast<u32>(D3DFILTER_LINEAR));
  EXPECT_EQ(trace[2].vertices.size(), 4u);
  EXPECT_EQ(trace[2].indices, (std::vector<u16>{0, 1, 2, 0, 2, 3}));
  EXPECT_EQ(trace[3].kind, D3DTraceEvent::Kind::EndScene);
  // Off again: nothing more is kept.
  ASSERT_EQ(device_->BeginScene(), DD_OK);
  ASSERT_EQ(device_->EndScene(), DD_OK);
  EXPECT_FALSE(D3DTraceOn());
  // The first stop handed over its events, so a second one has nothing to return.
  EXPECT_TRUE(D3DTraceStop().empty());
}

TEST_F(PlatformD3D, ClearWithoutAZBufferIgnoresTheDepthPart) {
  Create(false);
  Clear();
  EXPECT_EQ(Pixel16(chain_.back, 1, 1), kBlue);
  // A value the call must overwrite, so the zero below is known to come from the device.
  DWORD z = 99;
  ASSERT_EQ(device_->GetRenderState(D3DRENDERSTATE_ZENABLE, &z), DD_OK);
  EXPECT_EQ(z, 0u);
}

TEST_F(PlatformD3D, DevicesNeedA3DSurfaceOfTheirDriver) {
  dd_ = OpenDriver(&accel_);
  ASSERT_EQ(dd_->QueryInterface(IID_IDirect3D2, reinterpret_cast<void**>(&d3d_)), DD_OK);
  // An 8-bit mode makes the chain's surfaces palettised, which a device cannot draw on.
  ASSERT_EQ(dd_->SetDisplayMode(640, 480, 8, 0, 0), DD_OK);
  chain_ = CreateChain(dd_, DDSCAPS_3DDEVICE);
  // CreateDevice takes the first surface interface. The query adds a reference, which must be
  // released here or the live-object count in TearDown would be off.
  IDirectDrawSurface* v1 = nullptr;
  ASSERT_EQ(chain_.back->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&v1)), DD_OK);
  EXPECT_EQ(d3d_->CreateDevice(hal_, v1, &device_), DDERR_INVALIDPIXELFORMAT);  // 8 bits
  GUID unknown = hal_;
  // One bit away from a real device's GUID. The surface is still 8 bits deep, so this error also
  // shows that the GUID is checked before the pixel format.
  unknown.Data2 ^= 1;
  EXPECT_EQ(d3d_->CreateDevice(unknown, v1, &device_), D3DERR_INVALID_DEVICE);
  // Neither refusal may set the pointer, since Destroy would release whatever it held.
  EXPECT_EQ(device_, nullptr);
  v1->Release();
}

}  // namespace
}  // namespace tarvex
