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
struct CameraRecord {
  s32 view;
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

void SetScreenDimensions();
void SetViewportSize();
void StoreGameViewport();
void SetViewportLayout();
void CycleCameraMode(ViewCamera* viewCamera, u16 pad);
void UpdateChaseCamera(Racer* racer, ViewCamera* viewCamera, CameraRecord* record);
void UpdateTracksideCamera(Racer* racer, ViewCamera* viewCamera, CameraRecord* record, s32 view);

}  // namespace tarvex
