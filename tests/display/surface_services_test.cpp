// Presenting, clearing, lost surfaces, and the pause around message boxes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "display/errors.h"
#include "display/framework.h"
#include "display/surface_services.h"
#include "display_fixture.h"

namespace tarvex {
namespace {

using testing::DisplayTest;
using testing::SoftwareOnlyProfile;

// Keeps the palette the game is supposed to have in `game`, so that each test can compare the
// framework's palette with it after a pause or a message box.
class PresentationTest : public DisplayTest {
 protected:
  // The software renderer at 8 bits per pixel, with a game palette of
  // entry i = (i, 255 - i, i / 2) on the framework's palette.
  void CreateAt8Bits() {
    Examine(SoftwareOnlyProfile());
    // A failed assertion leaves this helper but not the test that called it. The 8-bit mode is
    // what makes the creation provide a palette.
    ASSERT_EQ(XQOverrideDisplayMode(320, 200, 8), 1);
    ASSERT_EQ(CreateD3DApp(nullptr), 1);
    ASSERT_NE(lpPalette, nullptr);
    for (int i = 0; i < 256; ++i) {
      // Each entry has its own red value, so a colour in the wrong place is noticed. Entry 100,
      // for example, is (100, 155, 50).
      game[i] = PALETTEENTRY{static_cast<u8>(i), static_cast<u8>(255 - i), static_cast<u8>(i / 2), 0};
    }
    ASSERT_EQ(lpPalette->SetEntries(0, 0, 256, game), DD_OK);
  }

  // Leaves peFlags out of the comparison, as it says how an entry is used and not what colour it
  // has.
  static bool SameColours(const PALETTEENTRY& a, const PALETTEENTRY& b) {
    return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
  }

  PALETTEENTRY game[256];
};

TEST_F(PresentationTest, MessageBoxPausesAndShowsTheSystemColoursAroundTheGamesPalette) {
  CreateAt8Bits();
  PALETTEENTRY shown[256];
  u8 pausedDuringBox = 0;
  // Runs while the box is up, the one moment when the pause and the system colours can be seen. It
  // also records the text itself, which the checks below rely on.
  SetMessageBoxObserver([&](const char* text, const char*) {
    boxes.push_back(text);
    pausedDuringBox = d3dappi.bPaused;
    lpPalette->GetEntries(0, 0, 256, shown);
  });
  ErrorMessageBox("Lost surface %d.\n", 7);
  ASSERT_EQ(boxes.size(), 1u);
  // The arguments are formatted into the text first, then a carriage return and line feed are
  // added at the end.
  EXPECT_EQ(boxes[0], "Lost surface 7.\n\r\n");
  EXPECT_EQ(pausedDuringBox, 1);
  EXPECT_EQ(d3dappi.bPaused, 0);
  // While the box was up: the system's static colours at both ends, the
  // game's colours between.
  EXPECT_TRUE(SameColours(shown[0], PALETTEENTRY{0, 0, 0, 0}));
  EXPECT_TRUE(SameColours(shown[9], PALETTEENTRY{166, 202, 240, 0}));
  EXPECT_TRUE(SameColours(shown[255], PALETTEENTRY{255, 255, 255, 0}));
  // The system takes ten entries at each end, 0 to 9 and 246 to 255. The 236 between them must be
  // left alone.
  for (int i = 10; i <= 245; ++i) EXPECT_TRUE(SameColours(shown[i], game[i])) << i;
  // Afterwards the game palette is back whole.
  PALETTEENTRY after[256];
  ASSERT_EQ(lpPalette->GetEntries(0, 0, 256, after), DD_OK);
  for (int i = 0; i < 256; ++i) EXPECT_TRUE(SameColours(after[i], game[i])) << i;
}

TEST_F(PresentationTest, PausesDoNotNestAndResumeRestoresTheLastSavedPalette) {
  CreateAt8Bits();
  EXPECT_EQ(AppPause(1), 1);
  // The palette changes while paused (a fade, say): the second pause saves it.
  PALETTEENTRY changed[256];
  std::memcpy(changed, game, sizeof changed);
  // Entry 100 lies in the range a pause leaves alone and entry 3 in the range it overwrites with
  // system colours. Had the first saved palette been kept, entry 3 would come back as (3, 252, 1).
  changed[100] = PALETTEENTRY{1, 2, 3, 0};
  changed[3] = PALETTEENTRY{4, 5, 6, 0};
  ASSERT_EQ(lpPalette->SetEntries(0, 0, 256, changed), DD_OK);
  EXPECT_EQ(AppPause(1), 1);
  EXPECT_EQ(d3dappi.bPaused, 1);
  // One resume ends both pauses, because bPaused is a flag and not a count. Code that pauses
  // inside another pause will therefore end the outer one too.
  EXPECT_EQ(AppPause(0), 1);
  EXPECT_EQ(d3dappi.bPaused, 0);
  PALETTEENTRY after[256];
  ASSERT_EQ(lpPalette->GetEntries(0, 0, 256, after), DD_OK);
  EXPECT_TRUE(SameColours(after[100], changed[100]));
  EXPECT_TRUE(SameColours(after[3], changed[3]));
}

TEST_F(PresentationTest, PauseWithoutAPaletteOnlyChangesThePauseFlag) {
  Examine(SoftwareOnlyProfile());
  ASSERT_EQ(CreateD3DApp(nullptr), 1);
  // The default mode is 16 bits deep and has no palette, so pausing and resuming must skip the
  // palette work and still report success.
  ASSERT_EQ(lpPalette, nullptr);
  EXPECT_EQ(D3DAppSetPaused(1), 1);
  EXPECT_EQ(d3dappi.bPaused, 1);
  EXPECT_EQ(D3DAppSetPaused(0), 1);
  EXPECT_EQ(d3dappi.bPaused, 0);
}

TEST_F(PresentationTest, ShowAndClearAreRefusedOutsideTheCreatedState) {
  struct Case {
    // Lambdas that capture nothing convert to this plain function pointer, which lets calls with
    // and without an argument share one table.
    s32 (*call)();
    const char* text;
  };
  const Case cases[] = {
      {[] { return D3DAppShowBackBuffer(); },
       "Cannot call D3DAppShowBackBuffer while bRenderingIsOK is FALSE.\n\r\n"},
      {[] { return D3DAppClearBackBuffer(D3DCLEAR_TARGET); },
       "Cannot call D3DAppClearBackBuffer while bRenderingIsOK is FALSE.\n\r\n"},
  };
  for (const Case& c : cases) {
    // Puts bRenderingIsOK back to 0. This comes before any creation in the test, so no live
    // object's pointer is lost by it.
    D3DAppIClearGlobals();
    EXPECT_EQ(c.call(), 0);
    EXPECT_STREQ(LastErrorString, c.text);
  }
  // After the teardown too.
  Examine(DefaultMachineProfile());
  ASSERT_EQ(CreateD3DApp(nullptr), 1);
  D3DAppDestroy();
  for (const Case& c : cases) EXPECT_EQ(c.call(), 0);
}

TEST_F(PresentationTest, ShowBackBufferFlipsUnlessPausedAndSurvivesALostSurface) {
  Examine(DefaultMachineProfile());
  ASSERT_EQ(CreateD3DApp(nullptr), 1);
  // Later counts are taken relative to this one, so anything presented during the creation does
  // not matter.
  const u32 start = DDrawPresentCount();
  EXPECT_EQ(D3DAppShowBackBuffer(), 1);
  EXPECT_EQ(DDrawPresentCount(), start + 1);

  // Set directly, without the palette work of a real pause. A paused call reports success although
  // nothing is flipped, so the result does not tell a caller that a frame was shown.
  d3dappi.bPaused = 1;
  EXPECT_EQ(D3DAppShowBackBuffer(), 1);
  EXPECT_EQ(DDrawPresentCount(), start + 1);
  d3dappi.bPaused = 0;

  // A lost chain is restored and the frame counts as shown.
  InjectFailure(DDrawCall::Flip, DDERR_SURFACELOST, 1);
  EXPECT_EQ(D3DAppShowBackBuffer(), 1);
  // The count has not moved: the surfaces are restored but the flip is not repeated, so this frame
  // never reaches the screen.
  EXPECT_EQ(DDrawPresentCount(), start + 1);
  EXPECT_EQ(d3dappi.lpFrontBuffer->IsLost(), DD_OK);

  InjectFailure(DDrawCall::Flip, DDERR_GENERIC, 1);
  // Other errors return 0 and leave their text in LastErrorString without opening a box, so
  // telling the user is up to the caller.
  EXPECT_EQ(D3DAppShowBackBuffer(), 0);
  EXPECT_STREQ(LastErrorString, "Flipping complex display surface failed.\nGeneric failure.\r\n");
  EXPECT_TRUE(boxes.empty());
}

// The clear paints the ground material over the whole back buffer, and only
// while the Z test is on: with it off the frame before stays.
TEST_F(PresentationTest, ClearPaintsTheGroundOnlyWhileTheZTestIsOn) {
  Examine(DefaultMachineProfile());
  ASSERT_EQ(CreateD3DApp(nullptr), 1);
  ASSERT_EQ(d3dappi.lpD3D->CreateMaterial(&d3dappi.lpGroundMat, nullptr), DD_OK);
  // Gives the ground material a new colour and fetches its handle again for the clear to use. A
  // failed assertion in here leaves just the lambda, and the test goes on.
  const auto ground = [](float r, float g, float b) {
    D3DMATERIAL m = {};
    m.dwSize = sizeof m;
    m.diffuse = {r, g, b, 1.0f};
    m.dwRampSize = 1;
    ASSERT_EQ(d3dappi.lpGroundMat->SetMaterial(&m), DD_OK);
    ASSERT_EQ(d3dappi.lpGroundMat->GetHandle(d3dappi.lpD3DDevice, &d3dappi.lpGroundMatHandle), DD_OK);
  };
  // The back buffer's corner pixels (5-6-5).
  const auto corners = [] {
    DDSURFACEDESC d = {};
    d.dwSize = sizeof d;
    std::vector<u16> got;
    // A failed lock returns an empty list, which never equals the two pixels expected, so the
    // failure still shows in the comparison.
    if (d3dappi.lpBackBuffer->Lock(nullptr, &d, DDLOCK_READONLY, nullptr) != DD_OK) return got;
    const u8* p = static_cast<const u8*>(d.lpSurface);
    // The first and the last pixel together show that the clear reached both ends of the buffer.
    for (const auto& [x, y] : {std::pair<DWORD, DWORD>{0, 0}, {d.dwWidth - 1, d.dwHeight - 1}}) {
      u16 pixel = 0;
      // Rows are stepped by lPitch because they may be wider than the picture. At 640 x 480 with a
      // pitch of 1280, the last pixel is at 479 * 1280 + 2 * 639 = 614398.
      std::memcpy(&pixel, p + y * static_cast<DWORD>(d.lPitch) + 2 * x, sizeof pixel);
      got.push_back(pixel);
    }
    d3dappi.lpBackBuffer->Unlock(nullptr);
    return got;
  };
  constexpr u16 Red = 0xF800;
  constexpr u16 Blue = 0x001F;

  CurrentRenderState.ZEnable = 1;
  ground(1.0f, 0.0f, 0.0f);
  EXPECT_EQ(D3DAppClearBackBuffer(D3DCLEAR_TARGET), 1);
  EXPECT_EQ(corners(), (std::vector<u16>{Red, Red}));

  // The material turns blue here, but the buffer must stay red. The clear still returns 1, so its
  // result does not say whether anything was painted.
  CurrentRenderState.ZEnable = 0;
  ground(0.0f, 0.0f, 1.0f);
  EXPECT_EQ(D3DAppClearBackBuffer(D3DCLEAR_TARGET), 1);
  EXPECT_EQ(corners(), (std::vector<u16>{Red, Red}));

  // The blue material set before is still in place, so the switch of the Z test alone decides that
  // it is painted now.
  CurrentRenderState.ZEnable = 1;
  EXPECT_EQ(D3DAppClearBackBuffer(D3DCLEAR_TARGET), 1);
  EXPECT_EQ(corners(), (std::vector<u16>{Blue, Blue}));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PresentationTest, LostSurfacesAreRestoredAndAnnounced) {
  Examine(DefaultMachineProfile());
  ASSERT_EQ(CreateD3DApp(nullptr), 1);
  EXPECT_EQ(CheckForLostSurfaces(), 1);
  EXPECT_TRUE(boxes.empty());  // nothing lost, nothing said

  LoseAllSurfaces();
  EXPECT_EQ(CheckForLostSurfaces(), 1);
  // Several surfaces were lost at once, yet they are announced in a single box.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Lost surface - CheckForLostSurfaces.\n\r\n");
  EXPECT_EQ(d3dappi.lpBackBuffer->IsLost(), DD_OK);
  EXPECT_EQ(d3dappi.lpZBuffer->IsLost(), DD_OK);

  // A lost texture page is restored and named.
  DDSURFACEDESC desc = {};
  desc.dwSize = sizeof desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = 256;
  desc.dwHeight = 256;
  desc.ddpfPixelFormat.dwSize = sizeof desc.ddpfPixelFormat;
  desc.ddpfPixelFormat.dwFlags = DDPF_RGB;
  desc.ddpfPixelFormat.dwRGBBitCount = 16;
  desc.ddpfPixelFormat.dwRBitMask = 0xF800;
  desc.ddpfPixelFormat.dwGBitMask = 0x7E0;
  desc.ddpfPixelFormat.dwBBitMask = 0x1F;
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
  // The slot number is what the message names, so slot 5 must give "Lost surface 5."
  ASSERT_EQ(D3DAppICreateSurface(&desc, &d3dappi.lpTextureSurf[5]), DD_OK);
  LoseAllSurfaces();
  EXPECT_EQ(CheckForLostSurfaces(), 1);
  // The box from before, the general one again for the display surfaces, and last the one for the
  // texture page.
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[2], "Lost surface 5.\n\r\n");
  d3dappi.lpTextureSurf[5]->Release();
  d3dappi.lpTextureSurf[5] = nullptr;
  // Keeps just the first box, so the failure below is expected as the second.
  boxes.resize(1);

  LoseAllSurfaces();
  // The first restore fails, so the check returns 0. Its error is the one new box, with no
  // announcement of a lost surface beside it.
  InjectFailure(DDrawCall::Restore, DDERR_OUTOFMEMORY, 1);
  EXPECT_EQ(CheckForLostSurfaces(), 0);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1],
            "Restoring of a lost surface failed.\nDirectDraw does not have enough memory to perform the "
            "operation.\r\n");
}

}  // namespace
}  // namespace tarvex
