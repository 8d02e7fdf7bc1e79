#include "softrender/frame.h"

#include "assets/level_state.h"
#include "display/framework.h"
#include "display/screen_fade.h"
#include "race/cameras/cameras.h"
#include "race/race_state.h"
#include "raster/draw_list_walk.h"
#include "base/settings.h"
#include "softrender/screen_fade.h"
#include "softrender/screen_passes.h"

namespace tarvex {

DDSURFACEDESC FrameDdsd;
s32 ScreenClearCount = 0;

namespace {

// A back buffer still busy with a blit is tried again this many times in
// all; one busy for longer skips the frame, so that a surface that never
// comes free cannot hold the game in this loop.
constexpr int FrameLockAttempts = 8;

}  // namespace

bool PXL_LockFrame() {
  FrameSteps.HoldMessageThread();
  IDirectDrawSurface3* const back = d3dappi.lpBackBuffer;
  if (back == nullptr) {
    FrameSteps.ReleaseMessageThread();
    return false;
  }
  HRESULT& result = *FrameSteps.LockResult;
  int attempts = 0;
  do {
    FrameDdsd = DDSURFACEDESC{};
    FrameDdsd.dwSize = 108;
    result = back->Lock(nullptr, &FrameDdsd, 0, nullptr);
  } while (result == DDERR_WASSTILLDRAWING && ++attempts < FrameLockAttempts);
  if (result != DD_OK) {
    FrameSteps.ReleaseMessageThread();
    return false;
  }
  SurfacePtr = FrameDdsd.lpSurface;
  SetViewport(&ScreenViewRecord);
  if (ScreenClearCount != 0) PXL_ClearScreenBuffer();
  return true;
}

s32 PXL_FinishFrame(bool menuFrame) {
  s32& interlaceClearCount = *FrameSteps.InterlaceClearCount;
  if (FadeLevel < 0) PXL_DrawIrisWipe();
  if ((GameSettings.Interlace != 0 && AnimFrame < 8) || interlaceClearCount != 0) {
    PXL_ClearInterlaceRows();
  }
  if (interlaceClearCount != 0) --interlaceClearCount;
  if (menuFrame) FrameSteps.DrawConnectionStatus();
  FrameSteps.GrabScreen();
  d3dappi.lpBackBuffer->Unlock(nullptr);
  SurfacePtr = nullptr;
  FrameSteps.ReleaseMessageThread();
  return 1;
}

s32 PXL_RenderMenuFrame() {
  if (!PXL_LockFrame()) return 0;
  SetViewport(&GameViewRecord);
  PXL_RenderDrawList(DrawDistance, 0);
  return PXL_FinishFrame(true);
}

s32 PXL_RenderResultsFrame() {
  if (!PXL_LockFrame()) return 0;
  SetViewport(&GameViewRecord);
  PXL_RenderDrawList(DrawDistance, 0);
  return PXL_FinishFrame(false);
}

}  // namespace tarvex
