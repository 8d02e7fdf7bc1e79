// The screen, the game view and the split-screen layout, and making a view
// and a camera current.
#include <cstring>

#include "display/draw_buckets.h"
#include "display/screen_mode.h"
#include "base/network_mode.h"
#include "race/cameras/cameras.h"
#include "base/debug_log.h"
#include "base/settings.h"

namespace tarvex {

// Entries 0 to 3 hold the split views, which SetViewportLayout fills in.
ViewRecord ViewRecords[ViewRecordCount];

// Edges are inclusive, so a view 640 pixels wide that starts at 0 has its right edge at 639.
s32 GameViewLeft = 0, GameViewTop = 0, GameViewRight = 0, GameViewBottom = 0;
s32 GameViewWidth = 0;
s32 GameViewHeight = 0;
s32 GameViewScaleX = 0, GameViewScaleY = 0;
s32 ScreenCentreX = 0, ScreenCentreY = 0, ScreenScale = 0;
s32 SplitSideBySide = 1;

// Working copy of the current view's record, where a scale of 256 stands for a 320 by 240 view.
// SetScreenLayout overwrites it, so a lasting change belongs in the record.
s32 ViewRadiusScale = 256;
s32 ViewScaleX = 256;
s32 ViewScaleY = 256;
s32 ViewCentreX = 0;
s32 ViewCentreY = 0;
s32 ViewWidth = 0;
s32 ViewHeight = 0;
s32 ViewRowSkip = 0;
s32 ViewRowSkip2 = 0;

// The current camera in integer and float forms, which SetCamera replaces together so that both
// describe the same record.
s32 CameraPosFx[3];
s32 CameraPos[3];
s32 CameraPitch = 0;
s32 CameraYaw = 0;
s32 CameraDir[3];
float CameraPosF[3];
float CameraPitchF = 0.0f;
float CameraYawF = 0.0f;
s32 CameraMatrix[4][4];
float CameraMatrixF[4][4];
s32 CurrentView = 0;

namespace {

void SetRectangle(ViewRecord& r, s32 left, s32 top, s32 right, s32 bottom) {
  r.clipLeft = left;
  r.clipTop = top;
  r.clipRight = right;
  r.clipBottom = bottom;
}
// A rectangle's size, centre and clip values in every fixed-point form the
// spans use, and its row skips.
void DeriveFromRectangle(ViewRecord& r) {
  // The + 1 is there because the edges are inclusive: 0 and 639 give centre 320 and width 640.
  r.centreX = (r.clipLeft + r.clipRight + 1) / 2;
  r.centreY = (r.clipTop + r.clipBottom + 1) / 2;
  r.width = r.clipRight - r.clipLeft + 1;
  r.height = r.clipBottom - r.clipTop + 1;
  r.clipLeftFx = r.clipLeft * 1024;
  // The last fraction still inside the right-hand pixel: for edge 639, 640 * 1024 - 1 = 655359.
  r.clipRightFx = (r.clipRight + 1) * 1024 - 1;
  r.clipLeft16 = static_cast<s32>(static_cast<s64>(r.clipLeft) * 65536);
  r.clipRight16 = static_cast<s32>((static_cast<s64>(r.clipRight) + 1) * 65536 - 1);
  r.rowSkip = TWIDTH - r.width;
  r.rowSkip2 = 2 * r.rowSkip;
}

}  // namespace

// Must run before SetViewportSize and SetViewportLayout, which place their rectangles around the
// centre set here. ScreenScale drops the fraction, so a width of 800 gives 2, while the 256-based
// scale keeps it as 640.
void SetScreenDimensions() {
  DebugLog("SetScreenDimensions\n");
  ScreenCentreX = SWIDTH / 2;
  ScreenCentreY = SHEIGHT / 2;
  ScreenScale = SWIDTH / 320;
  ViewRecord& r = ScreenViewRecord;
  SetRectangle(r, 0, 0, SWIDTH - 1, SHEIGHT - 1);
  DeriveFromRectangle(r);
  r.centreX = SWIDTH / 2;
  r.centreY = SHEIGHT / 2;
  r.radiusScale = r.scaleX = SWIDTH * 256 / 320;
  r.scaleY = SHEIGHT * 256 / 240;
  r.bucketOffset = 0;
}

void SetViewportSize() {
  const s32 halfW = SWIDTH / 2, halfH = SHEIGHT / 2;
  // Each size step adds a quarter of half the screen: at 640 by 480 the widths run 320, 400, 480,
  // 560, 640.
  const s32 q = halfW / 4, r = halfH / 4;
  s32 width = 0, height = 0;
  switch (GameSettings.ViewSize) {
    case 0: width = halfW; height = halfH; break;
    case 1: width = halfW + q; height = halfH + r; break;
    case 2: width = halfW + 2 * q; height = halfH + 2 * r; break;
    case 3: width = SWIDTH - q; height = SHEIGHT - r; break;
    case 4: width = SWIDTH; height = SHEIGHT; break;
    default: return;  // keeps the last size
  }
  GameViewWidth = width;
  GameViewHeight = height;
  GameViewLeft = ScreenCentreX - width / 2;
  GameViewTop = ScreenCentreY - height / 2;
  GameViewRight = ScreenCentreX + width / 2 - 1;
  GameViewBottom = ScreenCentreY + height / 2 - 1;
  GameViewScaleX = width * 256 / 320;
  GameViewScaleY = height * 256 / 240;
}

void StoreGameViewport() {
  ViewRecord& r = GameViewRecord;
  SetRectangle(r, GameViewLeft, GameViewTop, GameViewRight, GameViewBottom);
  DeriveFromRectangle(r);
  // Size and centre come from SetViewportSize's values rather than the edges; the row skips stay
  // as derived from the rectangle.
  r.width = GameViewWidth;
  r.height = GameViewHeight;
  r.centreX = ScreenCentreX;
  r.centreY = ScreenCentreY;
  r.radiusScale = r.scaleX = GameViewScaleX;
  r.scaleY = GameViewScaleY;
  r.bucketOffset = 0;
}

// Divides the game view at the screen centre, so SetViewportSize has to run first. One view ends
// at cx - 1 or cy - 1 and its neighbour starts at cx or cy, so no pixel belongs to two views.
void SetViewportLayout() {
  const s32 L = GameViewLeft, T = GameViewTop, R = GameViewRight, B = GameViewBottom;
  const s32 cx = ScreenCentreX, cy = ScreenCentreY;
  SplitSideBySide = 1;
  ViewRecord* v = ViewRecords;
  if (ViewCount == 2) {
    if (GameSettings.SplitVertical == 1) {
      SetRectangle(v[0], L, T, cx - 1, B);
      SetRectangle(v[1], cx, T, R, B);
    } else {
      SetRectangle(v[0], L, T, R, cy - 1);
      SetRectangle(v[1], L, cy, R, B);
      SplitSideBySide = 0;
    }
  } else if (ViewCount >= 3) {
    SetRectangle(v[0], L, T, cx - 1, cy - 1);
    SetRectangle(v[1], cx, T, R, cy - 1);
    SetRectangle(v[2], L, cy, cx - 1, B);
    SetRectangle(v[3], cx, cy, R, B);
  } else {
    // A single view gives all four records the whole game view, which a network game relies on
    // below.
    for (int i = 0; i < 4; ++i) SetRectangle(v[i], L, T, R, B);
  }

  const bool network = NetworkGame();
  // A network game derives all four records whatever ViewCount is; otherwise only the views in use
  // are derived.
  const s32 n = network ? 4 : ViewCount;
  for (s32 i = 0; i < n && i < 4; ++i) {
    ViewRecord& r = v[i];
    DeriveFromRectangle(r);
    if (ViewCount == 2) {
      // Two-view halves keep the scale of the whole game view, so splitting does not shrink the
      // picture; each half just shows less of it.
      r.radiusScale = r.scaleX = GameViewScaleX;
      r.scaleY = GameViewScaleY;
    } else {
      const s64 w = SWIDTH, h = SHEIGHT;
      // The screen size cancels out, leaving width * 256 / 320: a quarter view 320 wide gets 256.
      // The product is taken in 64 bits.
      r.radiusScale = r.scaleX = static_cast<s32>(r.width * (w * 256) / (w * 320));
      r.scaleY = static_cast<s32>(r.height * (h * 256) / (h * 240));
    }
    // Split views each get their own range of draw buckets; in a network game all records share
    // the first range.
    r.bucketOffset = network ? 0 : DrawBucketsPerView * i;
  }
}

// Leaves DrawBuckets alone, so drawing still goes to the buckets of the view set before;
// SetViewport switches both.
void SetScreenLayout(const ViewRecord* record) {
  const ViewRecord& r = *record;
  ViewClipLeft = r.clipLeft;
  ViewClipTop = r.clipTop;
  ViewClipRight = r.clipRight;
  ViewClipBottom = r.clipBottom;
  ViewClipLeft2 = 2 * r.clipLeft;
  ViewRadiusScale = r.radiusScale;
  ViewScaleX = r.scaleX;
  ViewScaleY = r.scaleY;
  ViewCentreX = r.centreX;
  ViewCentreY = r.centreY;
  ViewWidth = r.width;
  ViewHeight = r.height;
  ViewClipLeftFx = r.clipLeftFx;
  ViewClipRightFx = r.clipRightFx;
  ViewClipLeft16 = r.clipLeft16;
  ViewClipRight16 = r.clipRight16;
  ViewRowSkip = r.rowSkip;
  ViewRowSkip2 = r.rowSkip2;
}

void SetViewport(ViewRecord* record) {
  SetScreenLayout(record);
  DrawBuckets = DrawBucketBase + record->bucketOffset;
}

// Copies the values, so later changes to the record have no effect until this is called again.
void SetCamera(CameraRecord* record, s32 view) {
  const CameraRecord& c = *record;
  std::memcpy(CameraPosFx, c.posFx, sizeof CameraPosFx);
  std::memcpy(CameraPos, c.pos, sizeof CameraPos);
  CameraPitch = c.pitch;
  CameraYaw = c.yaw;
  std::memcpy(CameraDir, c.dir, sizeof CameraDir);
  std::memcpy(CameraPosF, c.posF, sizeof CameraPosF);
  CameraPitchF = c.pitchF;
  CameraYawF = c.yawF;
  std::memcpy(CameraMatrix, c.matrix, sizeof CameraMatrix);
  std::memcpy(CameraMatrixF, c.matrixF, sizeof CameraMatrixF);
  CurrentView = view;
}

}  // namespace tarvex
