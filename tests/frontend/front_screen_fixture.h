// The screens before the menus and the shared screen steps run in-process as
// the selection screens do (frontend/screen_fixture.h: the game started in
// the sample tree at 640 x 480 x 16, a clock that moves on by a millisecond
// at every reading and that a test may move on in jumps, the pads of each of
// the screen's reads given by the test, the menu sounds noted when played),
// with the globals of the logos, the title and the renderer choice put back
// after each test as well.
#pragma once

#include <gtest/gtest.h>

#include "display/draw_buckets.h"
#include "display/framework.h"
#include "frontend/screen_fixture.h"
#include "frontend/title_screens.h"
#include "race/cameras/cameras.h"
#include "raster/polygon_functions.h"
#include "frontend/function_keys.h"
#include "shell/startup.h"
#include "softrender/frame.h"
#include "frontend/menu_vars.h"

namespace tarvex::testing {

class FrontScreenTest : public SelectScreenTest {
 protected:
  static constexpr DWORD ClockStart = 1000000;  // the fixture's clock at the start

  void SetUp() override {
    SelectScreenTest::SetUp();
    if (HasFatalFailure()) return;
    kept_.KeepAll(MenuTintR, MenuTintG, MenuTintB, MeasuredFPS, HotKeyHeld, ScreenClearCount,
                  TitleAngle, TitleAngleTarget, TitleEmblemAngle, TitlePhase, TitleCardColour,
                  TitleCardTarget, EmblemColourIndex, EmblemColourLatch, RenderMode, SWIDTH,
                  SHEIGHT, SBPP, TWIDTH, TPITCH, InSwitchDriverScreen, SwitchSavedViewSize,
                  ViewRecords, pRender, FrameStartTime, ViewClipLeft, ViewClipRight, ViewClipTop,
                  ViewClipBottom, ViewClipLeft2, ViewRadiusScale, ViewScaleX, ViewScaleY,
                  ViewCentreX, ViewCentreY, ViewWidth, ViewHeight, ViewClipLeftFx, ViewClipRightFx,
                  ViewClipLeft16, ViewClipRight16, ViewRowSkip, ViewRowSkip2, DrawBuckets);
    FadeState = 1;
  }
  void TearDown() override {
    kept_.Restore();
    SelectScreenTest::TearDown();
  }

  SavedGlobals kept_;
};

}  // namespace tarvex::testing
