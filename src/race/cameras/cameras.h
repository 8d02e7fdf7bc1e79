// Cameras and viewports: the screen, the game view, the split-screen layout
// and the per-view cameras.
//
// Camera motion works in a frame of its own: a ViewCamera position is
// (-x, h, -z) in world units x 16 (28.4 fixed point), where x and z are world
// coordinates and h = -world y is the height (world y grows downward). A
// CameraRecord holds world x and z and the height h, in 20.12 and in whole
// units, with the rotation the renderers use. The renderers read only the
// current-view and current-camera globals, which SetViewport and SetCamera
// fill before each view is drawn. None of this is race state: the race
// simulation never reads it.
#pragma once

#include "display/view_clip.h"
#include "race/race_state.h"

namespace tarvex {

// One view's camera motion.
struct ViewCamera {
  // The camera position (-x, h, -z) in world units x 16; the racer sounds
  // measure their distance from it.
  s32 camX, camY, camZ;
  s16 pitch, yaw;        // smoothed 12-bit angles
  s16 aimPitch, aimYaw;  // the angles toward the racer this frame
  s16 lag;               // smoothing divisor: 16 at reset, then 18, 22, 32 or 64
  s32 distance, lift;    // distance behind and extra height of the camera mode
  s32 mode;              // camera mode 0, 1 or 2
  s32 modeLatch;         // 1 while the camera button is held
};

// What the renderers read of one view's camera: position in 20.12 and in
// whole units (x, height, z; the height never below 0x19000 for a moving
// camera), the 12-bit angles, the view direction (4096 = 1.0), their float
// twins and the rotation matrices (rows the world axes x, h, z; columns the
// camera axes right, up, depth; the fourth row and column unused). A camera
// coordinate c = sum over r of matrix[r][c] x (point - pos)[r] / 4096.
struct CameraRecord {
  s32 posFx[3];
  s32 pos[3];
  s32 pitch;
  s32 yaw;  // the negated ViewCamera yaw
  s32 dir[3];
  float posF[3];
  float pitchF, yawF;  // radians
  s32 matrix[4][4];
  float matrixF[4][4];
};

// One view's rectangle (screen pixels, right and bottom inclusive) and
// projection: screen x = centreX + X x scaleX / Z, screen y = centreY -
// Y x scaleY / Z.
struct ViewRecord {
  s32 clipLeft, clipTop, clipRight, clipBottom;
  s32 radiusScale;             // width x 256 / 320: world radii on screen
  s32 scaleX, scaleY;          // width x 256 / 320, height x 256 / 240
  s32 centreX, centreY;
  s32 width, height;
  s32 clipLeftFx, clipRightFx; // clipLeft x 1024, (clipRight + 1) x 1024 - 1 (22.10)
  s32 clipLeft16, clipRight16; // the same in 16.16
  s32 rowSkip, rowSkip2;       // TWIDTH - width, and twice that
  s32 bucketOffset;            // first of the view's 1024 depth buckets
};

// A point of the camera frame in whole units: x, height, z.
struct CameraPoint {
  s32 x, h, z;
};

// The four views' camera motion and records.
extern ViewCamera ViewCameras[4];
extern CameraRecord CameraRecords[4];

// The renderer whose camera places the race cameras: the Direct3D one sits
// further back and higher. -1 (the game's only value) takes the renderer
// that draws (`RenderMode`); a test sets another to draw the software frame
// from where the Direct3D camera stands, so that the two renderers' pictures
// of one frame can be compared.
extern s32 CameraRenderModeOverride;
// True when the race cameras stand where the Direct3D renderer's do.
bool CamerasAsDirect3D();

// The camera modes' distance behind and lift.
struct CameraMode {
  s32 distance, lift;
};
inline constexpr int CameraModeCount = 3;
extern const CameraMode CameraModeTable[CameraModeCount];

// The trackside director of each view: the camera point in use (-1 none),
// the shot and its parameter from the script, the shot timer and the script
// cursor.
extern s32 TrackCamPoint[4];
extern s32 TrackCamShot[4];
extern s32 TrackCamParam[4];
extern s32 TrackCamTimer[4];
extern s32 TrackCamCursor[4];
// The director's script of (shot, parameter) pairs; shot -1 starts it over.
struct TracksideStep {
  s32 shot, param;
};
inline constexpr int TracksideScriptLength = 14;
extern const TracksideStep TracksideScript[TracksideScriptLength];
// Frames each shot of the script lasts (the timer runs from here to -1).
inline constexpr s32 TracksideShotFrames = 120;

// The four split-screen views, the game view and the whole screen.
inline constexpr int ViewRecordCount = 6;
inline constexpr int GameViewRecordIndex = 4;
inline constexpr int ScreenViewRecordIndex = 5;
extern ViewRecord ViewRecords[ViewRecordCount];
inline ViewRecord& GameViewRecord = ViewRecords[GameViewRecordIndex];
inline ViewRecord& ScreenViewRecord = ViewRecords[ScreenViewRecordIndex];

// The game view at the chosen view size, centred on the screen.
extern s32 GameViewLeft, GameViewTop, GameViewRight, GameViewBottom;
extern s32 GameViewWidth;
extern s32 GameViewHeight;
extern s32 GameViewScaleX, GameViewScaleY;
// SWIDTH / 2, SHEIGHT / 2 and SWIDTH / 320.
extern s32 ScreenCentreX, ScreenCentreY, ScreenScale;
// 1 when the layout has a vertical divider (one view, three or four views,
// or two side by side), 0 for two stacked views.
extern s32 SplitSideBySide;

// The current view (filled by SetViewport from a ViewRecord); its clip
// rectangle is in display/view_clip.h.
extern s32 ViewRadiusScale;
extern s32 ViewScaleX;
extern s32 ViewScaleY;
extern s32 ViewCentreX;
extern s32 ViewCentreY;
extern s32 ViewWidth;
extern s32 ViewHeight;
extern s32 ViewRowSkip;
extern s32 ViewRowSkip2;

// The current camera (filled by SetCamera from a CameraRecord).
extern s32 CameraPosFx[3];
extern s32 CameraPos[3];
extern s32 CameraPitch;
extern s32 CameraYaw;
extern s32 CameraDir[3];
extern float CameraPosF[3];
extern float CameraPitchF;
extern float CameraYawF;
extern s32 CameraMatrix[4][4];
extern float CameraMatrixF[4][4];
extern s32 CurrentView;

// The camera word the race start clears and that the start camera and the
// trackside director share.
extern s32 SharedCameraState;

// After a screen-size change: the screen centre and scale and the whole
// screen's view record.
void SetScreenDimensions();
// The game view from GameSettings.ViewSize (0 to 4; another value keeps the
// last size).
void SetViewportSize();
// The game view's record from the game view globals.
void StoreGameViewport();
// Lays out the split-screen view records for the view count.
void SetViewportLayout();
// Makes a view current: the current-view globals and the view's draw
// buckets. The Direct3D passes make it current with D3D_SetViewport
// (d3d/buckets.h), which points the device viewport at it too.
void SetViewport(ViewRecord* record);
// Copies the record's fields into the current-view globals as SetViewport
// does, without choosing the view's buckets (the renderer choice's screen,
// drawn before the framework exists).
void SetScreenLayout(const ViewRecord* record);
// Makes a camera current for a view.
void SetCamera(CameraRecord* record, s32 view);

// Fills a camera record's fixed-point matrix, its direction and its float
// matrix from its angles.
void BuildCameraMatrix(CameraRecord* record);
void SetCameraDirection(CameraRecord* record);
void BuildCameraMatrixF(CameraRecord* record);

// Places a view's camera for the race start: behind its racer, or on the
// first fly-in point during the countdown.
void ResetCamera(Racer* racer, ViewCamera* viewCamera);
// Puts the camera at a point (camera frame, whole units) looking at the
// racer.
void AimCameraAt(const Racer* racer, const CameraPoint& point, ViewCamera* viewCamera);
// Steps the camera mode on each new press of the camera button.
void CycleCameraMode(ViewCamera* viewCamera, u16 pad);
// The chase camera of a live race: fly-in, follow, end orbit.
void UpdateChaseCamera(Racer* racer, ViewCamera* viewCamera, CameraRecord* record);
// The trackside director of demos and replays, over the course's trackside
// camera points.
void UpdateTracksideCamera(Racer* racer, ViewCamera* viewCamera, CameraRecord* record, s32 view);

}  // namespace tarvex
