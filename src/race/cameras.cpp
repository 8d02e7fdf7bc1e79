/*
 * Gives the camera and viewport globals their storage and start values, and sends each camera
 * operation to Unbuilt under its own name. Calls that take pointers pass them on as element
 * indices, found by subtracting the array's start, so a caller must hand in pointers into
 * ViewCameras, CameraRecords, ViewRecords or Players.
 */
#include "race/cameras.h"

#include "shell/unbuilt.h"

namespace tarvex {

ViewCamera ViewCameras[4];
CameraRecord CameraRecords[4];
// Each entry is written out because 0 would count as a camera point in use; a fifth view would
// need its own -1.
s32 TrackCamPoint[4] = {-1, -1, -1, -1};
s32 TrackCamShot[4];
s32 TrackCamParam[4];
s32 TrackCamTimer[4];
s32 TrackCamCursor[4];

s32 ViewClipLeft = 0;
s32 ViewClipRight = 0;
s32 ViewClipTop = 0;
s32 ViewClipBottom = 0;
s32 ViewClipLeftFx = 0;
// Agrees with ViewClipRight = 0: 0 x 1024 + 1023 is the last position inside column 0.
s32 ViewClipRightFx = 1023;
s32 ViewCentreX = 0;
s32 ViewCentreY = 0;
s32 ViewScaleX = 256;
s32 ViewScaleY = 256;

ViewRecord ViewRecords[ViewRecordCount];
s32 GameViewWidth = 0;
s32 GameViewHeight = 0;
s32 GameViewLeft = 0;
s32 GameViewTop = 0;
s32 ScreenCentreX = 0;
s32 ScreenCentreY = 0;
s32 SplitSideBySide = 1;
s32 SharedCameraState = 0;

void SetScreenDimensions() { Unbuilt("SetScreenDimensions"); }
void SetViewportSize() { Unbuilt("SetViewportSize"); }
void StoreGameViewport() { Unbuilt("StoreGameViewport"); }
void SetViewportLayout() { Unbuilt("SetViewportLayout"); }
void CycleCameraMode(ViewCamera* viewCamera, u16 pad) {
  Unbuilt("CycleCameraMode", {viewCamera - ViewCameras, pad});
}
void UpdateChaseCamera(Racer* racer, ViewCamera* viewCamera, CameraRecord* /*record*/) {
  Unbuilt("UpdateChaseCamera", {racer - Players, viewCamera - ViewCameras});
}
void UpdateTracksideCamera(Racer* racer, ViewCamera* viewCamera, CameraRecord* /*record*/,
                           s32 view) {
  Unbuilt("UpdateTracksideCamera", {racer - Players, viewCamera - ViewCameras, view});
}

void SetViewport(ViewRecord* record) { Unbuilt("SetViewport", {record - ViewRecords}); }
void SetCamera(CameraRecord* record, s32 view) { Unbuilt("SetCamera", {record - CameraRecords, view}); }
void BuildCameraMatrix(CameraRecord* record) { Unbuilt("BuildCameraMatrix", {record - CameraRecords}); }
void ResetCamera(Racer* racer, ViewCamera* viewCamera) {
  Unbuilt("ResetCamera", {racer - Players, viewCamera - ViewCameras});
}

}  // namespace tarvex
