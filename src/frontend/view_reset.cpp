#include "frontend/view_reset.h"

#include "assets/level_state.h"
#include "d3d/buckets.h"
#include "display/framework.h"
#include "frontend/screen_loop.h"
#include "race/cameras/cameras.h"
#include "race/effects/weather.h"
#include "race/race_state.h"

namespace tarvex {

void ResetView() {
  MirrorMode = 0;
  ViewRecord* gameView = &ViewRecords[GameViewRecordIndex];
  if (!UsesSoftwareRenderer()) {
    D3D_BeginFrame();
    D3D_SetViewport(gameView);
    D3D_EndFrame();
  } else {
    SetViewport(gameView);
  }
  SetDrawDistance(DrawDistanceFar);
  CameraRecord& camera = CameraRecords[0];
  for (int i = 0; i < 3; ++i) {
    camera.posFx[i] = 0;
    camera.pos[i] = 0;
  }
  camera.pitch = 0;
  camera.yaw = 0;
  // The record's first nine words are cleared: the positions, the angles
  // and the first word of the view direction.
  camera.dir[0] = 0;
  BuildCameraMatrix(&camera);
  SetCamera(&camera, 0);
  RaceCountdown = -1;
  PlayState = PLAY_LIVE;
  LightningFrames = 0;
  HotKeyHeld = 1;
  EndSequenceFrames = 1;
}

}  // namespace tarvex
