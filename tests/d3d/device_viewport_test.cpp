// The device viewport a Direct3D pass makes current with its view: the view
// rectangle, the clip space of the projection and the depth range the device
// already holds; failed calls logged with their texts; the software renderer
// leaves the device alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/settings.h"
#include "d3d/buckets.h"
#include "display/errors.h"
#include "display/framework.h"
#include "platform/d3d.h"
#include "race/cameras/cameras.h"
#include "race/saved_globals.h"
#include "support/log_lines.h"

namespace tarvex {
namespace {

// A device viewport that hands out the given depth range and results.
class FakeViewport final : public IDirect3DViewport2 {
 public:
  HRESULT getResult = D3D_OK, setResult = D3D_OK;
  D3DVIEWPORT2 held{};
  int sets = 0;

  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetViewport2(D3DVIEWPORT2* data) override {
    if (getResult != D3D_OK) return getResult;
    *data = held;
    return D3D_OK;
  }
  HRESULT SetViewport2(D3DVIEWPORT2* data) override {
    ++sets;
    if (setResult != D3D_OK) return setResult;
    held = *data;
    return D3D_OK;
  }
  HRESULT SetBackground(D3DMATERIALHANDLE) override { return D3D_OK; }
  HRESULT GetBackground(D3DMATERIALHANDLE*, BOOL*) override { return D3D_OK; }
  HRESULT Clear(DWORD, D3DRECT*, DWORD) override { return D3D_OK; }
};

class DeviceViewportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_.KeepAll(SWIDTH, SHEIGHT, TWIDTH, RenderMode, GameSettings, ViewCount, d3dappi.lpD3DViewport,
                   DrawBuckets, ViewRecords, GameViewLeft, GameViewTop, GameViewRight, GameViewBottom,
                   GameViewWidth, GameViewHeight, GameViewScaleX, GameViewScaleY, ScreenCentreX, ScreenCentreY,
                   ScreenScale, SplitSideBySide);
    // Two views side by side on a 640 x 480 screen, the whole screen each
    // way: view 1 is the right half.
    SWIDTH = TWIDTH = 640;
    SHEIGHT = 480;
    GameSettings.ViewSize = 4;
    GameSettings.SplitVertical = 1;
    ViewCount = 2;
    SetScreenDimensions();
    SetViewportSize();
    StoreGameViewport();
    SetViewportLayout();
    device_.held.dwSize = sizeof(D3DVIEWPORT2);
    device_.held.dvMinZ = 0.25f;
    device_.held.dvMaxZ = 0.75f;
    d3dappi.lpD3DViewport = &device_;
    RenderMode = RENDER_D3D;
  }

  FakeViewport device_;

 private:
  testing::SavedGlobals saved_;
};

TEST_F(DeviceViewportTest, TakesTheViewRectangleAndKeepsTheDepthRange) {
  D3D_SetViewport(&ViewRecords[1]);
  EXPECT_EQ(device_.held.dwX, 320u);
  EXPECT_EQ(device_.held.dwY, 0u);
  EXPECT_EQ(device_.held.dwWidth, 320u);
  EXPECT_EQ(device_.held.dwHeight, 480u);
  EXPECT_EQ(device_.held.dvClipX, -1.0f);
  EXPECT_EQ(device_.held.dvClipY, 480.0f);
  EXPECT_EQ(device_.held.dvClipWidth, 2.0f);
  EXPECT_EQ(device_.held.dvClipHeight, 960.0f);
  EXPECT_EQ(device_.held.dvMinZ, 0.25f);
  EXPECT_EQ(device_.held.dvMaxZ, 0.75f);
  // The view is current as SetViewport makes it, buckets and all.
  EXPECT_EQ(ViewClipLeft, 320);
  EXPECT_EQ(DrawBuckets, DrawBucketBase + DrawBucketsPerView);
}

TEST_F(DeviceViewportTest, FailuresAreLoggedAndTheViewStillBecomesCurrent) {
  struct Case {
    HRESULT get, set;
    const char* call;
  };
  for (const Case& c : {Case{D3DERR_VIEWPORTDATANOTSET, D3D_OK, "d3dappi.lpD3DViewport->GetViewport2(&v)"},
                        Case{D3D_OK, D3DERR_VIEWPORTHASNODEVICE, "d3dappi.lpD3DViewport->SetViewport2(&v)"}}) {
    SCOPED_TRACE(c.call);
    D3D_SetViewport(&ViewRecords[1]);
    device_.getResult = c.get;
    device_.setResult = c.set;
    D3D_SetViewport(&ViewRecords[0]);
    const HRESULT failed = c.get != D3D_OK ? c.get : c.set;
    // The failure line is the log's last words.
    const std::string last = testing::ReadLines("tarvex.log").back();
    const std::string wanted = std::string(c.call) + " - " + D3DAppErrorToString(failed);
    EXPECT_EQ(last.substr(last.size() - std::min(last.size(), wanted.size())), wanted);
    EXPECT_EQ(ViewClipLeft, 0);
    device_.getResult = device_.setResult = D3D_OK;
  }
}

TEST_F(DeviceViewportTest, TheSoftwareRendererAndThePlainViewLeaveTheDeviceAlone) {
  // Making a view current for the simulation or the software passes never
  // reaches the device, whichever renderer draws.
  SetViewport(&ViewRecords[1]);
  EXPECT_EQ(device_.sets, 0);
  EXPECT_EQ(ViewClipLeft, 320);
  RenderMode = RENDER_SOFT;
  D3D_SetViewport(&ViewRecords[0]);
  EXPECT_EQ(device_.sets, 0);
  EXPECT_EQ(ViewClipLeft, 0);
}

}  // namespace
}  // namespace tarvex
