// The per-view cameras: their matrices, the race-start placement, the
// camera modes and the chase camera.
#include "race/cameras/cameras.h"

#include <algorithm>
#include <cmath>

#include "assets/track.h"
#include "devices/input.h"
#include "display/screen_mode.h"
#include "base/network_mode.h"
#include "race/cameras/camera_motion.h"
#include "race/ground/terrain.h"
#include "race/race_math.h"
#include "base/tables.h"

namespace tarvex {

// Starts zeroed, so ResetCamera has to run before the first chase update to give distance, lift
// and lag their values.
ViewCamera ViewCameras[4];
CameraRecord CameraRecords[4];
s32 SharedCameraState = 0;

const CameraMode CameraModeTable[CameraModeCount] = {{768, 0}, {1152, 48}, {1536, 96}};

namespace camera_motion {

// Widened before the negation so that the lowest s32 does not overflow. The shift rounds down:
// 4097 gives -2, not -1.
s32 ToCameraFrame(s32 worldFx) { return static_cast<s32>((-static_cast<s64>(worldFx)) >> 12); }

s32 GroundHeight(const Racer* racer, s32 x, s32 z) {
  const s32 point[3] = {x, 0, z};
  const s32 ground = GetGroundHeightAtPoint(point, racer->level);
  return static_cast<s32>((-static_cast<s64>(ground)) >> 12);
}

// The matrix code takes table >> 2 as 4096 = 1.0, so a full sine is 16384 and the result is at
// most a quarter of the distance: 768 places the camera 192 units away.
s32 Offset(s32 table, s32 distance) { return static_cast<s32>((static_cast<s64>(table) * distance) >> 16); }

// The pitch comes from squared lengths, which spares a square root; v carries the sign that
// squaring dy loses. With dy = 100 and a horizontal distance of 200 the ratio is 10000 to 40000,
// so slopes under 45 degrees give a shallower angle than the true one. The angles are not wrapped
// to 12 bits here; Follow's masks take care of that.
void AimFrom(const Racer* racer, s32 x, s32 h, s32 z, s32 lift, ViewCamera* camera) {
  const s64 dx = s64{ToCameraFrame(racer->x)} - x;
  const s64 dy = s64{ToCameraFrame(racer->y)} - h + lift;
  const s64 dz = s64{ToCameraFrame(racer->z)} - z;
  const s64 v = dy >= 0 ? -(dy * dy) : dy * dy;
  camera->aimYaw = static_cast<s16>(Atan2Angle(dx, dz) + 0x800);
  camera->aimPitch = static_cast<s16>(-Atan2Angle(v, dx * dx + dz * dz));
}

namespace {
// The difference of two 12-bit angles taken into -2048 ... 2047.
s32 AngleDifference(s32 a, s32 b) { return ((a - b + 2048) & 0xFFF) - 2048; }
}  // namespace

// Reads camX, camY and camZ, so the caller must move the camera first. The difference is wrapped
// so that the turn takes the short way round: pitch 10 with aim 4090 differs by 16, and a step of
// 4 leaves 6.
void Follow(const Racer* racer, ViewCamera* camera, s32 aimLift, CameraRecord* record) {
  AimFrom(racer, camera->camX >> 4, camera->camY >> 4, camera->camZ >> 4, aimLift, camera);
  const s32 ePitch = AngleDifference(camera->pitch, camera->aimPitch);
  camera->pitch = static_cast<s16>((camera->pitch - (ePitch >> 2)) & 0xFFF);
  const s32 eYaw = AngleDifference(camera->yaw, camera->aimYaw);
  camera->yaw = static_cast<s16>((camera->yaw - (eYaw >> 2)) & 0xFFF);

  // From 28.4 to 20.12 is a factor of 256; the negation returns x and z to world coordinates.
  record->posFx[0] = WrapMul(-camera->camX, 256);
  // 0x19000 is 25 units. Only the record is held above it; camY keeps its own value, and the aim
  // has already used that.
  record->posFx[1] = std::max(WrapMul(camera->camY, 256), 0x19000);
  record->posFx[2] = WrapMul(-camera->camZ, 256);
  record->pitch = camera->pitch;
  record->yaw = (-camera->yaw) & 0xFFF;
  for (int i = 0; i < 3; ++i) {
    record->posF[i] = static_cast<float>(record->posFx[i]) * (1.0f / 4096.0f);
    record->pos[i] = record->posFx[i] >> 12;
  }
  record->pitchF = static_cast<float>(record->pitch) * TwoPiF / 4096.0f;
  record->yawF = static_cast<float>(record->yaw) * TwoPiF / 4096.0f;
  // The three builders read the record's pitch and yaw, so they come after both are stored.
  BuildCameraMatrix(record);
  SetCameraDirection(record);
  BuildCameraMatrixF(record);
}

s32 AimLift() {
  const bool stackedPair = ViewCount == 2 && SplitSideBySide == 0 && !NetworkGame();
  return stackedPair ? 0 : 40;
}

}  // namespace camera_motion

using namespace camera_motion;

// Yaw and pitch combined in fixed point. The sines are cut to 4096 = 1.0 first, so each product
// needs >> 12 to return to that scale.
void BuildCameraMatrix(CameraRecord* record) {
  const s32 sp = TableSin(record->pitch) >> 2, cp = TableCos(record->pitch) >> 2;
  const s32 sy = TableSin(record->yaw) >> 2, cy = TableCos(record->yaw) >> 2;
  s32(&m)[4][4] = record->matrix;
  m[0][0] = cy;
  m[0][1] = (sy * sp) >> 12;
  m[0][2] = (-sy * cp) >> 12;
  m[1][0] = 0;
  m[1][1] = cp;
  m[1][2] = sp;
  m[2][0] = sy;
  m[2][1] = (-sp * cy) >> 12;
  m[2][2] = (cp * cy) >> 12;
  // Negating the right-axis column flips the picture left to right; m[1][0] is already 0.
  if (MirrorMode == 1) {
    m[0][0] = -cy;
    m[2][0] = -sy;
  }
}

// Gives the same vector as the matrix's depth column, unaffected by MirrorMode. Dividing by 4096
// rounds toward zero where the matrix's shift rounds down, so the two can differ by one.
void SetCameraDirection(CameraRecord* record) {
  const s32 s1 = TableSin(-record->pitch) >> 2, c1 = TableCos(-record->pitch) >> 2;
  const s32 s2 = TableSin(-record->yaw) >> 2, c2 = TableCos(-record->yaw) >> 2;
  record->dir[0] = c1 * s2 / 4096;
  record->dir[1] = -s1;
  record->dir[2] = c1 * c2 / 4096;
}

// Starts from the yaw rotation in rows and turns its second and third columns by the pitch, which
// gives the layout of the fixed-point matrix.
void BuildCameraMatrixF(CameraRecord* record) {
  // The float sine table holds the same 4096 steps per turn as the angles.
  const float sp = SinTableF[record->pitch & 0xFFF], cp = CosTableF[record->pitch & 0xFFF];
  const float sy = SinTableF[record->yaw & 0xFFF], cy = CosTableF[record->yaw & 0xFFF];
  float(&m)[4][4] = record->matrixF;
  const float rows[3][3] = {{cy, 0.0f, -sy}, {0.0f, 1.0f, 0.0f}, {sy, 0.0f, cy}};
  for (int r = 0; r < 3; ++r) {
    const float a = rows[r][1], b = rows[r][2];
    m[r][0] = rows[r][0];
    m[r][1] = a * cp - b * sp;
    m[r][2] = b * cp + a * sp;
  }
  if (MirrorMode == 1) {
    m[0][0] = -cy;
    m[2][0] = -sy;
  }
}

// Takes the aim angles at once instead of easing toward them as Follow does, so a placed camera
// does not swing in. The CameraRecord is not touched; it changes at the next Follow.
void AimCameraAt(const Racer* racer, const CameraPoint& point, ViewCamera* viewCamera) {
  viewCamera->camX = WrapMul(point.x, 16);
  viewCamera->camY = WrapMul(point.h, 16);
  viewCamera->camZ = WrapMul(point.z, 16);
  AimFrom(racer, point.x, point.h, point.z, 40, viewCamera);
  viewCamera->yaw = viewCamera->aimYaw;
  viewCamera->pitch = viewCamera->aimPitch;
}

namespace {

// The fly-in point of this countdown frame, false outside the countdown or
// without a fly-in path.
bool FlyInPoint(const Racer* racer, s32 distance, s32 lift, CameraPoint* out) {
  // The last 30 counts belong to the chase point, toward which the camera then eases.
  if (RaceCountdown <= 30) return false;
  const s32 count = PathCount[1];
  if (PathList[1] == nullptr || count <= 0) return false;
  const s32 start = GameMode == MODE_TIME_ATTACK && SubMode == SUB_REVERSE ? 390 : 210;
  // At countdown 210 k is 0 and at 31 it is 179; a shorter path holds its last point. The reverse
  // time attack starts from 390 and so reaches 359.
  const s32 k = std::clamp(start - RaceCountdown, 0, count - 1);
  const TrackPathPoint& p = PathList[1][k];
  const s32 angle = 4095 - racer->headingSmooth;
  // Path points are offsets from the place behind the racer, so the fly-in moves with the racer's
  // position and heading.
  out->x = ToCameraFrame(racer->x) - Offset(TableSin(angle), distance) - p.x;
  out->h = p.y + lift + 112 - (racer->y >> 12);
  out->z = Offset(TableCos(angle), distance) + ToCameraFrame(racer->z) - p.z;
  return true;
}

// The point behind the racer, above the ground and the racer.
CameraPoint ChasePoint(const Racer* racer, s32 distance, s32 lift) {
  const s32 angle = 4095 - racer->headingSmooth;
  CameraPoint p;
  p.x = ToCameraFrame(racer->x) - Offset(TableSin(angle), distance);
  p.z = ToCameraFrame(racer->z) + Offset(TableCos(angle), distance);
  // Taking the higher of ground and racer keeps the camera above a slope rising behind the racer.
  // Ground 50, racer 80 and lift 48 give 80 + 48 + 112 = 240.
  p.h = std::max(GroundHeight(racer, p.x, p.z), ToCameraFrame(racer->y)) + lift + 112;
  return p;
}

}  // namespace

void ResetCamera(Racer* racer, ViewCamera* viewCamera) {
  viewCamera->lag = 16;
  // The start distance is separate from the mode table; the mode 0 values stored below take effect
  // from the next chase update.
  const s32 distance = racer->type == 4 ? 1200 : 896;
  const s32 lift = GameMode == MODE_MULTIPLAYER ? -48 : 0;
  CameraPoint point;
  if (!FlyInPoint(racer, distance, lift, &point)) point = ChasePoint(racer, distance, lift);
  AimCameraAt(racer, point, viewCamera);
  viewCamera->mode = 0;
  viewCamera->modeLatch = 0;
  viewCamera->distance = CameraModeTable[0].distance;
  viewCamera->lift = CameraModeTable[0].lift;
}

void CycleCameraMode(ViewCamera* viewCamera, u16 pad) {
  if (NetworkGame() && NetSyncMode == 3 && IsHost == 0) {
    viewCamera->mode = 1;
    return;
  }
  const bool held = (pad & PAD_X) != 0;
  if (held && viewCamera->modeLatch == 0) {
    // Mode 2, or a value outside the table, goes to 0, so the index below stays within
    // CameraModeTable.
    viewCamera->mode = viewCamera->mode >= 0 && viewCamera->mode < CameraModeCount - 1 ? viewCamera->mode + 1 : 0;
    viewCamera->distance = CameraModeTable[viewCamera->mode].distance;
    viewCamera->lift = CameraModeTable[viewCamera->mode].lift;
  }
  // Has to run on frames without the button too, since the release is what allows the next step; a
  // press held for ten frames steps once.
  viewCamera->modeLatch = held ? 1 : 0;
}

s32 CameraRenderModeOverride = -1;

bool CamerasAsDirect3D() {
  return !IsSoftwareRenderer(CameraRenderModeOverride >= 0 ? CameraRenderModeOverride : RenderMode);
}

// Picks a target, eases the position toward it, then lets Follow turn the camera. Later choices
// replace earlier ones: fly-in or chase point, then the end orbit, then the channel's point.
void UpdateChaseCamera(Racer* racer, ViewCamera* viewCamera, CameraRecord* record) {
  const bool d3d = CamerasAsDirect3D();
  s32 distance = viewCamera->distance, lift = viewCamera->lift;
  if (racer->type == 4 || racer->type == 8 || d3d) {
    distance += 256;
    lift += 64;
  }
  if (ViewCount == 2 && !NetworkGame()) distance += SplitSideBySide ? 512 : 768;
  // World y grows downward, so this holds while the racer is less than 16 units high.
  if (d3d && racer->y > -0x10000) lift += 64;

  CameraPoint target;
  if (!FlyInPoint(racer, distance, lift, &target)) target = ChasePoint(racer, distance, lift);

  if (EndSequenceFrames != 0) {
    // The count must exceed 7 because point 7 is read below; otherwise the ordinary orbit round
    // the racer is used.
    if (GameMode == MODE_RIVAL_INTRO && PathList[4] != nullptr && PathCount[4] > 7) {
      // The rival introduction circles the start point beside which its
      // racer stands.
      const TrackPathPoint& f = PathList[4][7];
      const s32 radius = 2 * EndOrbitAngle + 600;
      const s32 a = (0x800 - racer->heading) & 0xFFF;
      target.x = -f.x - Offset(TableSin(a), radius);
      target.h = f.y + 144 + (EndOrbitAngle >> 4);
      target.z = Offset(TableCos(a), radius) - f.z;
    } else {
      // A quarter turn behind EndOrbitAngle, with a widening circle: at 1024 the angle is 0 and
      // the radius 912, or 228 units after Offset.
      const s32 a = (EndOrbitAngle - 0x400) & 0xFFF;
      const s32 radius = EndOrbitAngle / 2 + 400;
      target.x = ToCameraFrame(racer->x) - Offset(TableSin(a), radius);
      target.h = ToCameraFrame(racer->y) + 192;
      target.z = ToCameraFrame(racer->z) + Offset(TableCos(a), radius);
    }
  }

  if (racer->inChannel != 0 && PathSections != nullptr && PathSectionCount > 0) {
    const ChannelSection section = PathSectionAt(0);
    target = {-section.pointX, -section.pointY, -section.pointZ};
  }

  // The tests run from weakest to strongest, so a boost overrides a skid. In a channel the lag
  // jumps to 64 at once; afterwards it falls by 2 per update, taking 23 updates to reach 18.
  s32 lagTarget = 18;
  if (racer->skidDir == 1) lagTarget = 22;
  if (racer->trailActive != 0 || racer->boostTimer != 0) lagTarget = 32;
  if (racer->inChannel != 0) {
    lagTarget = 64;
    viewCamera->lag = 64;
  }
  // The min and max stop the step of 2 at the target, so an odd lag cannot swing around it.
  if (viewCamera->lag < lagTarget) viewCamera->lag = static_cast<s16>(std::min(viewCamera->lag + 2, lagTarget));
  if (viewCamera->lag > lagTarget) viewCamera->lag = static_cast<s16>(std::max(viewCamera->lag - 2, lagTarget));

  // A lag below 4 would divide by zero; the lag never drops below 16.
  const s32 across = std::max(viewCamera->lag >> 2, 1), up = std::max(viewCamera->lag >> 1, 1);
  // A larger lag means a slower camera, and height follows at about half the rate: lag 18 closes a
  // quarter of the gap across and a ninth of it upward. Division truncates, so a gap smaller than
  // the divisor leaves the camera still.
  viewCamera->camX -= static_cast<s32>((s64{viewCamera->camX} - s64{target.x} * 16) / across);
  viewCamera->camY -= static_cast<s32>((s64{viewCamera->camY} - s64{target.h} * 16) / up);
  viewCamera->camZ -= static_cast<s32>((s64{viewCamera->camZ} - s64{target.z} * 16) / across);

  Follow(racer, viewCamera, AimLift(), record);
}

}  // namespace tarvex
