// The DirectDraw stand-in on its own: drivers and modes from the machine
// profile, surfaces with their placement and pixel formats, locks, flips that
// swap and present (conversion to 32 bits, palette, scaling with the aspect
// kept; in a window, drawn with OpenGL to the same picture), colour fills,
// lost surfaces, texture memory, and the live-object count after release.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ddraw_fixture.h"
#include "platform/win32.h"

namespace tarvex {
namespace {

using ddtest::Chain;
using ddtest::CreateChain;
using ddtest::Fill;
using ddtest::OpenDriver;
using ddtest::Pixel16;
using ddtest::GameWindow;
using ddtest::Presented;

// Each test starts and ends with the default machine profile and no forced present size, so a test
// may change both freely. A test must itself release whatever it creates beyond chain_ and dd_, or
// the live-object check in TearDown fails it.
class PlatformDDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDefaultMachineProfile();
    DDrawSetPresentTargetSize(0, 0);
    // The count is compared with this starting value rather than with zero, so objects already
    // alive before the test are not charged to it.
    baseline_ = DDrawLiveObjectCount();
  }
  void TearDown() override {
    // Chain::Release nulls its pointers, so this does no harm after a test has released the chain
    // itself. dd_ has no such guard: a test that releases it must null it or open it again.
    chain_.Release();
    if (dd_ != nullptr) {
      dd_->RestoreDisplayMode();
      dd_->Release();
    }
    EXPECT_EQ(DDrawLiveObjectCount(), baseline_);
    InstallDefaultMachineProfile();
    DDrawSetPresentTargetSize(0, 0);
  }
  // The primary driver in a mode, with its flip chain in system memory.
  void Open(s32 w, s32 h, s32 bpp) {
    // Open overwrites dd_ and chain_ without releasing what they held, so a test that calls it in
    // a loop must release both between rounds. The ASSERTs here leave only this helper, not the
    // test that called it.
    dd_ = OpenDriver();
    ASSERT_NE(dd_, nullptr);
    ASSERT_EQ(dd_->SetDisplayMode(w, h, bpp, 0, 0), DD_OK);
    chain_ = CreateChain(dd_, DDSCAPS_SYSTEMMEMORY);
    ASSERT_NE(chain_.front, nullptr);
    ASSERT_NE(chain_.back, nullptr);
  }

  s32 baseline_ = 0;
  IDirectDraw2* dd_ = nullptr;
  Chain chain_;
};

// One enumerated driver, copied out of the callback's arguments so that the test can look at it
// after the enumeration. hasGuid keeps a null GUID pointer apart from a GUID whose value is zero.
struct DriverSeen {
  bool hasGuid;
  GUID guid;
  std::string name;
};

BOOL CollectDriver(GUID* guid, char* /*description*/, char* name, void* context) {
  auto* seen = static_cast<std::vector<DriverSeen>*>(context);
  seen->push_back({guid != nullptr, guid != nullptr ? *guid : GUID{}, name});
  // TRUE asks for the next driver; FALSE would end the enumeration early and spoil the count the
  // test checks.
  return TRUE;
}

TEST_F(PlatformDDraw, DefaultMachineHasThePrimaryAndAnAccelerator) {
  std::vector<DriverSeen> seen;
  ASSERT_EQ(DirectDrawEnumerateA(CollectDriver, &seen), DD_OK);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[0].hasGuid);
  EXPECT_TRUE(seen[1].hasGuid);
  EXPECT_NE(seen[1].guid, GUID{});

  // The all-zero GUID is the primary, like null; an unknown GUID is refused.
  GUID zero{};
  IDirectDraw* dd = nullptr;
  ASSERT_EQ(DirectDrawCreate(&zero, &dd, nullptr), DD_OK);
  DDCAPS caps{};
  caps.dwSize = sizeof caps;
  IDirectDraw2* dd2 = nullptr;
  // The test asks for the DirectDraw 2 interface and drops the first one at once; dd2 holds its
  // own reference, so the object stays alive.
  ASSERT_EQ(dd->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd2)), DD_OK);
  dd->Release();
  ASSERT_EQ(dd2->GetCaps(&caps, nullptr), DD_OK);
  EXPECT_EQ(caps.dwCaps & DDCAPS_3D, 0u);
  dd2->Release();

  IDirectDraw2* accel = OpenDriver(&seen[1].guid);
  ASSERT_NE(accel, nullptr);
  ASSERT_EQ(accel->GetCaps(&caps, nullptr), DD_OK);
  EXPECT_NE(caps.dwCaps & DDCAPS_3D, 0u);
  EXPECT_EQ(caps.dwCaps & DDCAPS_NOHARDWARE, 0u);
  EXPECT_NE(caps.dwSVBCaps & DDCAPS_CANBLTSYSMEM, 0u);
  DDSCAPS texture{DDSCAPS_TEXTURE};
  DWORD total = 0, free = 0;
  ASSERT_EQ(accel->GetAvailableVidMem(&texture, &total, &free), DD_OK);
  // 16 x 1024 x 1024 is 16777216 bytes, with nothing yet created on this driver to take from it.
  EXPECT_EQ(free, 16u * 1024 * 1024);
  IDirect3D2* d3d = nullptr;
  EXPECT_EQ(accel->QueryInterface(IID_IDirect3D2, reinterpret_cast<void**>(&d3d)), DD_OK);
  d3d->Release();
  accel->Release();

  GUID unknown = seen[1].guid;
  // Changing one bit of a known GUID gives one that matches neither listed driver, so a lookup
  // that compares only part of the GUID would be caught.
  unknown.Data1 ^= 1;
  EXPECT_EQ(DirectDrawCreate(&unknown, &dd, nullptr), DDERR_INVALIDDIRECTDRAWGUID);
  // dd still held the pointer from the successful create above, so null here proves that a refused
  // create clears the caller's pointer.
  EXPECT_EQ(dd, nullptr);
}

struct ModesSeen {
  std::vector<ProfileMode> modes;
  // The mode count at which the callback cancels. Zero means no limit: the callback compares after
  // adding a mode, when the size is at least 1.
  size_t stopAfter = 0;
};

HRESULT CollectMode(DDSURFACEDESC* d, void* context) {
  auto* seen = static_cast<ModesSeen*>(context);
  seen->modes.push_back({static_cast<s32>(d->dwWidth), static_cast<s32>(d->dwHeight),
                         static_cast<s32>(d->ddpfPixelFormat.dwRGBBitCount)});
  // The mode is stored before the test for stopping, so a stopAfter of 128 cancels on the 128th
  // call and leaves exactly 128 modes.
  return seen->modes.size() == seen->stopAfter ? DDENUMRET_CANCEL : DDENUMRET_OK;
}

TEST_F(PlatformDDraw, ModesComeFromTheProfileAndOnlyListedModesCanBeSet) {
  dd_ = OpenDriver();
  ASSERT_NE(dd_, nullptr);
  ModesSeen seen;
  ASSERT_EQ(dd_->EnumDisplayModes(0, nullptr, &seen, CollectMode), DD_OK);
  ASSERT_EQ(seen.modes.size(), 24u);
  for (const ProfileMode& m : seen.modes) {
    EXPECT_GE(m.width, 320);
    EXPECT_LE(m.width, 1024);
    EXPECT_LE(m.height, 768);
    EXPECT_TRUE(m.bpp == 8 || m.bpp == 15 || m.bpp == 16);
  }
  EXPECT_EQ(dd_->SetDisplayMode(640, 480, 15, 0, 0), DD_OK);
  EXPECT_EQ(dd_->SetDisplayMode(1280, 1024, 16, 0, 0), DDERR_INVALIDMODE);
  EXPECT_EQ(dd_->SetDisplayMode(0, 0, 0, 0, 0), DDERR_INVALIDMODE);

  // A machine may offer more than any caller keeps; the callback stops it.
  MachineProfile big = DefaultMachineProfile();
  big.drivers[0].modes.clear();
  // Widths run from 320 to 718 in steps of 2, so the 200 modes all differ and none could be
  // dropped as a duplicate.
  for (s32 i = 0; i < 200; ++i) big.drivers[0].modes.push_back({320 + 2 * i, 240, 16});
  InstallMachineProfile(big);
  // The driver is opened again so that the modes are read from an object made under the new
  // profile. Storing it in dd_ leaves its release to TearDown.
  dd_->Release();
  dd_ = OpenDriver();
  ModesSeen all;
  ASSERT_EQ(dd_->EnumDisplayModes(0, nullptr, &all, CollectMode), DD_OK);
  EXPECT_EQ(all.modes.size(), 200u);
  ModesSeen some;
  some.stopAfter = 128;
  ASSERT_EQ(dd_->EnumDisplayModes(0, nullptr, &some, CollectMode), DD_OK);
  EXPECT_EQ(some.modes.size(), 128u);
}

// Each DirectDraw object keeps the mode it set: one restoring its mode (the
// renderer choice's, when it ends) leaves the other's (the game's) alone.
TEST_F(PlatformDDraw, EachObjectKeepsItsOwnDisplayMode) {
  dd_ = OpenDriver();
  ASSERT_NE(dd_, nullptr);
  IDirectDraw2* other = OpenDriver();
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(dd_->SetDisplayMode(320, 240, 8, 0, 0), DD_OK);
  ASSERT_EQ(other->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  // The other object set its mode last, so if the mode were shared, this restore would also undo
  // the 320 x 240 x 8 mode that is checked below.
  EXPECT_EQ(other->RestoreDisplayMode(), DD_OK);
  other->Release();
  DDSURFACEDESC mode{};
  mode.dwSize = sizeof mode;
  ASSERT_EQ(dd_->GetDisplayMode(&mode), DD_OK);
  EXPECT_EQ(mode.dwWidth, 320u);
  EXPECT_EQ(mode.dwHeight, 240u);
  EXPECT_EQ(mode.ddpfPixelFormat.dwRGBBitCount, 8u);
}

// A mode depth, the driver's choice of layout for 16 bits, and the format flag and colour masks
// the surfaces must then report. With sixteenBitAs555 a 16-bit mode has the same masks as a 15-bit
// one.
struct FormatCase {
  s32 bpp;
  bool sixteenBitAs555;
  DWORD flags;
  DWORD r, g, b;
};

TEST_F(PlatformDDraw, SurfacesReportPlacementFormatAndAFixedPitch) {
  const FormatCase cases[] = {
      {8, false, DDPF_PALETTEINDEXED8, 0, 0, 0},
      {15, false, DDPF_RGB, 0x7C00, 0x03E0, 0x001F},
      {16, false, DDPF_RGB, 0xF800, 0x07E0, 0x001F},
      {16, true, DDPF_RGB, 0x7C00, 0x03E0, 0x001F},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(c.bpp);
    MachineProfile p = DefaultMachineProfile();
    p.drivers[0].sixteenBitAs555 = c.sixteenBitAs555;
    // The padding makes the pitch differ from the plain row size, so code that works out rows from
    // the width instead of lPitch would show up.
    p.drivers[0].pitchPadding = 64;
    InstallMachineProfile(p);
    Open(320, 240, c.bpp);
    DDSURFACEDESC front{}, back{};
    ASSERT_EQ(chain_.front->GetSurfaceDesc(&front), DD_OK);
    ASSERT_EQ(chain_.back->GetSurfaceDesc(&back), DD_OK);
    EXPECT_EQ(back.dwWidth, 320u);
    EXPECT_EQ(back.dwHeight, 240u);
    EXPECT_NE(back.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY, 0u);
    EXPECT_EQ(back.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY, 0u);
    EXPECT_NE(back.ddsCaps.dwCaps & DDSCAPS_BACKBUFFER, 0u);
    EXPECT_NE(front.ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE, 0u);
    EXPECT_NE(back.ddpfPixelFormat.dwFlags & c.flags, 0u);
    EXPECT_EQ(back.ddpfPixelFormat.dwRBitMask, c.r);
    EXPECT_EQ(back.ddpfPixelFormat.dwGBitMask, c.g);
    EXPECT_EQ(back.ddpfPixelFormat.dwBBitMask, c.b);
    // The pitch counts bytes: 320 x 1 + 64 = 384 at 8 bits, and 320 x 2 + 64 = 704 at 15 or 16
    // bits.
    LONG pitch = (c.bpp == 8 ? 320 : 640) + 64;
    EXPECT_EQ(back.lPitch, pitch);
    EXPECT_EQ(front.lPitch, pitch);
    // The pitch stays the same over locks and flips.
    DDSURFACEDESC locked{};
    ASSERT_EQ(chain_.back->Lock(nullptr, &locked, 0, nullptr), DD_OK);
    EXPECT_EQ(locked.lPitch, pitch);
    ASSERT_EQ(chain_.back->Unlock(nullptr), DD_OK);
    // The flip swaps the two buffers' contents, so the lock after it reaches the other buffer's
    // memory, which must have the same pitch.
    ASSERT_EQ(chain_.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    ASSERT_EQ(chain_.back->Lock(nullptr, &locked, 0, nullptr), DD_OK);
    EXPECT_EQ(locked.lPitch, pitch);
    ASSERT_EQ(chain_.back->Unlock(nullptr), DD_OK);
    chain_.Release();
    dd_->Release();
    // Without the null, a failed ASSERT in the next round could leave TearDown to release this
    // object a second time.
    dd_ = nullptr;
  }

  // Without a memory request a hardware driver places the chain in video
  // memory; a Z-buffer reports its depth.
  dd_ = OpenDriver();
  ASSERT_EQ(dd_->SetDisplayMode(640, 480, 16, 0, 0), DD_OK);
  chain_ = CreateChain(dd_, DDSCAPS_3DDEVICE);
  DDSURFACEDESC back{};
  ASSERT_EQ(chain_.back->GetSurfaceDesc(&back), DD_OK);
  EXPECT_NE(back.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY, 0u);
  DDSURFACEDESC zd{};
  zd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
  zd.dwWidth = 640;
  zd.dwHeight = 480;
  zd.dwZBufferBitDepth = 24;
  zd.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_SYSTEMMEMORY;
  IDirectDrawSurface* z = nullptr;
  ASSERT_EQ(dd_->CreateSurface(&zd, &z, nullptr), DD_OK);
  DDSURFACEDESC got{};
  ASSERT_EQ(z->GetSurfaceDesc(&got), DD_OK);
  EXPECT_EQ(got.dwZBufferBitDepth, 24u);
  EXPECT_NE(got.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY, 0u);
  IDirectDrawSurface3* z3 = nullptr;
  ASSERT_EQ(z->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<void**>(&z3)), DD_OK);
  // z3 is a second reference to the same surface, so the Z-buffer outlives this release.
  z->Release();
  ASSERT_EQ(chain_.back->AddAttachedSurface(z3), DD_OK);
  EXPECT_EQ(chain_.back->AddAttachedSurface(z3), DDERR_SURFACEALREADYATTACHED);
  // The last reference now belongs to the back buffer, so the Z-buffer goes when TearDown releases
  // the chain. If it did not, the live-object check would fail.
  z3->Release();  // the back buffer keeps it
}

// Pixel values and what they show as, per depth.
struct PresentCase {
  s32 bpp;
  u32 left, right;         // pixel values
  u32 leftRgb, rightRgb;   // shown as
};

TEST_F(PlatformDDraw, FlipShowsTheFrameConvertedAndScaledWithTheAspectKept) {
  // Channels widen to 8 bits by repeating their top bits. 0x8410 holds 16, 32, 16 in 5, 6 and 5
  // bits: 16 gives 128 + 4 = 0x84 and 32 gives 128 + 2 = 0x82, hence 0x848284. In 15 bits 0x4210
  // has three channels of 16, hence 0x848484. The 8-bit values are indexes into the palette set
  // below.
  const PresentCase cases[] = {
      {16, 0xF800, 0x8410, 0xFF0000, 0x848284},
      {15, 0x03E0, 0x4210, 0x00FF00, 0x848484},
      {8, 1, 2, 0x0A141E, 0xC86432},
  };
  for (const PresentCase& c : cases) {
    SCOPED_TRACE(c.bpp);
    Open(320, 240, c.bpp);
    if (c.bpp == 8) {
      PALETTEENTRY entries[256] = {};
      entries[1] = {10, 20, 30, 0};
      entries[2] = {200, 100, 50, 0};
      IDirectDrawPalette* pal = nullptr;
      ASSERT_EQ(dd_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &pal, nullptr), DD_OK);
      ASSERT_EQ(chain_.front->SetPalette(pal), DD_OK);
      // Only the test's reference goes; the front buffer must keep the palette alive, since both
      // flips below still show through it.
      pal->Release();
    }
    // Left half, right half, and a one-pixel marker at the top-left corner.
    Fill(chain_.back, [&](s32 x, s32) { return x < 160 ? c.left : c.right; });
    // The width would allow a scale of 2.5 and the height a scale of 2. The smaller one is used
    // for both, or the picture would overflow the 480 rows.
    DDrawSetPresentTargetSize(800, 480);
    u32 before = DDrawPresentCount();
    ASSERT_EQ(chain_.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    EXPECT_EQ(DDrawPresentCount(), before + 1);
    const PresentedImage& img = DDrawLastPresentedImage();
    ASSERT_EQ(img.width, 800);
    ASSERT_EQ(img.height, 480);
    // 320 x 240 doubles to 640 x 480, centred: 80 columns of black each side.
    EXPECT_EQ(Presented(79, 240), 0u);
    EXPECT_EQ(Presented(80, 0), c.leftRgb);
    EXPECT_EQ(Presented(80 + 319, 479), c.leftRgb);
    EXPECT_EQ(Presented(80 + 320, 0), c.rightRgb);
    EXPECT_EQ(Presented(80 + 639, 479), c.rightRgb);
    EXPECT_EQ(Presented(80 + 640, 240), 0u);

    // A taller target keeps the aspect with bars above and below.
    DDrawSetPresentTargetSize(320, 480);
    // The flip put the other buffer at the back, so the frame has to be drawn again before it can
    // be shown a second time.
    Fill(chain_.back, [&](s32 x, s32) { return x < 160 ? c.left : c.right; });
    ASSERT_EQ(chain_.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
    // At 320 columns the scale is 1, so the 240 rows leave (480 - 240) / 2 = 120 black rows above,
    // and the picture covers rows 120 to 359.
    EXPECT_EQ(Presented(0, 119), 0u);
    EXPECT_EQ(Presented(0, 120), c.leftRgb);
    EXPECT_EQ(Presented(319, 359), c.rightRgb);
    EXPECT_EQ(Presented(0, 360), 0u);
    chain_.Release();
    dd_->RestoreDisplayMode();
    dd_->Release();
    dd_ = nullptr;
  }
}

TEST_F(PlatformDDraw, TheFrontBuffersPaletteIsTheOneShown) {
  Open(320, 200, 8);
  PALETTEENTRY grey[256], red[256];
  for (int i = 0; i < 256; ++i) {
    // The two palettes give each index above zero a different colour, so one pixel tells which is
    // in use: index 100 is 0x646464 in grey and 0x640000 in red.
    grey[i] = {static_cast<u8>(i), static_cast<u8>(i), static_cast<u8>(i), 0};
    red[i] = {static_cast<u8>(i), 0, 0, 0};
  }
  IDirectDrawPalette* framework = nullptr;
  IDirectDrawPalette* game = nullptr;
  ASSERT_EQ(dd_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_INITIALIZE, grey, &framework, nullptr), DD_OK);
  ASSERT_EQ(dd_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, red, &game, nullptr), DD_OK);
  ASSERT_EQ(chain_.back->SetPalette(framework), DD_OK);
  ASSERT_EQ(chain_.front->SetPalette(framework), DD_OK);
  ASSERT_EQ(chain_.front->SetPalette(game), DD_OK);  // the last one set on the front wins

  Fill(chain_.back, [](s32, s32) { return 100u; });
  ASSERT_EQ(chain_.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(Presented(10, 10), 0x640000u);

  // Changing the shown palette shows at the next flip; the other does not.
  PALETTEENTRY blue = {0, 0, 77, 0};
  ASSERT_EQ(game->SetEntries(0, 100, 1, &blue), DD_OK);
  // If the back buffer's palette were used by mistake, the pixel would now be 0x070707 instead of
  // the blue 77, which is 0x4D.
  ASSERT_EQ(framework->SetEntries(0, 100, 1, &grey[7]), DD_OK);
  Fill(chain_.back, [](s32, s32) { return 100u; });
  ASSERT_EQ(chain_.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(Presented(10, 10), 0x00004Du);
  PALETTEENTRY back[256];
  ASSERT_EQ(game->GetEntries(0, 0, 256, back), DD_OK);
  EXPECT_EQ(back[100].peBlue, 77);
  // 200 + 57 is 257, one entry past the end of a 256-entry palette. The call is refused whole
  // rather than cut short.
  EXPECT_EQ(game->GetEntries(0, 200, 57, back), DDERR_INVALIDPARAMS);
  framework->Release();
  game->Release();
}

TEST_F(PlatformDDraw, FlipSwapsSoTheBackBufferHoldsTheFrameBeforeLast) {
  Open(320, 240, 16);
  Fill(chain_.back, [](s32, s32) { return 0x1111u; });
  ASSERT_EQ(chain_.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  Fill(chain_.back, [](s32, s32) { return 0x2222u; });
  // The first flip left 0x1111 at the front, so 0x2222 went into the other buffer and this flip
  // brings 0x1111 round to the back. Naming the back buffer as the target works the same as
  // passing null.
  ASSERT_EQ(chain_.front->Flip(chain_.back, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(Pixel16(chain_.back, 5, 5), 0x1111);
  EXPECT_EQ(Pixel16(chain_.front, 5, 5), 0x2222);
  // Only the primary flips, and never while a buffer is locked.
  EXPECT_EQ(chain_.back->Flip(nullptr, DDFLIP_WAIT), DDERR_NOTFLIPPABLE);
  DDSURFACEDESC d{};
  ASSERT_EQ(chain_.back->Lock(nullptr, &d, 0, nullptr), DD_OK);
  // The lock is on the back buffer while the flip is asked of the front, so the busy check has to
  // look at the whole chain.
  EXPECT_EQ(chain_.front->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACEBUSY);
  ASSERT_EQ(chain_.back->Unlock(nullptr), DD_OK);
}

TEST_F(PlatformDDraw, LocksAreExclusiveAndInjectedFailuresAreRetryable) {
  Open(320, 240, 16);
  DDSURFACEDESC d{};
  ASSERT_EQ(chain_.back->Lock(nullptr, &d, 0, nullptr), DD_OK);
  EXPECT_NE(d.lpSurface, nullptr);
  EXPECT_EQ(chain_.back->Lock(nullptr, &d, 0, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(chain_.back->Unlock(nullptr), DD_OK);
  EXPECT_EQ(chain_.back->Unlock(nullptr), DDERR_NOTLOCKED);

  // The next three locks fail with this code and the fourth goes through, so the retry loop below
  // must count exactly 3 tries.
  InjectFailure(DDrawCall::Lock, DDERR_WASSTILLDRAWING, 3);
  int tries = 0;
  HRESULT r;
  while ((r = chain_.back->Lock(nullptr, &d, 0, nullptr)) == DDERR_WASSTILLDRAWING) ++tries;
  EXPECT_EQ(r, DD_OK);
  EXPECT_EQ(tries, 3);
  EXPECT_EQ(chain_.back->Unlock(nullptr), DD_OK);
}

TEST_F(PlatformDDraw, LostSurfacesRefuseWorkUntilRestored) {
  Open(320, 240, 16);
  Fill(chain_.back, [](s32, s32) { return 0x1234u; });
  // Taken before the loss, so that the refused flips below can be shown to have presented nothing.
  u32 presents = DDrawPresentCount();
  LoseAllSurfaces();
  DDSURFACEDESC d{};
  EXPECT_EQ(chain_.front->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(chain_.back->Lock(nullptr, &d, 0, nullptr), DDERR_SURFACELOST);
  EXPECT_EQ(chain_.front->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
  EXPECT_EQ(DDrawPresentCount(), presents);
  // Restoring the front restores its chain; the contents are gone.
  ASSERT_EQ(chain_.front->Restore(), DD_OK);
  EXPECT_EQ(chain_.back->IsLost(), DD_OK);
  // The pixel held 0x1234 before the loss. Pixel16 returns 0xDEAD when its lock fails, so 0 also
  // proves that the restored buffer can be locked.
  EXPECT_EQ(Pixel16(chain_.back, 3, 3), 0);

  // An injected loss on Flip presents nothing.
  InjectFailure(DDrawCall::Flip, DDERR_SURFACELOST, 1);
  EXPECT_EQ(chain_.front->Flip(nullptr, DDFLIP_WAIT), DDERR_SURFACELOST);
  EXPECT_EQ(DDrawPresentCount(), presents);
  // The injected failure was for one call and left the surfaces themselves intact, so this flip
  // succeeds without a Restore.
  EXPECT_EQ(chain_.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  EXPECT_EQ(DDrawPresentCount(), presents + 1);
}

TEST_F(PlatformDDraw, ColourFillCoversItsRectangleOnly) {
  Open(320, 240, 16);
  Fill(chain_.back, [](s32, s32) { return 0u; });
  DDBLTFX fx{};
  fx.dwSize = sizeof fx;
  fx.dwFillColor = 0x07E0;
  // Right and bottom are exclusive: the fill covers columns 10 to 29 and rows 20 to 39. The pixels
  // below test the first and last one inside and a neighbour on either side.
  RECT r{10, 20, 30, 40};
  ASSERT_EQ(chain_.back->Blt(&r, nullptr, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, &fx), DD_OK);
  EXPECT_EQ(Pixel16(chain_.back, 10, 20), 0x07E0);
  EXPECT_EQ(Pixel16(chain_.back, 29, 39), 0x07E0);
  EXPECT_EQ(Pixel16(chain_.back, 30, 39), 0);
  EXPECT_EQ(Pixel16(chain_.back, 9, 20), 0);
  // This reaches column 400 and row 260 of a 320 x 240 surface. A fill that is only partly inside
  // is refused, not clipped.
  RECT outside{300, 200, 400, 260};
  EXPECT_EQ(chain_.back->Blt(&outside, nullptr, nullptr, DDBLT_COLORFILL, &fx), DDERR_INVALIDRECT);
}

TEST_F(PlatformDDraw, TexturesUseTheDriversTextureMemory) {
  MachineProfile p = DefaultMachineProfile();
  // One page takes 256 x 256 x 2 = 131072 bytes of the 131172 free, which leaves 100, too few for
  // a second.
  p.drivers[1].textureMemoryFree = 256 * 256 * 2 + 100;  // room for one page
  InstallMachineProfile(p);
  GUID accel = p.drivers[1].guid;
  dd_ = OpenDriver(&accel);
  ASSERT_NE(dd_, nullptr);
  DDSURFACEDESC desc{};
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = desc.dwHeight = 256;
  desc.ddpfPixelFormat = DefaultTextureFormats()[0];
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_ALLOCONLOAD;
  // Keeps just the two placement bits, so that comparing with one of them also proves the other is
  // clear.
  auto placement = [](IDirectDrawSurface* s) {
    DDSURFACEDESC d{};
    s->GetSurfaceDesc(&d);
    return d.ddsCaps.dwCaps & (DDSCAPS_VIDEOMEMORY | DDSCAPS_SYSTEMMEMORY);
  };
  IDirectDrawSurface* first = nullptr;
  IDirectDrawSurface* second = nullptr;
  ASSERT_EQ(dd_->CreateSurface(&desc, &first, nullptr), DD_OK);
  ASSERT_EQ(dd_->CreateSurface(&desc, &second, nullptr), DD_OK);
  EXPECT_EQ(placement(first), DDSCAPS_VIDEOMEMORY);
  EXPECT_EQ(placement(second), DDSCAPS_SYSTEMMEMORY);  // no room left
  // With video memory asked for by name, the fallback that put the second texture in system memory
  // is no longer allowed, and the create fails.
  desc.ddsCaps.dwCaps |= DDSCAPS_VIDEOMEMORY;
  IDirectDrawSurface* third = nullptr;
  EXPECT_EQ(dd_->CreateSurface(&desc, &third, nullptr), DDERR_OUTOFVIDEOMEMORY);
  DDSCAPS texCaps{DDSCAPS_TEXTURE};
  DWORD total = 0, free = 0;
  ASSERT_EQ(dd_->GetAvailableVidMem(&texCaps, &total, &free), DD_OK);
  // Only the first texture was charged: neither the one in system memory nor the refused third
  // took anything from the driver.
  EXPECT_EQ(free, 100u);

  // Texture surfaces have the texture interface; a handle needs a device.
  IDirect3DTexture2* tex = nullptr;
  ASSERT_EQ(first->QueryInterface(IID_IDirect3DTexture2, reinterpret_cast<void**>(&tex)), DD_OK);
  D3DTEXTUREHANDLE handle = 99;
  EXPECT_EQ(tex->GetHandle(nullptr, &handle), DDERR_INVALIDPARAMS);
  EXPECT_EQ(tex->Load(tex), D3D_OK);
  // The texture interface holds a reference to the same surface. It must go first, or the release
  // of first below would not give the memory back.
  tex->Release();

  first->Release();
  ASSERT_EQ(dd_->GetAvailableVidMem(&texCaps, &total, &free), DD_OK);
  EXPECT_EQ(free, 256u * 256 * 2 + 100);
  second->Release();
}

TEST_F(PlatformDDraw, NothingLivesOnAfterEveryObjectIsReleased) {
  // The objects of this test are local, not the fixture's, so it can compare counts after each
  // release order instead of waiting for TearDown.
  s32 before = DDrawLiveObjectCount();
  // Released back before front (the framework's order) and the other way.
  for (bool backFirst : {true, false}) {
    IDirectDraw2* dd = OpenDriver();
    ASSERT_EQ(dd->SetDisplayMode(320, 240, 8, 0, 0), DD_OK);
    Chain c = CreateChain(dd, DDSCAPS_SYSTEMMEMORY);
    IDirectDrawPalette* pal = nullptr;
    PALETTEENTRY entries[256] = {};
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT, entries, &pal, nullptr), DD_OK);
    c.back->SetPalette(pal);
    c.front->SetPalette(pal);
    // Guards the equality at the end of the round, which would prove nothing if the counter did
    // not rise while objects exist.
    EXPECT_GT(DDrawLiveObjectCount(), before);
    // Both surfaces still refer to the palette, so it can only go with the last of them, whichever
    // order they are released in.
    pal->Release();
    if (backFirst) {
      c.back->Release();
      c.front->Release();
    } else {
      c.front->Release();
      EXPECT_EQ(c.back->IsLost(), DD_OK);  // still usable while held
      c.back->Release();
    }
    dd->RestoreDisplayMode();
    dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    dd->Release();
    EXPECT_EQ(DDrawLiveObjectCount(), before);
  }
}

// Flips in a window of the game, the window's picture read back.
class PlatformDDrawWindow : public PlatformDDraw {
 protected:
  void SetUp() override {
    PlatformDDraw::SetUp();
    // Window presents leave no image to read back unless capture is on, so without this the tests
    // would look at an older picture.
    DDrawCaptureWindowPresents(true);
  }
  void TearDown() override {
    DDrawCaptureWindowPresents(false);
    DDrawPresentWithIntegerMapping(false);
    // The chain goes and the driver lets go of the window before the window is destroyed. The base
    // TearDown then finds an empty chain and releases dd_, so it has to run last, with its
    // live-object check.
    chain_.Release();
    if (dd_ != nullptr) dd_->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    if (hwnd_ != nullptr) DestroyWindow(hwnd_);
    PlatformDDraw::TearDown();
  }
  // A window of this size and the primary driver in a mode, cooperating.
  void OpenInWindow(s32 windowWidth, s32 windowHeight, s32 w, s32 h, s32 bpp) {
    hwnd_ = GameWindow(windowWidth, windowHeight);
    ASSERT_NE(hwnd_, nullptr);
    Open(w, h, bpp);
    // Cooperating comes after Open has set the mode, because an exclusive owner's window is
    // resized by a later SetDisplayMode. In the other order the window would lose the size the
    // test asked for.
    ASSERT_EQ(dd_->SetCooperativeLevel(hwnd_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWMODEX),
              DD_OK);
  }
  // Undoes OpenInWindow so that one test can open several windows in turn. The nulls tell TearDown
  // that nothing is left to release or destroy.
  void Close() {
    chain_.Release();
    dd_->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    dd_->RestoreDisplayMode();
    dd_->Release();
    dd_ = nullptr;
    DestroyWindow(hwnd_);
    hwnd_ = nullptr;
  }

  HWND hwnd_ = nullptr;
};

TEST_F(PlatformDDrawWindow, FlipPresentsIntoTheCooperativeWindow) {
  OpenInWindow(400, 300, 640, 480, 16);
  Fill(chain_.back, [](s32, s32) { return 0x001Fu; });
  ASSERT_EQ(chain_.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  const PresentedImage& img = DDrawLastPresentedImage();
  EXPECT_TRUE(img.fromWindow);  // drawn with OpenGL
  EXPECT_EQ(img.width, 400);
  EXPECT_EQ(img.height, 300);
  // 640 x 480 and 400 x 300 have the same 4:3 shape, so the frame fills the window without bars
  // and its centre shows the blue 0x001F widened to 0xFF.
  EXPECT_EQ(Presented(200, 150), 0x0000FFu);
  // Presents that are not asked for make no image.
  DDrawCaptureWindowPresents(false);
  Fill(chain_.back, [](s32, s32) { return 0xF800u; });
  ASSERT_EQ(chain_.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
  // The red frame was flipped, but with capture off the last image is still the blue one.
  EXPECT_EQ(Presented(200, 150), 0x0000FFu);
}

TEST_F(PlatformDDrawWindow, AnExclusiveOwnersWindowTakesTheSizeOfTheModeItSets) {
  // The mode was set before the window cooperated: the window keeps its size.
  OpenInWindow(400, 300, 640, 480, 16);
  SDL_Window* sdl = SdlWindowOf(hwnd_);
  ASSERT_NE(sdl, nullptr);
  int w = 0, h = 0;
  SDL_GetWindowSize(sdl, &w, &h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);
  // The old chain belongs to the 640 x 480 mode, so it is released before the driver changes mode.
  chain_.Release();
  ASSERT_EQ(dd_->SetDisplayMode(512, 384, 8, 0, 0), DD_OK);
  SDL_GetWindowSize(sdl, &w, &h);
  EXPECT_EQ(w, 512);
  EXPECT_EQ(h, 384);
  // A mode the driver does not list changes nothing.
  EXPECT_EQ(dd_->SetDisplayMode(700, 500, 16, 0, 0), DDERR_INVALIDMODE);
  SDL_GetWindowSize(sdl, &w, &h);
  EXPECT_EQ(w, 512);
}

// A frame of scattered pixel values (every bit of a pixel varies), so that a
// wrong column, row or channel shows.
u32 Scattered(s32 x, s32 y) {
  // Unsigned arithmetic wraps by definition, so the same x and y give the same value on each call.
  // The comparison below relies on this to draw one frame twice.
  u32 v = static_cast<u32>(x) * 2654435761u ^ static_cast<u32>(y) * 40503u;
  v ^= v >> 13;
  return (v * 2246822519u) >> 16;
}

TEST_F(PlatformDDrawWindow, TheWindowShowsTheCpuReferencePictureAtEverySize) {
  struct WindowCase {
    s32 width, height;
  };
  // Wider, taller, smaller than the frame, of an odd size, and the desktop
  // sizes the game's screen-sized window takes.
  const WindowCase windows[] = {{1024, 768}, {1920, 1080}, {400, 300}, {777, 333}, {500, 700}};
  const s32 depths[] = {16, 15, 8};
  for (bool integerMapping : {false, true}) {
    DDrawPresentWithIntegerMapping(integerMapping);
    for (const WindowCase& wc : windows) {
      for (s32 bpp : depths) {
        SCOPED_TRACE(std::to_string(wc.width) + " x " + std::to_string(wc.height) + " at " +
                     std::to_string(bpp) + (integerMapping ? ", integer mapping" : ""));
        OpenInWindow(wc.width, wc.height, 640, 480, bpp);
        if (bpp == 8) {
          PALETTEENTRY entries[256];
          for (u32 i = 0; i < 256; ++i) {
            u32 v = Scattered(static_cast<s32>(i), 7);
            // The blue channel keeps i * 37 modulo 256. As 37 is odd, the 256 values all differ,
            // so no two indexes share a colour and a wrong index cannot pass unseen.
            entries[i] = {static_cast<u8>(v), static_cast<u8>(v >> 8), static_cast<u8>(i * 37), 0xFF};
          }
          IDirectDrawPalette* pal = nullptr;
          ASSERT_EQ(dd_->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &pal, nullptr), DD_OK);
          ASSERT_EQ(chain_.front->SetPalette(pal), DD_OK);
          pal->Release();
        }
        // Limits the value to what a pixel of this depth holds: a palette index at 8 bits, and at
        // 15 bits a pixel with the unused top bit clear.
        u32 mask = bpp == 8 ? 0xFFu : (bpp == 15 ? 0x7FFFu : 0xFFFFu);
        Fill(chain_.back, [&](s32 x, s32 y) { return Scattered(x, y) & mask; });
        ASSERT_EQ(chain_.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
        // A copy, not a reference: the next flip replaces the last presented image, and this one
        // is still needed for the comparison.
        PresentedImage shown = DDrawLastPresentedImage();
        ASSERT_TRUE(shown.fromWindow);
        ASSERT_EQ(shown.width, wc.width);
        ASSERT_EQ(shown.height, wc.height);

        // A forced target size turns the present away from the window to the CPU conversion, which
        // gives the reference at the window's size. Setting it back to 0, 0 afterwards lets the
        // next round present into its window again.
        DDrawSetPresentTargetSize(wc.width, wc.height);
        // The same frame is drawn again because the flip left the other buffer at the back.
        Fill(chain_.back, [&](s32 x, s32 y) { return Scattered(x, y) & mask; });
        ASSERT_EQ(chain_.front->Flip(nullptr, DDFLIP_WAIT), DD_OK);
        DDrawSetPresentTargetSize(0, 0);
        const PresentedImage& reference = DDrawLastPresentedImage();
        ASSERT_FALSE(reference.fromWindow);
        ASSERT_EQ(reference.pixels.size(), shown.pixels.size());
        size_t differ = 0;
        size_t first = 0;
        for (size_t i = 0; i < shown.pixels.size(); ++i) {
          // differ goes up only on a mismatch, and first is set only while the count was still 0,
          // so it keeps the earliest one. With no mismatch it stays 0, still a valid index for the
          // message below.
          if (shown.pixels[i] != reference.pixels[i] && differ++ == 0) first = i;
        }
        // The index is turned back into a position: in a window 400 wide, index 1205 is column 5
        // of row 3.
        EXPECT_EQ(differ, 0u) << "first at (" << first % static_cast<size_t>(wc.width) << ", "
                              << first / static_cast<size_t>(wc.width) << "): shown " << std::hex
                              << shown.pixels[first] << ", reference " << reference.pixels[first];
        Close();
      }
    }
  }
}

}  // namespace
}  // namespace tarvex
