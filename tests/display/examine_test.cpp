// The examination's choices of driver, device, mode and renderer over
// machine profiles, its report, the capacities and the mode override.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "display/examine.h"
#include "display/framework.h"
#include "display_fixture.h"

namespace tarvex {
namespace {

using testing::AcceleratorProfile;
using testing::DisplayTest;
using testing::SoftwareOnlyProfile;

// Runs the machine examination over made-up machine profiles and checks what it leaves in the
// global record, the render mode and the log. A profile has to be installed before the
// examination, which reads drivers, devices and modes from it, picks one of each and reports its
// steps. The mode override is tried afterwards, because it chooses from the modes the examination
// listed. The texture-format test needs no examination: it hands surface descriptions straight to
// the enumeration callback and reads the record it fills.
constexpr DWORD MB = 1024u * 1024u;

// Alters a fresh copy of the standard accelerator, so a case states only what differs from it. The
// primary display comes first in the resulting profile, which puts the accelerator at driver index
// 1.
MachineProfile WithAccelerator(const std::function<void(ProfileDriver&)>& change) {
  ProfileDriver accelerator = AcceleratorDriver();
  change(accelerator);
  return AcceleratorProfile(accelerator);
}

// The fixture installs the default profile before each test, so a test that installs none examines
// the default machine.
class ExamineTest : public DisplayTest {};

// One table row per machine. Each row is examined from its own profile, and the choice is checked
// both in the records and in the log.
TEST_F(ExamineTest, ChoicesFollowTheMachine) {
  struct Case {
    const char* what;
    MachineProfile profile;
    // A driver skipped for too little texture memory is not counted, while one that is merely not
    // chosen is.
    s32 drivers;       // records kept
    s32 chosenDriver;  // index of PC.DD
    // -1 also stands for native software rendering: the loop then expects no device, the software
    // flag and the software render mode.
    s32 chosenDevice;  // index of PC.D3D in PC.DD, -1 for none
    s32 lowVidMem;
    ModeRecord mode;
    // Must appear in this order, though other lines may come between. An empty string asks for a
    // blank line.
    std::vector<std::string> lines;
  };
  ProfileDevice noTL = HardwareDevice();
  // Clears this one capability and leaves the others, so the device can be turned down only for
  // lacking it.
  noTL.hardware.dwDevCaps &= ~D3DDEVCAPS_DRAWPRIMTLVERTEX;
  ProfileDriver primaryNo320 = PrimaryDisplayDriver();
  // Lacks 320x240x16, so the first mode of the sorted list is expected. Depth sorts first, which
  // puts 400x300x8 ahead of both 16-bit modes although it is given last.
  primaryNo320.modes = {{800, 600, 16}, {640, 480, 16}, {400, 300, 8}};
  // The memory rows sit around two limits. At 1.5 MB (1572864 bytes) the accelerator is below
  // 2097152 and is skipped, leaving one driver; at 3 MB it is used but marked low on memory; at
  // exactly 4 MB the mark is gone. The device without the primitive capability keeps its driver in
  // the list, so two are counted although the primary is chosen.
  const Case cases[] = {
      {"accelerated machine", DefaultMachineProfile(), 2, 1, 1, 0, {640, 480, 16},
       {"INFO DirectDraw - Default driver >>>display,Primary display<<< selected.",
        "INFO DirectDraw - Override default driver, new driver >>>accelerator,OpenGL 3.3 accelerator<<< selected.",
        "INFO DirectDraw - Device has hardware acceleration.",
        "INFO Direct3D - Hardware driver >>>OpenGL, Direct3D drawn with OpenGL 3.3<<< selected",
        "INFO Direct3D - Device has hardware acceleration.", "INFO Fullscreen mode is TRUE.",
        "INFO Native software render mode is FALSE.", "INFO RenderMode set to Direct3d render mode.",
        "INFO Screen mode 640x480x16 selected.", "END SELECT DRIVERS"}},
      {"software only", SoftwareOnlyProfile(), 1, 0, -1, 1, {320, 240, 16},
       {"INFO DirectDraw - Device has no hardware acceleration.",
        "INFO Direct3D - No suitable hardware drivers found, scanning software renderers.",
        "INFO DirectDraw - Resetting to default driver >>>display,Primary display<<<.",
        "INFO Direct3D - Not using any drivers, resetting to native software renderer.",
        "INFO No available Direct3D devices.", "INFO Native software render mode is TRUE.",
        "INFO RenderMode set to native software render mode.", "INFO Screen mode 320x240x16 selected."}},
      {"3 MB of texture memory", WithAccelerator([](ProfileDriver& d) { d.textureMemoryFree = 3 * MB; }),
       2, 1, 1, 1, {640, 480, 16},
       {"DIRECT DRAW DEVICE BASE NAME : accelerator.", "DIRECT DRAW LOW VIDEO MEMORY STATUS  : TRUE.",
        "INFO RenderMode set to Direct3d render mode."}},
      {"exactly 4 MB", WithAccelerator([](ProfileDriver& d) { d.textureMemoryFree = 4 * MB; }), 2, 1, 1,
       0, {640, 480, 16}, {"INFO RenderMode set to Direct3d render mode."}},
      {"1.5 MB of texture memory",
       WithAccelerator([](ProfileDriver& d) { d.textureMemoryFree = 3 * MB / 2; }), 1, 0, -1, 1,
       {320, 240, 16},
       {"DIRECT DRAW DEVICE : Device accelerator,OpenGL 3.3 accelerator reports less than 2097152 "
        "texture memory free - skipping.",
        "", "INFO RenderMode set to native software render mode."}},
      {"hardware device without TL primitives",
       WithAccelerator([&](ProfileDriver& d) { d.devices = {EmulationDevice(), noTL}; }), 2, 0, -1, 1,
       {320, 240, 16},
       {"D3D : Device >>>Direct3D drawn with OpenGL 3.3<<< has no hardware primitive rendering.",
        "DIRECT 3D DEVICE HardwareAccel : FALSE.", "INFO Screen mode 320x240x16 selected."}},
      {"software mode without 320x240x16", MachineProfile{{primaryNo320}}, 1, 0, -1, 1, {400, 300, 8},
       {"INFO Screen mode 400x300x8 selected."}},
      {"no driver at all", MachineProfile{}, 0, 0, -1, 0, {0, 0, 0},
       {"INFO RenderMode set to native software render mode.", "INFO Screen mode 0x0x0 selected."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one fixture and one log file, so what SetUp did once is repeated here for
    // each case.
    FirstLogMessage = 1;
    InstallMachineProfile(c.profile);
    ASSERT_EQ(ExamineMachine(), 1);
    EXPECT_EQ(PC.NumDDDrivers, c.drivers);
    // Compares addresses: the choice must point into the record's own array, not at a copy. With
    // no driver at all it still points at entry 0, which is why the checks below may read through
    // it.
    EXPECT_EQ(PC.DD, &PC.DDDriver[c.chosenDriver]);
    if (c.chosenDevice < 0) {
      EXPECT_EQ(PC.D3D, nullptr);
      EXPECT_EQ(PC.bNativeSoftware, 1);
      EXPECT_EQ(RenderMode, RENDER_SOFT);
    } else {
      EXPECT_EQ(PC.D3D, &PC.DD->D3DDriver[c.chosenDevice]);
      EXPECT_EQ(PC.bNativeSoftware, 0);
      EXPECT_EQ(RenderMode, RENDER_D3D);
    }
    EXPECT_EQ(PC.bFullscreen, 1);
    EXPECT_EQ(PC.DD->bLowVidMem, c.lowVidMem);
    // Holds even for the machine without drivers, whose mode reads 0x0x0. The assertion guards the
    // three reads that follow.
    ASSERT_NE(PC.Mode, nullptr);
    EXPECT_EQ(PC.Mode->w, c.mode.w);
    EXPECT_EQ(PC.Mode->h, c.mode.h);
    EXPECT_EQ(PC.Mode->bpp, c.mode.bpp);
    EXPECT_TRUE(LinesInOrder(c.lines));
    EXPECT_EQ(myglobs.hWndMain, nullptr);
    // The probe's interfaces never outlive it.
    EXPECT_EQ(DDrawLiveObjectCount(), liveBefore);
    // Goes over the whole array, unused entries included, so that no record keeps a pointer to an
    // interface already released.
    for (const DDDriverRecord& dd : PC.DDDriver) {
      EXPECT_EQ(dd.DDDevice, nullptr);
      EXPECT_EQ(dd.D3DDevice, nullptr);
    }
  }
}

TEST_F(ExamineTest, PrimaryDriverHasNoHardwareAndHardwareDeviceIsRecorded) {
  InstallDefaultMachineProfile();
  ASSERT_EQ(ExamineMachine(), 1);
  const DDDriverRecord& primary = PC.DDDriver[0];
  EXPECT_EQ(primary.bValid, 1);
  EXPECT_EQ(primary.bHardware, 0);
  // Low memory is set for the primary as well, so the flag alone does not single out a weak
  // accelerator.
  EXPECT_EQ(primary.bLowVidMem, 1);
  EXPECT_EQ(primary.Guid, GUID{});
  const DDDriverRecord& accelerator = PC.DDDriver[1];
  EXPECT_EQ(accelerator.bHardware, 1);
  EXPECT_EQ(accelerator.b3D, 1);
  EXPECT_EQ(accelerator.bSysVidDMA, 1);
  EXPECT_EQ(accelerator.TexVidMemFree, 16 * MB);
  EXPECT_EQ(accelerator.Guid, AcceleratorDriver().guid);
  // Guards the use of entry 1 below. The emulation device comes first and the hardware device
  // second.
  ASSERT_EQ(accelerator.NumD3DDrivers, 2);
  const D3DDeviceRecord& hal = accelerator.D3DDriver[1];
  EXPECT_EQ(hal.bValid, 1);
  EXPECT_EQ(hal.bHardwareAccel, 1);
  EXPECT_EQ(hal.bTextureFlag, 1);
  EXPECT_EQ(hal.bZBuffer, 1);
  EXPECT_EQ(hal.bAlphaBlend, 1);
  EXPECT_EQ(hal.Guid, HardwareDevice().guid);
  EXPECT_STREQ(hal.Name, "OpenGL");
  EXPECT_EQ(accelerator.D3DDriver[0].bHardwareAccel, 0);
}

TEST_F(ExamineTest, ModesAreSortedByDepthThenWidthThenHeight) {
  ProfileDriver primary = PrimaryDisplayDriver();
  // Given out of order on purpose. The three 8-bit modes come first, 320 wide before 640, and the
  // two of width 640 are settled by height, 400 before 480.
  primary.modes = {{800, 600, 16}, {640, 480, 8}, {640, 480, 16}, {320, 240, 8}, {640, 400, 8}};
  InstallMachineProfile(MachineProfile{{primary}});
  ASSERT_EQ(ExamineMachine(), 1);
  EXPECT_TRUE(LinesInOrder({"DIRECT DRAW DEVICE SCREEN MODES.", "", "DDMODE 0 - 320x240x8 bit.",
                            "DDMODE 1 - 640x400x8 bit.", "DDMODE 2 - 640x480x8 bit.",
                            "DDMODE 3 - 640x480x16 bit.", "DDMODE 4 - 800x600x16 bit."}));
  EXPECT_EQ(PC.DDDriver[0].NumModes, 5);
  // No 320x240x16: the first listed mode.
  EXPECT_TRUE(HasLine("INFO Screen mode 320x240x8 selected."));
}

// More drivers, devices and modes than the record holds: the extra ones are
// left out and nothing past an array is written.
TEST_F(ExamineTest, CapacitiesAreNeverOverrun) {
  // Overfills each level at once: 200 modes and 8 devices in each of five accelerators, which
  // together with the primary make six drivers.
  ProfileDriver big = AcceleratorDriver();
  big.modes.clear();
  // Widths run down from 1000 to 801, so the order of cutting and sorting shows. Cutting first
  // keeps 873 to 1000; sorting first would keep 801 to 928.
  for (s32 i = 0; i < 200; ++i) big.modes.push_back({1000 - i, 700, 16});
  big.devices.clear();
  for (int i = 0; i < 8; ++i) {
    // The only hardware device is put last, at index 7, where the record has no room for it.
    ProfileDevice device = i == 7 ? HardwareDevice() : EmulationDevice();
    // Gives each device an identifier of its own, so none can pass for a repeat of another.
    device.guid.Data1 += static_cast<u32>(i);
    big.devices.push_back(device);
  }
  MachineProfile profile;
  profile.drivers.push_back(PrimaryDisplayDriver());
  for (int i = 0; i < 5; ++i) {
    ProfileDriver d = big;
    d.guid.Data1 += static_cast<u32>(i);
    d.name = "accelerator" + std::to_string(i);
    profile.drivers.push_back(d);
  }
  InstallMachineProfile(profile);
  ASSERT_EQ(ExamineMachine(), 1);
  EXPECT_EQ(PC.NumDDDrivers, MaxDDDrivers);
  // Starts at 1 because entry 0 is the primary display, which keeps its ordinary modes and
  // devices.
  for (int i = 1; i < MaxDDDrivers; ++i) {
    const DDDriverRecord& dd = PC.DDDriver[i];
    SCOPED_TRACE(dd.Name);
    EXPECT_EQ(dd.NumModes, MaxDisplayModes);
    EXPECT_EQ(dd.NumD3DDrivers, MaxD3DDevices);
    EXPECT_EQ(dd.DDDevice, nullptr);
    EXPECT_EQ(dd.D3DDevice, nullptr);
    // The first 128 offered (widths 1000 down to 873), sorted.
    EXPECT_EQ(dd.ModeList[0].w, 873);
    EXPECT_EQ(dd.ModeList[MaxDisplayModes - 1].w, 1000);
    for (const D3DDeviceRecord& device : dd.D3DDriver) EXPECT_EQ(device.bValid, 1);
  }
  // The primary takes entry 0, so accelerator0 to accelerator2 fill entries 1 to 3 and
  // accelerator3 is the first one turned away.
  EXPECT_STREQ(PC.DDDriver[3].Name, "accelerator2");
  EXPECT_TRUE(HasLine("DIRECT DRAW DEVICE : Device accelerator3,OpenGL 3.3 accelerator not examined - "
                      "no room for more than 4 drivers."));
  // The hardware device was the eighth: none of the six recorded has hardware.
  EXPECT_EQ(PC.D3D, nullptr);
  // With no hardware device recorded, the choice goes back to the primary driver.
  EXPECT_EQ(PC.DD, &PC.DDDriver[0]);
}

// Destroying the hidden window posts the quit; the drain loop takes every
// message up to it and the quit itself, so none reaches the game's loops.
TEST_F(ExamineTest, HiddenWindowIsDrainedUpToItsQuit) {
  ASSERT_EQ(ExamineMachine(), 1);
  EXPECT_EQ(myglobs.hWndMain, nullptr);
  // The message record still holds the last message the loop took, which shows that it stopped at
  // the quit.
  EXPECT_EQ(myglobs.msg.message, WM_QUIT);
  EXPECT_TRUE(LinesInOrder({"ExamineProc", "END SELECT DRIVERS"}));
  MSG msg{};
  // An empty queue proves that the quit was removed and not just seen.
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(ExamineTest, MissingHiddenWindowDoesNotStopTheExamination) {
  // Spelling out HWND gives the lambda that return type; a bare nullptr would make it nullptr_t.
  // TearDown takes the factory out again.
  SetExamineWindowFactory([] { return HWND{nullptr}; });
  ASSERT_EQ(ExamineMachine(), 1);  // returns: the drain loop is not waited for
  // The result is the same as for the default machine with its window: accelerator, Direct3D and
  // 640x480x16.
  EXPECT_EQ(RenderMode, RENDER_D3D);
  EXPECT_EQ(PC.DD, &PC.DDDriver[1]);
  EXPECT_EQ(myglobs.hWndMain, nullptr);
  EXPECT_TRUE(LinesInOrder({"INFO Screen mode 640x480x16 selected.", "END SELECT DRIVERS"}));
}

TEST_F(ExamineTest, OverrideTakesOnlyListedModes) {
  ProfileDriver primary = PrimaryDisplayDriver();
  primary.modes = {{320, 240, 16}, {640, 480, 16}, {320, 200, 8}};
  InstallMachineProfile(MachineProfile{{primary}});
  ASSERT_EQ(ExamineMachine(), 1);
  struct Case {
    s32 w, h, bpp;
    s32 result;
    ModeRecord after;
    const char* line;
  };
  // The order of the rows matters, because each starts from the mode the one before left. A
  // refused mode changes nothing: after 1024x768x16 the mode is still 640x480x16. The last row
  // shows that all three numbers must match, since 320x200 is listed with 8 bits only.
  const Case cases[] = {
      {640, 480, 16, 1, {640, 480, 16}, "XQOverrideDisplayMode(640,480,16) successful."},
      {1024, 768, 16, 0, {640, 480, 16}, "XQOverrideDisplayMode(1024,768,16) failed."},
      // A zeroed settings file: the empty entries past the list are not modes.
      {0, 0, 0, 0, {640, 480, 16}, "XQOverrideDisplayMode(0,0,0) failed."},
      {320, 200, 8, 1, {320, 200, 8}, "XQOverrideDisplayMode(320,200,8) successful."},
      {320, 200, 16, 0, {320, 200, 8}, "XQOverrideDisplayMode(320,200,16) failed."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(XQOverrideDisplayMode(c.w, c.h, c.bpp), c.result) << c.line;
    EXPECT_EQ(PC.Mode->w, c.after.w) << c.line;
    EXPECT_EQ(PC.Mode->h, c.after.h) << c.line;
    EXPECT_EQ(PC.Mode->bpp, c.after.bpp) << c.line;
    EXPECT_TRUE(HasLine(c.line)) << c.line;
  }
}

// A channel's width is the number of bits set in its mask: 0x7C00 gives 5 and 0x7E0 gives 6.
TEST_F(ExamineTest, TextureFormatRecordsTheChannelWidths) {
  struct Case {
    DWORD flags, bits, r, g, b, a;
    s32 palettized, alpha;
    s16 index, rgb, red, green, blue, alphaBits;
    const char* line;
  };
  // For palette formats the depth goes into the index bits and the RGB bits stay 0, even when the
  // RGB flag is set too, as in the 8-bit row.
  const Case cases[] = {
      {DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x3E0, 0x1F, 0x8000, 0, 1, 0, 16, 5, 5, 5, 1,
       "Type RGB16 ARGB 1x5x5x5 ALPHAPIXELS"},
      {DDPF_RGB, 16, 0xF800, 0x7E0, 0x1F, 0, 0, 0, 0, 16, 5, 6, 5, 0, "Type RGB16 ARGB 0x5x6x5 PIXELS"},
      // An alpha mask without the alpha flag counts for nothing.
      {DDPF_RGB, 16, 0xF00, 0xF0, 0xF, 0xF000, 0, 0, 0, 16, 4, 4, 4, 0, "Type RGB16 ARGB 0x4x4x4 PIXELS"},
      {DDPF_PALETTEINDEXED8 | DDPF_RGB, 8, 0, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, "Type PAL8 PIXELS"},
      {DDPF_PALETTEINDEXED4, 4, 0, 0, 0, 0, 1, 0, 4, 0, 0, 0, 0, 0, "Type PAL4 PIXELS"},
  };
  // Shared by all the cases and zeroed once, so the formats pile up in it and the count starts at
  // 0.
  D3DDeviceRecord device = {};
  for (const Case& c : cases) {
    DDSURFACEDESC desc = {};
    desc.ddpfPixelFormat.dwFlags = c.flags;
    desc.ddpfPixelFormat.dwRGBBitCount = c.bits;
    desc.ddpfPixelFormat.dwRBitMask = c.r;
    desc.ddpfPixelFormat.dwGBitMask = c.g;
    desc.ddpfPixelFormat.dwBBitMask = c.b;
    desc.ddpfPixelFormat.dwRGBAlphaBitMask = c.a;
    // Read before the call, which raises the count; this is the slot the new format will occupy
    // and the number in its log line.
    const s32 index = device.NumTextureFormats;
    EXPECT_EQ(CreateD3DEnumTextureFormatsCallback(&desc, &device), 1);
    const TextureFormatRecord& f = device.TextureFormat[index];
    EXPECT_EQ(f.bPalettized, c.palettized) << c.line;
    EXPECT_EQ(f.bAlphaPixels, c.alpha) << c.line;
    EXPECT_EQ(f.IndexBits, c.index) << c.line;
    EXPECT_EQ(f.RGBBits, c.rgb) << c.line;
    EXPECT_EQ(f.RedBits, c.red) << c.line;
    EXPECT_EQ(f.GreenBits, c.green) << c.line;
    EXPECT_EQ(f.BlueBits, c.blue) << c.line;
    EXPECT_EQ(f.AlphaBits, c.alphaBits) << c.line;
    // The surface description is kept next to the derived widths.
    EXPECT_EQ(f.SurfaceDesc.ddpfPixelFormat.dwRBitMask, c.r) << c.line;
    EXPECT_TRUE(LinesInOrder({"DIRECT 3D Texture Format " + std::to_string(index) + ".", c.line}));
  }
  // Past the fourteenth format nothing more is recorded.
  DDSURFACEDESC desc = {};
  // Five formats are already recorded, so nine of these twenty fit and eleven are dropped. The
  // callback still returns 1, which lets the enumeration go on.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(CreateD3DEnumTextureFormatsCallback(&desc, &device), 1);
  EXPECT_EQ(device.NumTextureFormats, MaxTextureFormats);
}

}  // namespace
}  // namespace tarvex
