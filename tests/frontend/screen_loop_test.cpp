// The shared screen steps, driven by a small selection screen written the
// way the menus write theirs: the idle time-out, back beating accept in one
// frame, input ignored while fading and while the cursor glides, the 30
// frames a second cap, the frame counters; then the background mesh in both
// renderers and the background page's tint.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "d3d/texture_pages.h"
#include "devices/input.h"
#include "devices/pad_readers.h"
#include "display/draw_buckets.h"
#include "display/framework.h"
#include "frontend/front_screen_fixture.h"
#include "frontend/menu_vars.h"
#include "frontend/screen_loop.h"
#include "frontend/screens.h"
#include "platform/d3d.h"
#include "race/cameras/cameras.h"
#include "race/sound_dispatch.h"
#include "raster/palette.h"
#include "base/tables.h"
#include "softrender/draw_list.h"
#include "support/stub_d3d_device.h"

namespace tarvex {
namespace {

using testing::FrontScreenTest;

// Cursor positions of the sample screen's three items.
constexpr s32 ScreenLoopItemPos[3] = {0, 40, 80};

s32 ScreenLoopSampleScreen() {
  EnterScreen("SampleScreen", 40, 80, 120, "bin\\option\\smode00.raw");
  WorkArea[10] = 0;
  WorkArea[11] = WorkArea[12] = WorkArea[13] = ScreenLoopItemPos[0];
  for (;;) {
    if (BeginScreenFrame()) return MenuChoice;
    ReadMenuPads();
    if (FadeState == 0) {
      if ((MenuPad & (PAD_A | PAD_C)) != 0 && ScreenCursorArrived()) EndScreen(WorkArea[10] + 1, 2);
      if ((MenuPad & PAD_B) != 0) EndScreen(SCREEN_BACK, 0);
      if (ScreenIdleSeconds() > 30) EndScreen(SCREEN_TIMEOUT, 0);
      if (ScreenCursorArrived() && (MenuPad & PAD_RIGHT) != 0 && WorkArea[10] < 2) {
        WorkArea[10] += 1;
        PlaySoundEffect(1, 0, 0, 0);
        RestartScreenIdle();
        WorkArea[12] = ScreenLoopItemPos[WorkArea[10]];
      }
    }
    GlideScreenCursor(4);
    if (FinishScreenFrame(nullptr, nullptr) == SCREEN_FAILED) return SCREEN_FAILED;
  }
}

// What each pad read saw: the clock and the fade state.
struct ScreenLoopRead {
  DWORD at;
  s32 fadeState;
};

class ScreenLoopTest : public FrontScreenTest {
 protected:
  // Runs the sample screen with `pads` giving the word of each read (and
  // moving the clock on where it likes); notes every read.
  s32 Run(std::function<PadWord(s32)> pads) {
    reads_.clear();
    Pad1([this, pads](s32 read) {
      reads_.push_back({Elapsed(), FadeState});
      return pads(read);
    });
    return ScreenLoopSampleScreen();
  }
  // The clock at the first read on which the screen was fading out.
  DWORD FadeOutSeenAt() const {
    for (const ScreenLoopRead& r : reads_) {
      if (r.fadeState == 2) return r.at;
    }
    return 0;
  }
  // The last read before the fade-out: the frame that chose.
  DWORD ChoiceAt() const {
    DWORD at = 0;
    for (const ScreenLoopRead& r : reads_) {
      if (r.fadeState == 2) break;
      at = r.at;
    }
    return at;
  }
  std::vector<ScreenLoopRead> reads_;
};

TEST_F(ScreenLoopTest, IdleScreenTimesOutOnceMoreThanThirtySecondsHavePassed) {
  const s32 result = Run([this](s32 read) -> PadWord {
    if (read == 30) SkipTo(29500);
    return 0;
  });
  EXPECT_EQ(result, SCREEN_TIMEOUT);
  // The whole-seconds count exceeds 30 from 31 s on: not a frame earlier.
  EXPECT_GE(ChoiceAt(), 31000u);
  EXPECT_LT(ChoiceAt(), 31000u + 40);
  ASSERT_FALSE(Heard().empty());
  EXPECT_EQ(Heard().back().first, 0);
  EXPECT_EQ(FadeLevel, -256);
}

TEST_F(ScreenLoopTest, CursorMoveRestartsTheIdleClock) {
  const s32 result = Run([this](s32 read) -> PadWord {
    if (read == 30) SkipTo(20000);
    if (read == 31) return PAD_RIGHT;
    if (read == 40) SkipTo(50000);
    return 0;
  });
  EXPECT_EQ(result, SCREEN_TIMEOUT);
  EXPECT_GE(ChoiceAt(), 51000u);
  EXPECT_LT(ChoiceAt(), 51000u + 40);
}

TEST_F(ScreenLoopTest, BackAndAcceptInOneFrameGoBack) {
  const s32 result = Run([](s32 read) -> PadWord { return read == 30 ? PAD_A | PAD_B : 0; });
  EXPECT_EQ(result, SCREEN_BACK);
  // Both were heard, accept first, in the same frame.
  const auto heard = Heard();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].first, 2);
  EXPECT_EQ(heard[1].first, 0);
  EXPECT_LT(heard[1].second - heard[0].second, 5u);
}

TEST_F(ScreenLoopTest, InputDuringTheFadeInAndWhileGlidingIsIgnored) {
  // Back is held all through the fade-in, then released; Right moves the
  // cursor and accept is held only while it glides; accept held on arrival
  // chooses item 2.
  s32 gliding = 0;
  const s32 result = Run([&gliding](s32 read) -> PadWord {
    if (FadeState == 1) return PAD_B;
    if (read < 40) return 0;
    if (read == 40) return PAD_RIGHT;
    if (!ScreenCursorArrived()) {
      ++gliding;
      return PAD_A;
    }
    return read > 60 ? PAD_A : 0;
  });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(gliding, 9);  // 40 units at 4 a frame, the first step in the frame of the move
}

TEST_F(ScreenLoopTest, AtMostThirtyFramesASecond) {
  const s32 framesBefore = FrameCount;
  s32 framesAtTen = -1;
  const s32 result = Run([&](s32) -> PadWord {
    if (framesAtTen < 0 && Elapsed() >= 10000) {
      framesAtTen = FrameCount - framesBefore;
      return PAD_B;
    }
    return 0;
  });
  EXPECT_EQ(result, SCREEN_BACK);
  EXPECT_LE(framesAtTen, 300);
  EXPECT_GE(framesAtTen, 250);
  EXPECT_LE(MeasuredFPS, 30);
}

TEST_F(ScreenLoopTest, EntryClearsAnimFrameButNotFrameCount) {
  FrameCount = 5000;
  AnimFrame = 77;
  s32 animAtFirstRead = -1;
  s32 countAtFirstRead = -1;
  s32 hotKeyAtFirstRead = -1;
  HotKeyHeld = 0;
  Run([&](s32 read) -> PadWord {
    if (read == 0) {
      animAtFirstRead = AnimFrame;
      countAtFirstRead = FrameCount;
      hotKeyAtFirstRead = HotKeyHeld;
    }
    return read == 30 ? PAD_B : 0;
  });
  EXPECT_EQ(animAtFirstRead, 0);
  EXPECT_EQ(countAtFirstRead, 5000);
  EXPECT_EQ(hotKeyAtFirstRead, 1);
  EXPECT_EQ(AnimFrame, FrameCount - 5000);
}

// --- the background mesh ----------------------------------------------------

// A device that records the vertices of each indexed draw and the states set.
class ScreenLoopDevice final : public testing::StubDevice2 {
 public:
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    states.push_back({static_cast<DWORD>(state), value});
    return D3D_OK;
  }
  HRESULT SetLightState(D3DLIGHTSTATETYPE state, DWORD value) override {
    states.push_back({1000 + static_cast<DWORD>(state), value});
    return D3D_OK;
  }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, D3DVERTEXTYPE vertexType, void* vertices,
                               DWORD vertexCount, WORD* indices, DWORD indexCount,
                               DWORD flags) override {
    EXPECT_EQ(type, D3DPT_TRIANGLELIST);
    EXPECT_EQ(vertexType, D3DVT_TLVERTEX);
    EXPECT_EQ(vertexCount, 4u);
    EXPECT_EQ(indexCount, 6u);
    EXPECT_EQ(flags, D3DDP_DONOTUPDATEEXTENTS);
    const WORD expected[6] = {0, 1, 2, 0, 2, 3};
    EXPECT_EQ(std::memcmp(indices, expected, sizeof expected), 0);
    const auto* v = static_cast<const D3DTLVERTEX*>(vertices);
    quads.push_back({v[0], v[1], v[2], v[3]});
    return D3D_OK;
  }
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE, D3DVERTEXTYPE, void*, DWORD, DWORD) override {
    return D3D_OK;
  }

  std::vector<std::pair<DWORD, DWORD>> states;
  std::vector<std::vector<D3DTLVERTEX>> quads;
};

class ScreenLoopBackgroundTest : public FrontScreenTest {
 protected:
  void SetUp() override {
    FrontScreenTest::SetUp();
    kept_.KeepAll(d3dappi, FarClipZf, DepthBand, DrawPolyCount, InverseColourMap);
    TPageRole[TPSLOT_MENU] = 17;
    // A full 640 x 480 game view.
    ViewCentreX = 320;
    ViewCentreY = 240;
    ViewScaleX = 512;
    ViewScaleY = 512;
    FarClipZf = 4000.0f;
  }
  std::vector<std::vector<D3DTLVERTEX>> DeviceQuads(s32 frame) {
    ScreenLoopDevice device;
    d3dappi.lpD3DDevice = &device;
    d3dappi.TextureStatus[17] = D3DTEXTURE_STATUS_READY;
    AnimFrame = frame;
    D3D_DrawMenuBackground();
    d3dappi.lpD3DDevice = nullptr;
    states_ = device.states;
    return device.quads;
  }
  std::vector<std::pair<DWORD, DWORD>> states_;
};

TEST_F(ScreenLoopBackgroundTest, DirectThreeDMeshAtFrameZeroAndItsRipple) {
  const auto quads = DeviceQuads(0);
  ASSERT_EQ(quads.size(), 49u);
  const D3DTLVERTEX& top = quads[0][0];
  EXPECT_EQ(top.sx, -30.0f);
  EXPECT_EQ(top.sy, -22.0f);
  EXPECT_EQ(top.color, 0xFFC0C0C0u);
  EXPECT_EQ(top.tu, 0.0f);
  EXPECT_EQ(top.tv, 0.0f);
  EXPECT_FLOAT_EQ(top.rhw, 1.0f / 2250.0f);
  EXPECT_FLOAT_EQ(top.sz, 2250.0f / 4000.0f);
  // The last quad's bottom-right corner is grid point (7, 7), texel 255.
  EXPECT_EQ(quads[48][2].tu, 1.0f);
  EXPECT_EQ(quads[48][2].tv, 1.0f);
  // Grid point (0, 1) lies a column on, 333 phase steps behind.
  const s32 z01 = 2250 - (SinTable[(0 - 333) & 4095] >> 7);
  EXPECT_EQ(quads[0][1].sx, static_cast<float>(320 + (-1100 * 512) / z01));
  EXPECT_EQ(quads[0][1].sy, static_cast<float>(240 - (1155 * 512) / z01));
  EXPECT_EQ(quads[0][1].color & 0xFF, static_cast<u32>(192 - (z01 - 2250) / 4));
  // Grid point (1, 0) a row down, 222 steps behind.
  const s32 z10 = 2250 - (SinTable[(0 - 222) & 4095] >> 7);
  EXPECT_EQ(quads[0][3].sy, static_cast<float>(240 - (825 * 512) / z10));
  // Quad 1 starts where quad 0's top edge ends.
  EXPECT_EQ(quads[1][0].sx, quads[0][1].sx);
  EXPECT_EQ(quads[1][0].sy, quads[0][1].sy);
  // Linear filtering, the page's material and texture, then nearest again.
  const std::vector<std::pair<DWORD, DWORD>> expected = {
      {D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR},
      {D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR},
      {1000 + D3DLIGHTSTATE_MATERIAL, d3dappi.lpTextureMatHandle[17]},
      {D3DRENDERSTATE_TEXTUREHANDLE, d3dappi.TextureHandle[17]},
      {D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_NEAREST},
      {D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_NEAREST},
  };
  EXPECT_EQ(states_, expected);

  // Every colour lies in 160..224 and tracks the depth; the ripple repeats
  // after 128 frames and not before.
  for (const auto& q : quads) {
    for (const D3DTLVERTEX& v : q) {
      const u32 k = v.color & 0xFF;
      EXPECT_GE(k, 160u);
      EXPECT_LE(k, 224u);
      EXPECT_EQ(v.color, 0xFF000000u | k << 16 | k << 8 | k);
    }
  }
  const auto again = DeviceQuads(128);
  const auto half = DeviceQuads(64);
  ASSERT_EQ(again.size(), 49u);
  ASSERT_EQ(half.size(), 49u);
  EXPECT_EQ(std::memcmp(again[30].data(), quads[30].data(), 4 * sizeof(D3DTLVERTEX)), 0);
  EXPECT_NE(std::memcmp(half[30].data(), quads[30].data(), 4 * sizeof(D3DTLVERTEX)), 0);
}

TEST_F(ScreenLoopBackgroundTest, DirectThreeDMeshNeedsItsPageReady) {
  ScreenLoopDevice device;
  d3dappi.lpD3DDevice = &device;
  d3dappi.TextureStatus[17] = D3DTEXTURE_STATUS_LOADED;
  D3D_DrawMenuBackground();
  d3dappi.lpD3DDevice = nullptr;
  EXPECT_TRUE(device.quads.empty());
  EXPECT_TRUE(device.states.empty());
}

TEST_F(ScreenLoopBackgroundTest, SoftwareMeshQueuesFortyNineQuadsBehindTheMenu) {
  SetViewport(&GameViewRecord);
  ClearScreenBuckets();
  AnimFrame = 0;
  PXL_DrawMenuBackground();
  EXPECT_EQ(DrawPolyCount, 49);
  const s32 bucket = (DepthBand[7] + DepthBand[8]) / 2;
  s32 linked = 0;
  for (DrawPoly* p = DrawBuckets[bucket]; p != nullptr; p = p->next) {
    ++linked;
    EXPECT_EQ(p->flags, POLY_QUAD);
    EXPECT_EQ(p->tpage, 17);
  }
  EXPECT_EQ(linked, 49);
  // Linked at the head: the first quad queued is the last of the bucket.
  const DrawPoly* first = &DrawList[0];
  EXPECT_EQ(first->corner[0].x, ViewCentreX + (-1540) * ViewScaleX / 2250);
  EXPECT_EQ(first->corner[0].y, ViewCentreY - 1155 * ViewScaleY / 2250);
  EXPECT_EQ(first->corner[0].u, 0x8000);
  EXPECT_EQ(first->corner[2].u, 0x8000 + 2387382);
  EXPECT_EQ(first->corner[3].v, 0x8000 + 2387382);

  // A nearly full pool takes what fits and no more.
  ClearScreenBuckets();
  DrawPolyCount = DrawPolyMax - 10;
  PXL_DrawMenuBackground();
  EXPECT_EQ(DrawPolyCount, DrawPolyMax);
  ClearScreenBuckets();
}

// --- the background page's tint ---------------------------------------------

class ScreenLoopTintTest : public ScreenLoopBackgroundTest {};

TEST_F(ScreenLoopTintTest, DirectThreeDTintNeverMakesTheColourKey) {
  CreateTPageBuffer(17);
  ASSERT_NE(TPage[17], nullptr);
  for (int i = 0; i < 65536; ++i) {
    TPage[17][3 * i + 0] = static_cast<u8>(i * 7);
    TPage[17][3 * i + 1] = static_cast<u8>(i * 3);
    TPage[17][3 * i + 2] = static_cast<u8>(i);  // every blue value
  }
  D3D_TintTPageRGB(0, 255, 0);
  int brightest = 0;
  for (int i = 0; i < 65536; ++i) {
    const u8* p = &TPage[17][3 * i];
    EXPECT_FALSE(p[0] == 0 && p[1] == 255 && p[2] == 0) << "texel " << i;
    if (p[1] > brightest) brightest = p[1];
  }
  EXPECT_EQ(brightest, 247);
  EXPECT_EQ(TPage[17][3 * 255 + 1], 247);  // blue 255
  EXPECT_EQ(TPage[17][1], 0);              // blue 0: black

  // Another tint: blue indexes a ramp from black to the tint itself.
  for (int i = 0; i < 256; ++i) TPage[17][3 * i + 2] = static_cast<u8>(i);
  D3D_TintTPageRGB(255, 128, 64);
  EXPECT_EQ(TPage[17][3 * 255 + 0], 255);
  EXPECT_EQ(TPage[17][3 * 255 + 1], 128);
  EXPECT_EQ(TPage[17][3 * 255 + 2], 64);
  EXPECT_EQ(TPage[17][3 * 128 + 0], 128);
}

struct ScreenLoopTintCase {
  const char* name;
  s32 bpp;
  u16 top;  // the ramp's entry 31 for the tint (255, 128, 64)
};

class ScreenLoopSoftTintTest : public ScreenLoopBackgroundTest,
                           public ::testing::WithParamInterface<ScreenLoopTintCase> {};

TEST_P(ScreenLoopSoftTintTest, GreyLevelsBecomeTheTintsRamp) {
  const ScreenLoopTintCase& c = GetParam();
  SBPP = c.bpp;
  u16 page[65536];
  for (int i = 0; i < 65536; ++i) page[i] = static_cast<u16>(i);
  void* const saved = TPageSlot[17];
  TPageSlot[17] = page;
  PXL_TintTPage(255, 128, 64);
  TPageSlot[17] = saved;
  EXPECT_EQ(page[0], 0);
  EXPECT_EQ(page[31], c.top);
  // Only the low five bits decide.
  EXPECT_EQ(page[0xFFFF], c.top);
  EXPECT_EQ(page[0x1234], page[0x1234 & 0x1F]);
  EXPECT_NE(page[16], page[15]);
}

INSTANTIATE_TEST_SUITE_P(Depths, ScreenLoopSoftTintTest,
                         ::testing::Values(ScreenLoopTintCase{"Sixteen", 16, 31 << 11 | 16 << 6 | 8},
                                           ScreenLoopTintCase{"Fifteen", 15, 31 << 10 | 16 << 5 | 8}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ScreenLoopTintTest, EightBitsKeepOnlyLevelsOneToThree) {
  SBPP = 8;
  // An inverse map that tells the 15-bit colour it was asked for.
  std::vector<u8> inverse(32768);
  for (int i = 0; i < 32768; ++i) inverse[i] = static_cast<u8>((i >> 10) * 8 + 1);
  InverseColourMap = inverse.data();
  u8 page[65536];
  for (int i = 0; i < 65536; ++i) page[i] = static_cast<u8>(i);
  void* const saved = TPageSlot[17];
  TPageSlot[17] = page;
  PXL_TintTPage(248, 0, 0);  // red 31 at the ramp's end
  TPageSlot[17] = saved;
  // Level 3 is ramp entry 15, 2 entry 10, 1 entry 5 (red 15, 10 and 5 of 31
  // for a tint of red 248); every other value is black's index.
  EXPECT_EQ(page[3], 15 * 8 + 1);
  EXPECT_EQ(page[2], 10 * 8 + 1);
  EXPECT_EQ(page[1], 5 * 8 + 1);
  EXPECT_EQ(page[0], 1);
  EXPECT_EQ(page[4], 1);
  EXPECT_EQ(page[255], 1);
}

}  // namespace
}  // namespace tarvex
