// Cameras and viewports: the screen, the game view, the split-screen layout
// and the per-view cameras.
#pragma once

#include "race/race_state.h"

namespace tarvex {

// One view's camera state and its matrices; the fields arrive with the
// cameras themselves.
struct ViewCamera {
  // The camera position (-x, h, -z) in world units x 16; the racer sounds
  // measure their distance from it.
  s32 camX, camY, camZ;
  s32 mode;
};
// What the renderers read of one view's camera: position in 20.12 and in
// whole units (x, height, z), the 12-bit angles, the view direction
// (4096 = 1.0), their float twins and the rotation matrices (rows the world
// axes, columns the camera axes; the fourth row and column unused).
struct CameraRecord {
  s32 posFx[3];
  s32 pos[3];
  s32 pitch;
  s32 yaw;
  s32 dir[3];
  float posF[3];
  float pitchF, yawF;
  s32 matrix[4][4];
  float matrixF[4][4];
};
extern ViewCamera ViewCameras[4];
// The trackside director of each view: the camera point in use (-1 none),
// the shot and its parameter from the script, the shot timer and the script
// cursor.
extern s32 TrackCamPoint[4];
extern s32 TrackCamShot[4];
extern s32 TrackCamParam[4];
extern s32 TrackCamTimer[4];
extern s32 TrackCamCursor[4];
extern CameraRecord CameraRecords[4];

// The current view's clip rectangle, projection centre and scales.
extern s32 ViewClipLeft;
extern s32 ViewClipRight;
extern s32 ViewClipTop;
extern s32 ViewClipBottom;
// The left and right bounds in 22.10: ViewClipLeft * 1024 and
// ViewClipRight * 1024 + 1023 (the last position inside the right column).
extern s32 ViewClipLeftFx;
extern s32 ViewClipRightFx;
extern s32 ViewCentreX;
extern s32 ViewCentreY;
extern s32 ViewScaleX;
extern s32 ViewScaleY;

// One view's rectangle (screen pixels, right and bottom inclusive) and
// projection.
struct ViewRecord {
  s32 clipLeft, clipTop, clipRight, clipBottom;
  s32 radiusScale;
  s32 scaleX, scaleY;
  s32 centreX, centreY;
  s32 width, height;
  s32 clipLeftFx, clipRightFx;
  s32 clipLeft16, clipRight16;
  s32 rowSkip, rowSkip2;
  s32 bucketOffset;
};
// The four split-screen views, the game view and the whole screen.
inline constexpr int ViewRecordCount = 6;
inline constexpr int GameViewRecordIndex = 4;
inline constexpr int ScreenViewRecordIndex = 5;
extern ViewRecord ViewRecords[ViewRecordCount];
// The game view's size at the chosen view size.
extern s32 GameViewWidth;
extern s32 GameViewHeight;
// The game view's top-left pixel.
extern s32 GameViewLeft;
extern s32 GameViewTop;
// The screen centre: SWIDTH / 2, SHEIGHT / 2.
extern s32 ScreenCentreX;
extern s32 ScreenCentreY;
// 1 when the view layout has a vertical divider (one, three or four views,
// or two side by side), 0 for two stacked views.
extern s32 SplitSideBySide;

// The camera word the race start clears and that the start camera and the
// trackside director share.
extern s32 SharedCameraState;

void SetScreenDimensions();
void SetViewportSize();
void StoreGameViewport();
void SetViewportLayout();
void CycleCameraMode(ViewCamera* viewCamera, u16 pad);
void UpdateChaseCamera(Racer* racer, ViewCamera* viewCamera, CameraRecord* record);
void UpdateTracksideCamera(Racer* racer, ViewCamera* viewCamera, CameraRecord* record, s32 view);
// Makes a view current (and, in Direct3D mode, the device viewport).
void SetViewport(ViewRecord* record);
// Makes a camera current for a view.
void SetCamera(CameraRecord* record, s32 view);
// Fills a camera record's matrix from its angles.
void BuildCameraMatrix(CameraRecord* record);
// Places a view's camera behind its racer at the race start.
void ResetCamera(Racer* racer, ViewCamera* viewCamera);

}  // namespace tarvex
