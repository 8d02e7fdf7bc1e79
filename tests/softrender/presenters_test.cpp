// The three software presenters around their one Lock: "Handshake4" is reset
// while the back buffer is locked and set again on every way out, a busy
// surface is waited for (a few times: one that stays busy skips the frame),
// and a failed Lock draws nothing and counts nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "assets/level_state.h"
#include "display/display_fixture.h"
#include "display/framework.h"
#include "net/network.h"
#include "platform/machine_profile.h"
#include "platform/threads.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "raster/polygon_functions.h"
#include "base/settings.h"
#include "softrender/draw_list.h"
#include "shell/race_drawing.h"

namespace tarvex {
namespace {

// Whether Handshake4 was signalled each time the recorder drew a sprite.
std::vector<bool> SignalledWhileDrawing;
void RecordSprite(DrawPoly*) {
  // The zero timeout makes this a poll: it returns at once with the event's state, so drawing
  // never blocks on an event the presenter has reset.
  SignalledWhileDrawing.push_back(WaitForSingleObject(hHandshake4, 0) == WAIT_OBJECT_0);
}

bool Signalled() { return WaitForSingleObject(hHandshake4, 0) == WAIT_OBJECT_0; }

// Points the renderer's globals at a one-sprite scene whose sprite routine is RecordSprite, so a
// test can tell whether a presenter drew and what state the event was in at that moment. SetUp
// copies the globals before changing them and TearDown writes them back.
class PresentersTest : public testing::DisplayTest {
 protected:
  void SetUp() override {
    DisplayTest::SetUp();
    saved_views_ = std::to_array(ViewRecords);
    saved_heads_ = std::to_array(DrawBucketBase);
    // Stored by position: TearDown reads these back by index, so a value added or moved here needs
    // the same change there and in the array's size.
    saved_ = {ViewCount,        PlayState,     static_cast<s32>(NetGame), NetRace,
              DrawDistance,     ScreenClearCount, InterlaceClearCount,    FadeLevel,
              GameViewWidth,    GameViewHeight, Course,                  ViewClipLeft,
              ViewClipTop,      ViewClipRight,  ViewClipBottom};
    saved_settings_ = GameSettings;
    saved_render_ = pRender;
    saved_buckets_ = DrawBuckets;
    saved_event_ = hHandshake4;

    Examine(testing::SoftwareOnlyProfile());
    ASSERT_EQ(CreateD3DApp(nullptr), 1);
    ASSERT_NE(d3dappi.lpBackBuffer, nullptr);
    // Manual reset, initially signalled. With an auto-reset event, a successful wait in Signalled
    // or RecordSprite would itself clear the event and spoil the next check.
    hHandshake4 = CreateEventA(nullptr, TRUE, TRUE, "Handshake4");

    // Every record the presenters make current is the whole screen.
    ViewRecord whole{};
    // Clip edges are inclusive, hence the last column and row, not the width and height.
    whole.clipRight = SWIDTH - 1;
    whole.clipBottom = SHEIGHT - 1;
    // Scales are 256 for a 320 x 240 screen and grow with it: 640 x 480 gives 512 both ways.
    whole.scaleX = whole.radiusScale = SWIDTH * 256 / 320;
    whole.scaleY = SHEIGHT * 256 / 240;
    whole.centreX = SWIDTH / 2;
    whole.centreY = SHEIGHT / 2;
    whole.width = SWIDTH;
    whole.height = SHEIGHT;
    // The right edge in 1/1024 pixel, including the whole last column: for 639 it is 655359, one
    // below 640 * 1024.
    whole.clipRightFx = whole.clipRight * 1024 + 1023;
    std::fill(std::begin(ViewRecords), std::end(ViewRecords), whole);
    ViewClipLeft = ViewClipTop = 0;
    ViewClipRight = SWIDTH - 1;
    ViewClipBottom = SHEIGHT - 1;
    ViewCount = 1;
    PlayState = 1;  // a demo: no race HUD
    NetGame = 0;
    NetRace = 0;
    Course = 5;
    FadeLevel = 0;
    GameViewWidth = GameViewHeight = 0;
    GameSettings.Interlace = 0;

    // One sprite record in bucket 0, drawn by the recorder.
    recorder_ = PolygonFunctions16;
    // Only the fixture's copy of the table is changed, so PolygonFunctions16 keeps its own sprite
    // routine.
    recorder_.Sprite3D = RecordSprite;
    pRender = &recorder_;
    std::fill(std::begin(DrawBucketBase), std::end(DrawBucketBase), nullptr);
    DrawBuckets = DrawBucketBase;
    // Value-initialised, so its next link is null and bucket 0 holds exactly one record.
    sprite_ = DrawPoly{};
    sprite_.flags = POLY_SPRITE;
    DrawBucketBase[0] = &sprite_;
    DrawDistance = 10;
    SignalledWhileDrawing.clear();
  }

  void TearDown() override {
    // A test stopped by an ASSERT can leave a fault injected, so it is cleared before the rest of
    // the teardown.
    ClearInjectedFailures();
    CloseHandle(hHandshake4);
    hHandshake4 = saved_event_;
    std::copy(saved_views_.begin(), saved_views_.end(), ViewRecords);
    std::copy(saved_heads_.begin(), saved_heads_.end(), DrawBucketBase);
    ViewCount = saved_[0];
    PlayState = saved_[1];
    NetGame = static_cast<u32>(saved_[2]);
    NetRace = saved_[3];
    DrawDistance = saved_[4];
    ScreenClearCount = saved_[5];
    InterlaceClearCount = saved_[6];
    FadeLevel = saved_[7];
    GameViewWidth = saved_[8];
    GameViewHeight = saved_[9];
    Course = saved_[10];
    ViewClipLeft = saved_[11];
    ViewClipTop = saved_[12];
    ViewClipRight = saved_[13];
    ViewClipBottom = saved_[14];
    GameSettings = saved_settings_;
    pRender = saved_render_;
    DrawBuckets = saved_buckets_;
    // SetUp keeps no copy of this pointer, so it is reset, not restored.
    SurfacePtr = nullptr;
    DisplayTest::TearDown();
  }

 private:
  PolygonFunctions recorder_{};
  DrawPoly sprite_{};
  std::array<ViewRecord, ViewRecordCount> saved_views_{};
  std::array<DrawPoly*, DrawBucketCount> saved_heads_{};
  std::array<s32, 15> saved_{};
  GameSettingsBlock saved_settings_{};
  PolygonFunctions* saved_render_ = nullptr;
  DrawPoly** saved_buckets_ = nullptr;
  HANDLE saved_event_ = nullptr;
};

// Runs each presenter through each lock outcome, then checks the return value, the event, the
// recorder, the two clear counts and that the back buffer can be locked again.
TEST_F(PresentersTest, Handshake4IsClearWhileLockedAndSetOnEveryWayOut) {
  struct Presenter {
    const char* name;
    s32 (*present)();
  };
  const Presenter presenters[] = {{"race", PXL_RenderRaceFrame},
                                  {"menu", PXL_RenderMenuFrame},
                                  {"results", PXL_RenderResultsFrame}};
  // The fault is injected for count Lock calls, and a count of 0 injects none. A result of 1 means
  // the frame was drawn, 0 that it was skipped.
  struct Case {
    const char* name;
    HRESULT fault;
    s32 count;
    s32 result;
  };
  // The lost and busy faults are injected once only, so a presenter that wrongly retried would get
  // its lock and return 1 instead of the expected 0.
  const Case cases[] = {
      {"plain lock", DD_OK, 0, 1},
      {"still drawing three times, then locked", DDERR_WASSTILLDRAWING, 3, 1},
      {"still drawing for ever: the frame is skipped", DDERR_WASSTILLDRAWING, InjectAlways, 0},
      {"surface lost", DDERR_SURFACELOST, 1, 0},
      {"surface busy is not waited for", DDERR_SURFACEBUSY, 1, 0},
  };
  for (const Presenter& p : presenters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message() << p.name << ": " << c.name);
      ClearInjectedFailures();
      if (c.count > 0) InjectFailure(DDrawCall::Lock, c.fault, c.count);
      SignalledWhileDrawing.clear();
      // Starting at 2 tells a single decrement (1) from an untouched count (2) and from one
      // cleared outright (0).
      ScreenClearCount = 2;
      InterlaceClearCount = 2;
      // The event must be set beforehand, or finding it set afterwards would not show that a
      // skipped frame left it alone or restored it.
      ASSERT_TRUE(Signalled());

      EXPECT_EQ(p.present(), c.result);

      EXPECT_TRUE(Signalled());
      if (c.result == 1) {
        // Drawn once, with the event reset; each count went down by one.
        EXPECT_EQ(SignalledWhileDrawing, std::vector<bool>{false});
        EXPECT_EQ(ScreenClearCount, 1);
        EXPECT_EQ(InterlaceClearCount, 1);
      } else {
        EXPECT_TRUE(SignalledWhileDrawing.empty());
        EXPECT_EQ(ScreenClearCount, 2);
        EXPECT_EQ(InterlaceClearCount, 2);
      }
      // The surface is unlocked again either way.
      DDSURFACEDESC desc{};
      // DirectDraw expects the caller to fill in dwSize before Lock; 108 is the structure's size
      // in its 32-bit layout.
      desc.dwSize = 108;
      // The fault injected with InjectAlways would otherwise fail the test's own Lock below.
      ClearInjectedFailures();
      ASSERT_EQ(d3dappi.lpBackBuffer->Lock(nullptr, &desc, 0, nullptr), DD_OK);
      // Released so that the next case starts with an unlocked back buffer.
      d3dappi.lpBackBuffer->Unlock(nullptr);
    }
  }
}

}  // namespace
}  // namespace tarvex
