// The trackside director of attract demos and replays: a fixed script of
// shots, each held for a while, from the course's trackside camera points or
// from points around the racer.
#include <algorithm>

#include "assets/track.h"
#include "race/cameras/camera_motion.h"
#include "race/cameras/cameras.h"
#include "race/racers/racer_control.h"

namespace tarvex {

s32 TrackCamPoint[4] = {-1, -1, -1, -1};
s32 TrackCamShot[4];
s32 TrackCamParam[4];
s32 TrackCamTimer[4];
s32 TrackCamCursor[4];

// Shot 0 watches from the nearest trackside point; 1 follows behind, 2
// circles and 3 leads in front; the parameter's sign makes shots 1 and 3 rise
// or come down, and gives shot 2 its starting angle.
const TracksideStep TracksideScript[TracksideScriptLength] = {
    {2, 0}, {0, 0}, {1, -1}, {0, 0}, {2, 0}, {0, 0}, {3, 1},
    {0, 0}, {2, 0}, {0, 0},  {1, 1}, {0, 0}, {3, -1}, {-1, 0},
};

using namespace camera_motion;

namespace {

constexpr int TracksideList = 5;
constexpr s32 ShotDistance = 1100;

bool HaveTracksidePoints() { return PathList[TracksideList] != nullptr && PathCount[TracksideList] > 0; }

s32 NearestTracksidePoint(const Racer* racer) {
  return FindNearest3D(PathList[TracksideList], racer->x >> 12, ToCameraFrame(racer->y), racer->z >> 12,
                       PathCount[TracksideList]);
}

// Takes the next pair of the script (the end starts it over); a shot that
// does not watch from the points forgets the point in use.
void NextShot(s32 view) {
  s32 cursor = TrackCamCursor[view];
  if (cursor < 0 || cursor >= TracksideScriptLength || TracksideScript[cursor].shot < 0) cursor = 0;
  TrackCamShot[view] = TracksideScript[cursor].shot;
  TrackCamParam[view] = TracksideScript[cursor].param;
  TrackCamCursor[view] = cursor + 1;
  if (TrackCamShot[view] != 0) TrackCamPoint[view] = -1;
}

// Shots 1 to 3: behind, circling or in front of the racer.
CameraPoint AroundRacer(const Racer* racer, s32 shot, s32 view) {
  s32& param = TrackCamParam[view];
  const s32 angle = shot == 2 ? (4095 - racer->heading - param) & 0xFFF : 4095 - racer->heading;
  const s32 along = Offset(TableSin(angle), ShotDistance), across = Offset(TableCos(angle), ShotDistance);
  CameraPoint p;
  if (shot == 3) {
    p.x = ToCameraFrame(racer->x) + along;
    p.z = ToCameraFrame(racer->z) - across;
  } else {
    p.x = ToCameraFrame(racer->x) - along;
    p.z = ToCameraFrame(racer->z) + across;
  }
  const s32 above = CamerasAsDirect3D() && racer->y > -0x10000 ? 212 : 112;
  p.h = std::max(GroundHeight(racer, p.x, p.z), ToCameraFrame(racer->y)) + above;
  if (shot == 2) {
    param = (param + 32) & 0xFFF;
  } else if (param > 0) {
    param += 16;
    if (param > 800) p.h += param - 400;
  } else if (param < 0) {
    param -= 32;
    if (param > -800) p.h += param + 800;
  }
  return p;
}

}  // namespace

void UpdateTracksideCamera(Racer* racer, ViewCamera* viewCamera, CameraRecord* record, s32 view) {
  if (view < 0 || view >= 4) return;
  bool reaim = false;
  if (--TrackCamTimer[view] < 0) {
    TrackCamTimer[view] = TracksideShotFrames;
    NextShot(view);
    reaim = true;
  }
  if (racer->inChannel != 0 && TrackCamShot[view] != 0) {
    TrackCamShot[view] = 0;
    reaim = true;
  }

  CameraPoint target;
  // Without trackside points the shot from the points follows behind.
  if (TrackCamShot[view] == 0 && HaveTracksidePoints()) {
    const s32 timer = TrackCamTimer[view];
    const bool inList = TrackCamPoint[view] >= 0 && TrackCamPoint[view] < PathCount[TracksideList];
    if (reaim || timer == 90 || timer == 60 || timer == 30 || !inList) {
      const s32 nearest = NearestTracksidePoint(racer);
      reaim = nearest != TrackCamPoint[view];
      TrackCamPoint[view] = nearest;
    }
    const TrackPathPoint& p = PathList[TracksideList][TrackCamPoint[view]];
    target = {-p.x, p.y, -p.z};
  } else {
    target = AroundRacer(racer, TrackCamShot[view] == 0 ? 1 : TrackCamShot[view], view);
  }

  if (reaim) AimCameraAt(racer, target, viewCamera);
  viewCamera->camX -= static_cast<s32>((s64{viewCamera->camX} - s64{target.x} * 16) / 3);
  viewCamera->camY -= static_cast<s32>((s64{viewCamera->camY} - s64{target.h} * 16) >> 2);
  viewCamera->camZ -= static_cast<s32>((s64{viewCamera->camZ} - s64{target.z} * 16) / 3);
  Follow(racer, viewCamera, AimLift(), record);
}

}  // namespace tarvex
