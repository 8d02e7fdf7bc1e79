// Creation of the framework in both modes, its pixel-format globals, its
// failures, and the teardown that leaves no object alive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/framework.h"
#include "display/surface_services.h"
#include "display_fixture.h"

namespace tarvex {
namespace {

using testing::AcceleratorProfile;
using testing::DisplayTest;
using testing::SoftwareOnlyProfile;

// Builds the seventeen lines "...D3DAppDestroy->0" to "...D3DAppDestroy->16", the upper bound
// being inclusive. The tests compare them with the whole log, so a teardown that skips, repeats or
// adds a line fails.
std::vector<std::string> DestroyLines() {
  std::vector<std::string> lines;
  for (int i = 0; i <= 16; ++i) lines.push_back("...D3DAppDestroy->" + std::to_string(i));
  return lines;
}

class FrameworkTest : public DisplayTest {};

// Takes the pointer by reference so that the caller's own slot is cleared, not a copy. The object
// must not be null, as Release is called without a check. Clearing the slot keeps a later teardown
// from releasing the same object again.
template <typename T>
void ReleaseAndNull(T*& object) {
  object->Release();
  object = nullptr;
}

TEST_F(FrameworkTest, SoftwareCreationStepsAndTeardown) {
  Examine(SoftwareOnlyProfile());
  ASSERT_EQ(CreateD3DApp(nullptr), 1);
  // A pitch of 640 is 320 pixels of two bytes each. The shifts are the positions of the lowest set
  // bits of the masks: f800 starts at bit 11, 7e0 at bit 5 and 1f at bit 0.
  EXPECT_TRUE(LinesInOrder({"CreateD3DApp", "D3DAppCreateFromHWND",
                            "SYSTEM : OnlySystemMemory status SYSTEM MEMORY ONLY.", "SetDisplayMode 0",
                            "SetDisplayMode 1", "D3DAppICreateBuffers", "D3DAppISetRenderState->0...1",
                            "D3DAppGetRenderState", "InitSoftwareRenderer->0", "ddsd.lPitch=640",
                            "SOFTRENDER : Bit's per pixel set to 16.",
                            "SOFTRENDER : RGB shifts - R<<11, G<<5, B<<0.",
                            "SOFTRENDER : RGB masks - R&f800, G&7e0, B&1f.", "InitSoftwareRenderer->1"}));
  // No device, viewport or Z-buffer, and no render state applied.
  EXPECT_FALSE(HasLine("D3DAppSetRenderState"));
  // The Direct3D pointers must stay null in software mode, while the front and back buffers
  // checked further down exist in both modes.
  EXPECT_EQ(d3dappi.lpD3D, nullptr);
  EXPECT_EQ(d3dappi.lpD3DDevice, nullptr);
  EXPECT_EQ(d3dappi.lpZBuffer, nullptr);
  EXPECT_EQ(d3dappi.OnlySystemMemory, 1);
  EXPECT_EQ(d3dappi.bRenderingIsOK, 1);
  EXPECT_EQ(d3dappi.ClientWidth, 320);
  EXPECT_EQ(d3dappi.ClientHeight, 240);
  EXPECT_NE(d3dappi.lpFrontBuffer, nullptr);
  EXPECT_NE(d3dappi.lpBackBuffer, nullptr);

  // Restarts the log, so that the comparison after the teardown sees none of the creation's lines.
  FirstLogMessage = 1;
  EXPECT_EQ(D3DAppDestroy(), 1);
  EXPECT_EQ(LogLines(), DestroyLines());
  // Compared with the count from before the test rather than with zero, so objects that existed
  // already are not taken for leaks.
  EXPECT_EQ(DDrawLiveObjectCount(), liveBefore);
  EXPECT_EQ(d3dappi.lpDD, nullptr);
  EXPECT_EQ(d3dappi.bRenderingIsOK, 0);
  EXPECT_EQ(d3dappi.hwnd, nullptr);
  // A second teardown only logs its steps.
  FirstLogMessage = 1;
  // Every pointer is null by now, so each step has to cope with having nothing to release and
  // still log its line and report success.
  EXPECT_EQ(D3DAppDestroy(), 1);
  EXPECT_EQ(LogLines(), DestroyLines());
}

// The clean-up releases the framework and leaves the quit message, which a
// message loop run afterwards ends on.
TEST_F(FrameworkTest, CleanUpAndQuitReleasesEverythingAndPostsTheQuit) {
  Examine(SoftwareOnlyProfile());
  ASSERT_EQ(CreateD3DApp(nullptr), 1);
  MSG msg{};
  // Empties the queue of whatever the creation posted. Otherwise the single GetMessageA further
  // down could return one of those messages instead of the quit.
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  AppCleanUpAndQuit();
  EXPECT_EQ(myglobs.bQuit, 1);
  EXPECT_EQ(d3dappi.lpDD, nullptr);
  EXPECT_EQ(DDrawLiveObjectCount(), liveBefore);
  // GetMessageA returns 0 for WM_QUIT alone. The exit code given with the quit arrives in wParam.
  EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, WPARAM{0});
}

TEST_F(FrameworkTest, Direct3DCreationStepsAndTeardown) {
  Examine(DefaultMachineProfile());
  // The renderer is chosen before the creation starts. The test stops here if it is not Direct3D,
  // because the rest uses the device, the viewport and the Z-buffer.
  ASSERT_EQ(RenderMode, RENDER_D3D);
  ASSERT_EQ(CreateD3DApp(nullptr), 1);
  // InitSoftwareRenderer runs in Direct3D mode too and reads the back buffer's layout: 640 pixels
  // of two bytes give the pitch of 1280. D3DAppISetRenderState is expected twice, the second time
  // after the application's state has been set.
  EXPECT_TRUE(LinesInOrder({"CreateD3DApp", "D3DAppCreateFromHWND",
                            "SYSTEM : OnlySystemMemory status VIDEO MEMORY ONLY.", "SetDisplayMode 0",
                            "SetDisplayMode 1", "D3DAppICreateBuffers", "DIRECT 3D Texture Format 0.",
                            "DIRECT 3D Texture Format 3.", "D3DAppISetRenderState->0...1",
                            "D3DAppGetRenderState", "D3DAppSetRenderState", "D3DAppISetRenderState->0...1",
                            "InitSoftwareRenderer->0", "ddsd.lPitch=1280",
                            "SOFTRENDER : Bit's per pixel set to 16.", "InitSoftwareRenderer->1"}));
  EXPECT_FALSE(HasLine("Could not fit the rendering surfaces in video memory for this hardware device."));
  EXPECT_TRUE(boxes.empty());
  ASSERT_NE(d3dappi.lpD3DDevice, nullptr);
  ASSERT_NE(d3dappi.lpD3DViewport, nullptr);
  ASSERT_NE(d3dappi.lpZBuffer, nullptr);
  EXPECT_EQ(d3dappi.bZBufferInVideo, 1);
  // Four formats are numbered 0 to 3, which is why the log above is searched for formats 0 and 3.
  EXPECT_EQ(PC.D3D->NumTextureFormats, 4);

  // The device lists 16- and 24-bit depths: the deeper one.
  DDSURFACEDESC z;
  // The description goes in uninitialised, so the helper has to fill in dwSize itself before
  // DirectDraw will accept it.
  ASSERT_EQ(D3DAppIGetSurfDesc(&z, d3dappi.lpZBuffer), DD_OK);
  EXPECT_EQ(z.dwZBufferBitDepth, 24u);

  D3DVIEWPORT2 v = {};
  // Direct3D checks dwSize to tell which version of the structure it was given, so it must be set
  // before the call.
  v.dwSize = sizeof v;
  ASSERT_EQ(d3dappi.lpD3DViewport->GetViewport2(&v), D3D_OK);
  EXPECT_EQ(v.dwWidth, 640u);
  EXPECT_EQ(v.dwHeight, 480u);
  // The clip volume is 2 wide and 2 * 480 / 640 = 1.5 high, centred on the origin: x runs from -1
  // to 1 and y from 0.75 down to -0.75. This keeps the scale equal in both directions.
  EXPECT_FLOAT_EQ(v.dvClipX, -1.0f);
  EXPECT_FLOAT_EQ(v.dvClipY, 0.75f);
  EXPECT_FLOAT_EQ(v.dvClipWidth, 2.0f);
  EXPECT_FLOAT_EQ(v.dvClipHeight, 1.5f);
  EXPECT_FLOAT_EQ(v.dvMaxZ, 1.0f);

  // The application's state, then the fixed states.
  struct State {
    D3DRENDERSTATETYPE state;
    DWORD value;
  };
  // These values are read back from the device, not from the framework's own record, so they show
  // that the states really reached it.
  const State states[] = {
      {D3DRENDERSTATE_TEXTUREPERSPECTIVE, 1}, {D3DRENDERSTATE_DITHERENABLE, 1},
      {D3DRENDERSTATE_SPECULARENABLE, 0},     {D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD},
      {D3DRENDERSTATE_ZENABLE, 1},            {D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL},
      {D3DRENDERSTATE_CULLMODE, D3DCULL_NONE}, {D3DRENDERSTATE_SRCBLEND, D3DBLEND_BOTHSRCALPHA},
      {D3DRENDERSTATE_TEXTUREADDRESS, D3DTADDRESS_CLAMP},
      {D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATEALPHA},
      {D3DRENDERSTATE_ALPHABLENDENABLE, 1},
  };
  for (const State& s : states) {
    // Starts from a value no state in the table has. A getter that wrote nothing would otherwise
    // pass for the states expected to be 0.
    DWORD value = 0xDEAD;
    EXPECT_EQ(d3dappi.lpD3DDevice->GetRenderState(s.state, &value), D3D_OK);
    EXPECT_EQ(value, s.value) << s.state;
  }
  DWORD fogMode = 0xDEAD;
  // The result is not checked here; the odd starting value shows up below if the call wrote
  // nothing, since D3DFOG_NONE is itself 0.
  d3dappi.lpD3DDevice->GetLightState(D3DLIGHTSTATE_FOGMODE, &fogMode);
  EXPECT_EQ(fogMode, static_cast<DWORD>(D3DFOG_NONE));

  FirstLogMessage = 1;
  D3DAppDestroy();
  // The same seventeen lines as in software mode: the steps are logged whether or not there is a
  // device to release.
  EXPECT_EQ(LogLines(), DestroyLines());
  EXPECT_EQ(DDrawLiveObjectCount(), liveBefore);
  EXPECT_EQ(d3dappi.lpD3D, nullptr);
  EXPECT_EQ(d3dappi.lpD3DViewport, nullptr);
}

TEST_F(FrameworkTest, BackBufferFormatGivesTheSoftwareDepthAndPitch) {
  // One display mode and the layout expected from it. The padding is in bytes per row, while
  // twidth counts pixels with the padding included: 320 * 2 + 64 = 704 bytes, or 352 pixels, for
  // the padded case.
  struct Case {
    const char* what;
    ModeRecord mode;
    bool sixteenAs555;
    LONG padding;
    s32 sbpp, twidth;
    const char* shifts;
    s32 palettised;
  };
  // The order of the rows matters. The 8-bit case expects the shifts left by the padded 5-6-5
  // case, so placed after a 5-5-5 case it would have to expect R<<10 instead.
  const Case cases[] = {
      {"5-6-5", {640, 480, 16}, false, 0, 16, 640, "SOFTRENDER : RGB shifts - R<<11, G<<5, B<<0.", 0},
      {"16 bits as 5-5-5", {640, 480, 16}, true, 0, 15, 640,
       "SOFTRENDER : RGB shifts - R<<10, G<<5, B<<0.", 0},
      {"15 bits", {400, 300, 15}, false, 0, 15, 400, "SOFTRENDER : RGB shifts - R<<10, G<<5, B<<0.", 0},
      {"padded rows", {320, 240, 16}, false, 64, 16, 352, "SOFTRENDER : RGB shifts - R<<11, G<<5, B<<0.",
       0},
      // No masks: the shifts of the call before are logged again.
      {"8 bits", {320, 200, 8}, false, 0, 8, 320, "SOFTRENDER : RGB shifts - R<<11, G<<5, B<<0.", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProfileDriver primary = PrimaryDisplayDriver();
    // The mode still calls itself 16 bits deep, but its green mask has five bits. SBPP must then
    // be 15, so the depth follows the masks and not the mode's number.
    primary.sixteenBitAs555 = c.sixteenAs555;
    primary.pitchPadding = c.padding;
    // Several cases expect the same shifts line. Without a fresh log, HasLine could find the one
    // an earlier case wrote.
    FirstLogMessage = 1;
    Examine(MachineProfile{{primary}});
    // The override comes after Examine and before CreateD3DApp, which then starts in this mode
    // instead of the default one.
    ASSERT_EQ(XQOverrideDisplayMode(c.mode.w, c.mode.h, c.mode.bpp), 1);
    ASSERT_EQ(CreateD3DApp(nullptr), 1);
    EXPECT_EQ(SBPP, c.sbpp);
    EXPECT_EQ(TWIDTH, c.twidth);
    // Two bytes per pixel are assumed at each depth. The 8-bit case has 320 pixels in a row and
    // still expects a TPITCH of 640.
    EXPECT_EQ(TPITCH, 2 * c.twidth);
    EXPECT_EQ(bBackBufferPalettized, c.palettised);
    // A palette exists exactly when the back buffer is palettised, so code using lpPalette must
    // allow for null in the other modes.
    EXPECT_EQ(lpPalette != nullptr, c.palettised == 1);
    EXPECT_TRUE(HasLine(c.shifts));
    D3DAppDestroy();
    EXPECT_EQ(DDrawLiveObjectCount(), liveBefore);
    ReleaseAll();
  }
}

// Creation failures undo everything and tell the user why.
TEST_F(FrameworkTest, FailedCreationReleasesEverythingAndReports) {
  ProfileDevice noZ = HardwareDevice();
  // The device does offer a Z-buffer, but at one bit, a depth the framework does not handle. The
  // creation thus fails with no injected error.
  noZ.hardware.dwDeviceZBufferBitDepth = DDBD_1;
  ProfileDriver accelerator = AcceleratorDriver();
  accelerator.devices = {noZ};
  // A creation that must fail and the exact text of its message box. DDrawCall::Count stands for
  // no injected failure, when the profile itself causes the error.
  struct Case {
    const char* what;
    MachineProfile profile;
    DDrawCall call;
    HRESULT code;
    s32 count;
    std::string box;
  };
  // A lost surface ends the creation at the first lock, so one failure is enough. The busy and
  // still-drawing codes are retried, so they have to be injected for ever to make the creation
  // give up.
  const Case cases[] = {
      {"display mode refused", SoftwareOnlyProfile(), DDrawCall::SetDisplayMode, DDERR_INVALIDMODE, 1,
       "Setting the display mode 320x240x16 failed.\nDirectDraw does not support the requested mode.\r\n\r\n"},
      {"back buffer cannot be locked", SoftwareOnlyProfile(), DDrawCall::Lock, DDERR_SURFACELOST, 1,
       "Locking the back buffer failed.\nAccess to this surface is being refused because the surface "
       "memory is gone. The DirectDrawSurface object representing this surface should have Restore "
       "called on it.\r\n\r\n"},
      // The retries give up: start-up ends instead of waiting for ever.
      {"back buffer never finishes drawing", SoftwareOnlyProfile(), DDrawCall::Lock, DDERR_WASSTILLDRAWING,
       InjectAlways,
       "Locking the back buffer failed.\nInforms DirectDraw that the previous Blt which is transfering "
       "information to or from this Surface is incomplete.\r\n\r\n"},
      {"back buffer locked elsewhere for ever", AcceleratorProfile(AcceleratorDriver()), DDrawCall::Lock,
       DDERR_SURFACEBUSY, InjectAlways,
       "Locking the back buffer failed.\nAccess to this surface is being refused because the surface is "
       "already locked by another thread.\r\n\r\n"},
      {"no Z-buffer depth the framework knows", AcceleratorProfile(accelerator), DDrawCall::Count, 0, 0,
       "Unsupported Z-buffer depth requested by device.\n\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Examine(c.profile);
    // Marker values that no mode produces. They must survive the failure, which shows that the
    // software renderer's layout was not touched.
    SBPP = 99;
    TWIDTH = 77;
    // Injected after Examine, so that it is the creation that meets the failure.
    if (c.call != DDrawCall::Count) InjectFailure(c.call, c.code, c.count);
    EXPECT_EQ(CreateD3DApp(nullptr), 0);
    // One failure gives one box: an inner step must not report it and then have its caller report
    // it again. The assertion also guards the index below.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], c.box);
    // Nothing was read from a buffer that could not be locked.
    EXPECT_EQ(TWIDTH, 77);
    EXPECT_EQ(SBPP, 99);
    // Every object the creation made is gone again.
    EXPECT_EQ(d3dappi.lpDD, nullptr);
    EXPECT_EQ(d3dappi.lpD3D, nullptr);
    EXPECT_EQ(d3dappi.lpD3DDevice, nullptr);
    EXPECT_EQ(d3dappi.lpD3DViewport, nullptr);
    EXPECT_EQ(d3dappi.lpFrontBuffer, nullptr);
    EXPECT_EQ(d3dappi.lpBackBuffer, nullptr);
    EXPECT_EQ(d3dappi.lpZBuffer, nullptr);
    EXPECT_EQ(d3dappi.bRenderingIsOK, 0);
    // Counted before ReleaseAll as well as after, so that the fixture's clean-up cannot hide an
    // object the failed creation left behind.
    EXPECT_EQ(DDrawLiveObjectCount(), liveBefore);
    ReleaseAll();
    EXPECT_EQ(DDrawLiveObjectCount(), liveBefore);
  }
}

TEST_F(FrameworkTest, BusyLocksAreRetried) {
  Examine(SoftwareOnlyProfile());
  // Two failures of each retried code are queued, and the creation has to outlast all four. A
  // TWIDTH of 320 then shows that the buffer was really read.
  InjectFailure(DDrawCall::Lock, DDERR_SURFACEBUSY, 2);
  InjectFailure(DDrawCall::Lock, DDERR_WASSTILLDRAWING, 2);
  ASSERT_EQ(CreateD3DApp(nullptr), 1);
  EXPECT_EQ(TWIDTH, 320);
  EXPECT_TRUE(boxes.empty());
}

// The device texture interface is a stand-in until the Direct3D renderer is
// built; its uses show in the log as placeholders.
TEST_F(FrameworkTest, DeviceTexturesOfTheChosenFormatLoadAndGiveHandles) {
  Examine(DefaultMachineProfile());
  ASSERT_EQ(CreateD3DApp(nullptr), 1);
  DDSURFACEDESC desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = 256;
  desc.dwHeight = 256;
  // The format comes from the list the device reported, so the surface is one that the device can
  // use as a texture.
  desc.ddpfPixelFormat = PC.D3D->TextureFormat[0].SurfaceDesc.ddpfPixelFormat;
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
  ASSERT_EQ(D3DAppICreateSurface(&desc, &d3dappi.lpTextureSurf[0]), DD_OK);
  // QueryInterface adds a reference of its own, so the texture and its surface each need a Release
  // at the end.
  ASSERT_EQ(d3dappi.lpTextureSurf[0]->QueryInterface(IID_IDirect3DTexture2,
                                                    reinterpret_cast<void**>(&d3dappi.lpTexture[0])),
            DD_OK);
  EXPECT_EQ(d3dappi.lpTexture[0]->Load(d3dappi.lpTexture[0]), D3D_OK);
  EXPECT_EQ(d3dappi.lpTexture[0]->GetHandle(d3dappi.lpD3DDevice, &d3dappi.TextureHandle[0]), D3D_OK);
  EXPECT_NE(d3dappi.TextureHandle[0], 0u);
  ReleaseAndNull(d3dappi.lpTexture[0]);
  ReleaseAndNull(d3dappi.lpTextureSurf[0]);
}

TEST_F(FrameworkTest, TextureFormatsStopAtTheRecordsCapacity) {
  ProfileDevice many = HardwareDevice();
  many.textureFormats.clear();
  // The count must stay above MaxTextureFormats, or the test no longer reaches the limit. The
  // formats can be identical because only their number matters.
  for (int i = 0; i < 20; ++i) {
    DDPIXELFORMAT pf = {};
    pf.dwSize = sizeof pf;
    pf.dwFlags = DDPF_RGB;
    pf.dwRGBBitCount = 16;
    pf.dwRBitMask = 0xF800;
    pf.dwGBitMask = 0x7E0;
    pf.dwBBitMask = 0x1F;
    many.textureFormats.push_back(pf);
  }
  ProfileDriver accelerator = AcceleratorDriver();
  accelerator.devices = {many};
  Examine(AcceleratorProfile(accelerator));
  ASSERT_EQ(CreateD3DApp(nullptr), 1);
  EXPECT_EQ(PC.D3D->NumTextureFormats, MaxTextureFormats);
  // The device record's description after the formats is intact.
  EXPECT_EQ(PC.D3D->Desc.dwDeviceZBufferBitDepth, DDBD_16 | DDBD_24);
}

}  // namespace
}  // namespace tarvex
