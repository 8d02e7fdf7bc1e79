// The Direct3D race frame: what each of its scenes draws, through a device
// that records the pages of each scene's draws. With no course loaded the
// racers, objects and playfield draw nothing; the sky, the HUD, the emblem
// and the overlay need no course data. Each pass has tests of its own, in
// tests/d3d.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "assets/texture_pages.h"
#include "base/settings.h"
#include "d3d/backdrops.h"
#include "d3d/buckets.h"
#include "display/framework.h"
#include "net/network.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "scene/sky_playfield.h"
#include "shell/loops.h"
#include "shell/race_drawing.h"
#include "support/saved_modes.h"
#include "support/stub_d3d_device.h"

namespace tarvex {
namespace {

// Records, for each scene it is sent, the pages of the draws in it (each
// page's texture handle is 1000 more than its number).
class RaceFrameDevice final : public testing::StubDevice2 {
 public:
  HRESULT BeginScene() override {
    scenes.emplace_back();
    return D3D_OK;
  }
  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override {
    if (state == D3DRENDERSTATE_TEXTUREHANDLE) handle_ = value;
    return D3D_OK;
  }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, D3DVERTEXTYPE, void*, DWORD vertexCount, WORD*, DWORD,
                               DWORD) override {
    if (scenes.empty()) scenes.emplace_back();
    scenes.back().push_back({static_cast<int>(handle_) - 1000, static_cast<int>(vertexCount)});
    return D3D_OK;
  }

  struct Draw {
    int page;
    int vertices;
  };
  std::vector<std::vector<Draw>> scenes;

 private:
  DWORD handle_ = 0;
};

class RenderRaceD3DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kept_.KeepAll(EndSequenceFrames, SkipRender, FadeLevel, AnimFrame, Paused, PCVRAM, RipplePhases, d3dappi,
                  VerticeCount, IndexCount, TPageRole, SWIDTH, SHEIGHT, GameSettings, ScreenViewRecord, GameViewRecord,
                  ViewRecords, CameraRecords, ScreenCentreX, ScreenCentreY, ScreenScale, GameViewWidth, GameViewHeight,
                  GameViewLeft, GameViewTop, GameViewRight, GameViewBottom, GameViewScaleX, GameViewScaleY,
                  SplitSideBySide, ViewHorizons, PlayfieldQuad, ParallaxWidth, ParallaxHeight);
    RenderMode = RENDER_D3D;
    PCVRAM = 8;  // a card that holds the sky's four pages, whatever a test before left
    NetGame = 0;
    NetRace = 0;
    SubMode = 0;
    GameMode = 0;
    Paused = 0;
    EndSequenceFrames = 0;
    SkipRender = 0;
    FadeLevel = 0;
    MirrorMode = 0;
    // The sky picture's size: its first strip at the left of a view looking
    // along the course's start.
    ParallaxWidth = 1664;
    ParallaxHeight = 128;
    std::fill(std::begin(d3dappi.TextureStatus), std::end(d3dappi.TextureStatus), D3DTEXTURE_STATUS_READY);
    for (int p = 0; p < D3DTexturePageCount; ++p) d3dappi.TextureHandle[p] = static_cast<D3DTEXTUREHANDLE>(1000 + p);
    std::fill(std::begin(VerticeCount), std::end(VerticeCount), 0);
    std::fill(std::begin(IndexCount), std::end(IndexCount), 0);
    for (int slot = TPSLOT_EFFECTS; slot <= TPSLOT_MENU; ++slot) TPageRole[slot] = slot;
    TPageRole[TPSLOT_PARALLAX] = SkyPage;
    TPageRole[PARALLAXTPAGENUM] = 4;
    TPageRole[TPSLOT_PLAYFIELD] = PlayfieldPage;
    d3dappi.lpD3DDevice = &device_;
  }
  // The screen's 640 x 480 game view split into `views` views, one above
  // the other, each camera level at the origin.
  static void SetViews(s32 views) {
    ViewCount = views;
    SWIDTH = 640;
    SHEIGHT = 480;
    GameSettings.ViewSize = 4;
    GameSettings.SplitVertical = 0;
    SetScreenDimensions();
    SetViewportSize();
    StoreGameViewport();
    SetViewportLayout();
    for (CameraRecord& c : CameraRecords) {
      c = {};
      for (int i = 0; i < 4; ++i) {
        c.matrix[i][i] = 4096;
        c.matrixF[i][i] = 1.0f;
      }
    }
  }
  static constexpr int SkyPage = 20;       // to 23
  static constexpr int PlayfieldPage = 24;  // and 25

  // The pages drawn from in scene `scene`, each once, in the order first
  // drawn; the vertices drawn from `page` in it.
  std::vector<int> Pages(std::size_t scene) const {
    std::vector<int> pages;
    if (scene >= device_.scenes.size()) return pages;
    for (const RaceFrameDevice::Draw& d : device_.scenes[scene]) {
      if (std::find(pages.begin(), pages.end(), d.page) == pages.end()) pages.push_back(d.page);
    }
    return pages;
  }
  int Vertices(std::size_t scene, int page) const {
    int n = 0;
    if (scene >= device_.scenes.size()) return n;
    for (const RaceFrameDevice::Draw& d : device_.scenes[scene]) n += d.page == page ? d.vertices : 0;
    return n;
  }
  static bool Has(const std::vector<int>& pages, int page) {
    return std::find(pages.begin(), pages.end(), page) != pages.end();
  }
  static bool IsSky(int page) { return page >= SkyPage && page < SkyPage + 4; }
  // The vertices drawn from the sky's four pages in scene `scene`.
  int SkyVertices(std::size_t scene) const {
    int n = 0;
    for (int k = 0; k < 4; ++k) n += Vertices(scene, SkyPage + k);
    return n;
  }

  RaceFrameDevice device_;

 private:
  testing::SavedModes kept_;
};

// A live race in two views, paused: the cleared frame, then a scene for
// each view with its sky behind its HUD, then the game view's scene with
// the border between the views and the pause menu.
TEST_F(RenderRaceD3DTest, EachViewDrawsItsSkyAndHudAndTheOverlayComesLast) {
  SetViews(2);
  Course = 1;
  PlayState = 0;  // a live race: each view's HUD
  Paused = 1;     // and the pause menu over the game view
  RacerCount = 5;
  RenderRace();
  ASSERT_EQ(device_.scenes.size(), 4u);
  EXPECT_EQ(Pages(0), std::vector<int>{}) << "the clear draws nothing";
  for (std::size_t scene : {1u, 2u}) {
    SCOPED_TRACE(scene);
    const std::vector<int> pages = Pages(scene);
    ASSERT_FALSE(pages.empty());
    EXPECT_TRUE(IsSky(pages.front())) << "the sky first, behind the view: " << pages.front();
    EXPECT_TRUE(Has(pages, TPSLOT_ICONS)) << "the HUD's icons";
    EXPECT_TRUE(Has(pages, TPSLOT_EFFECTS)) << "the HUD's effects page";
    EXPECT_FALSE(Has(pages, TPSLOT_EMBLEM)) << "no emblem in a live race";
    EXPECT_FALSE(Has(pages, TPSLOT_PLAYER0)) << "the overlay waits for the game view's scene";
  }
  const std::vector<int> overlay = Pages(3);
  EXPECT_EQ(Vertices(3, TPSLOT_PLAYER0), 4) << "one border across the middle";
  EXPECT_TRUE(Has(overlay, TPSLOT_HUD)) << "the pause menu";
  EXPECT_EQ(SkyVertices(3), 0);
}

// A replay of the emerald course in one view: the sky without the sea below
// it, no HUD, the emblem turning in the view, and no border.
TEST_F(RenderRaceD3DTest, TheEmeraldCourseDrawsItsSkyWithoutTheSea) {
  SetViews(1);
  Course = 1;
  PlayState = 2;  // a replay: no HUD, the emblem
  RacerCount = 1;
  AnimFrame = 65;
  Weather = 0;
  RenderRace();
  ASSERT_EQ(device_.scenes.size(), 3u);
  const int withSea = SkyVertices(1);
  device_.scenes.clear();

  Course = 5;
  const std::vector<s32> before(std::begin(RipplePhases), std::end(RipplePhases));
  RenderRace();
  ASSERT_EQ(device_.scenes.size(), 3u);
  EXPECT_EQ(Pages(0), std::vector<int>{});
  const std::vector<int> view = Pages(1);
  ASSERT_FALSE(view.empty());
  EXPECT_TRUE(IsSky(view.front())) << view.front();
  EXPECT_GT(SkyVertices(1), 0);
  EXPECT_LT(SkyVertices(1), withSea) << "the sea's grid is left out";
  EXPECT_TRUE(Has(view, TPSLOT_EMBLEM));
  for (int hud : {TPSLOT_ICONS, TPSLOT_EFFECTS, TPSLOT_HUD}) EXPECT_FALSE(Has(view, hud)) << hud;
  EXPECT_FALSE(Has(Pages(2), TPSLOT_PLAYER0)) << "no border in one view";
  // Nor is the sea's ripple moved, which each reflection moves: it stands
  // still there and moves once a view elsewhere.
  EXPECT_EQ(std::vector<s32>(std::begin(RipplePhases), std::end(RipplePhases)), before);
  Course = 1;
  RenderRace();
  EXPECT_NE(std::vector<s32>(std::begin(RipplePhases), std::end(RipplePhases)), before);
}

}  // namespace
}  // namespace tarvex
