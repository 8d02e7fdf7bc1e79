// The race frame's drawing: each view built by the software or the Direct3D
// passes in their order, the software race presenter with the HUD, and what
// the software frame hands to the game around it (the message thread's
// handshake, the connection status line, the grab).
#include "shell/race_drawing.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "assets/level_state.h"
#include "assets/texture_pages.h"
#include "d3d/ambient_sprites.h"
#include "d3d/backdrops.h"
#include "d3d/buckets.h"
#include "d3d/quads_items.h"
#include "d3d/racer_pass.h"
#include "d3d/rects_2d.h"
#include "d3d/emblem.h"
#include "d3d/sprites.h"
#include "d3d/texture_pages.h"
#include "d3d/weather_particles.h"
#include "d3d/world_objects.h"
#include "display/errors.h"
#include "display/framework.h"
#include "display/surface_services.h"
#include "frontend/hud.h"
#include "net/network.h"
#include "race/cameras/cameras.h"
#include "race/items/collectables.h"
#include "race/courses/course_effects.h"
#include "race/race_state.h"
#include "race/effects/racer_effects.h"
#include "race/effects/weather.h"
#include "raster/debug_text.h"
#include "raster/draw_list_walk.h"
#include "raster/overdraw.h"
#include "raster/polygon_functions.h"
#include "scene/racer_model_pose.h"
#include "frontend/function_keys.h"
#include "base/debug_log.h"
#include "shell/loops.h"
#include "base/settings.h"
#include "softrender/ambient_sprites.h"
#include "softrender/draw_list.h"
#include "softrender/emblem.h"
#include "softrender/item_model.h"
#include "softrender/racer_pass.h"
#include "softrender/screen_passes.h"
#include "softrender/sky_playfield.h"
#include "softrender/weather_pass.h"
#include "softrender/world_pass.h"

namespace tarvex {

char PrintBuffer[64];

namespace {

// The DirectPlay result of a connection still being made.
constexpr s32 DPERR_CONNECTING = static_cast<s32>(0x8877015Eu);

// The views a race frame builds and draws: in a network game only the local
// player's, otherwise the first ViewCount. Never past the four views.
struct ViewRange {
  s32 first;
  s32 count;
};

ViewRange RaceViewRange() {
  if (NetworkGame()) {
    return PlayerSlot < 4 ? ViewRange{PlayerSlot, 1} : ViewRange{0, 0};
  }
  return ViewRange{0, std::clamp<s32>(ViewCount, 0, 4)};
}

// The connection status line at the top left of every software front-end
// frame.
void DrawConnectionStatus() {
  const char* ending = NetConnectResult == 0                  ? "#bDP_OK@"
                       : NetConnectResult == DPERR_CONNECTING ? "#bDPERR_CONNECTING@"
                                                              : "#bdunno@";
  std::snprintf(PrintBuffer, sizeof PrintBuffer, "#whr_temp#g=%s", ending);
  if (SBPP == 8) {
    DrawDebugString8(0, 0, 0, PrintBuffer);
  } else {
    DrawDebugString(0, 0, 0, PrintBuffer);
  }
}

// What the software frame does around its drawing for the game outside the
// renderer: the message thread kept off DirectPlay while the back buffer is
// locked, the status line, the grab and the words it keeps.
void HoldMessageThread() { ResetEvent(hHandshake4); }
void ReleaseMessageThread() { SetEvent(hHandshake4); }

void BuildSoftwareView(s32 v, s32 firstView) {
  SetViewport(&ViewRecords[v]);
  SetCamera(&CameraRecords[v], v);
  PXL_SetViewportHorizon(v, &CameraRecords[v]);
  std::fill_n(DrawBuckets, DrawBucketsPerView, nullptr);
  PXL_DrawRacers(RacerCount);
  PXL_DrawWorldObjects();
  if (SubMode == SUB_BALLOONS) PXL_DrawItems();
  PXL_DrawPointSprites(HomingCollectables);
  PXL_DrawAnimSprites(Particles);
  PXL_DrawCourseQuads();
  if (Course != COURSE_EMERALD) {
    PXL_DrawGroundQuads();
    PXL_DrawWeather(v);
  }
  if (EndSequenceFrames == 0) PXL_DrawDecalQuads(&GroundMarkHeads[0][0]);
  PXL_DrawAmbientParticles();
  // The attract demo and the replay turn the emblem in the first view.
  if (SkipRender == 0 && PlayState != PLAY_LIVE && v == firstView) {
    PXL_DrawEmblem(-1500, 1125, 3072, (AnimFrame & 63) * 64, (AnimFrame & 127) * 32,
                   (AnimFrame & 255) * 16, 0, -352);
  }
}

// One texture-filter render state of the Direct3D device; a failure is
// logged with the call's text and drawing goes on.
void SetTextureFilter(D3DRENDERSTATETYPE state, DWORD filter, const char* text) {
  IDirect3DDevice2* const device = d3dappi.lpD3DDevice;
  if (device == nullptr) return;
  const HRESULT result = device->SetRenderState(state, filter);
  if (result != DD_OK) DebugLog("%s - %s", text, D3DAppErrorToString(result));
}

// The Direct3D race frame: the cleared frame, the iris wipe, each view's
// sky, playfield, HUD and scene in the software order, then the overlay.
void RenderDirect3DRace(const ViewRange& range) {
  D3D_ProcessTPageStates();
  D3D_BeginFrame();
  D3D_SetViewport(&ScreenViewRecord);
  D3DAppClearBackBuffer(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
  D3D_EndFrame();
  D3D_SetViewport(&GameViewRecord);
  if (FadeLevel < 0) D3D_DrawIrisWipe();
  for (s32 v = range.first; v < range.first + range.count; ++v) {
    D3D_BeginFrame();
    D3D_SetViewport(&ViewRecords[v]);
    SetCamera(&CameraRecords[v], v);
    SetTextureFilter(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_LINEAR,
                     "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREMAG,(DWORD)D3DFILTER_LINEAR)");
    SetTextureFilter(D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_LINEAR,
                     "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREMIN,(DWORD)D3DFILTER_LINEAR)");
    PXL_SetViewportHorizon(v, &CameraRecords[v]);
    D3D_DrawParallax(&ViewHorizons[v]);
    if (Course != COURSE_EMERALD) D3D_DrawParallaxReflection(&ViewHorizons[v]);
    for (s32 k = 0; k < TPageRole[PARALLAXTPAGENUM]; ++k) D3D_FlushTPageBucket(TPageRole[TPSLOT_PARALLAX] + k);
    SetTextureFilter(D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_NEAREST,
                     "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREMAG,(DWORD)D3DFILTER_NEAREST)");
    SetTextureFilter(D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_NEAREST,
                     "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREMIN,(DWORD)D3DFILTER_NEAREST)");
    if (Course != COURSE_EMERALD) {
      D3D_DrawPlayfield(&PlayfieldQuad[v][0], &PlayfieldQuad[v][2], &CameraRecords[v]);
      D3D_FlushTPageBucket(TPageRole[TPSLOT_PLAYFIELD]);
      D3D_FlushTPageBucket(TPageRole[TPSLOT_PLAYFIELD] + 1);
    }
    if (PlayState == PLAY_LIVE) D3D_DrawRaceHud(v);
    D3D_DrawRacers(RacerCount);
    D3D_DrawWorldObjects();
    if (SubMode == SUB_BALLOONS) D3D_DrawItems();
    D3D_DrawPointSprites(HomingCollectables);
    D3D_DrawAnimSprites(Particles);
    D3D_DrawCourseQuads();
    if (Course != COURSE_EMERALD) {
      D3D_DrawGroundQuads();
      D3D_DrawWeather(v);
    }
    if (EndSequenceFrames == 0) D3D_DrawDecalQuads(&GroundMarkHeads[0][0]);
    D3D_DrawAmbientParticles();
    if (SkipRender == 0 && PlayState != PLAY_LIVE && v == range.first) {
      D3D_DrawEmblem(-1500, 1125, 3072, (AnimFrame & 63) * 64, (AnimFrame & 127) * 32, (AnimFrame & 255) * 16,
                     0, -2816);
    }
    D3D_EndFrame();
  }
  D3D_BeginFrame();
  D3D_SetViewport(&GameViewRecord);
  if (ViewCount > 1) D3D_DrawSplitScreenBorders();
  D3D_DrawPauseMenu();
  D3D_EndFrame();
}

}  // namespace

SoftwareFrameSteps FrameSteps = {
    .HoldMessageThread = HoldMessageThread,
    .ReleaseMessageThread = ReleaseMessageThread,
    .DrawConnectionStatus = DrawConnectionStatus,
    .GrabScreen = GrabScreen,
    .LockResult = &DXResult,
    .InterlaceClearCount = &InterlaceClearCount,
};

void RenderRace() {
  ClearRacerMatrixCache();
  const ViewRange range = RaceViewRange();
  if (UsesSoftwareRenderer()) {
    for (s32 v = range.first; v < range.first + range.count; ++v) BuildSoftwareView(v, range.first);
    // The sky, the playfield, the draw list and the HUD are drawn later by
    // the presenter.
    SetViewport(&GameViewRecord);
  } else {
    RenderDirect3DRace(range);
  }
}

s32 PXL_RenderRaceFrame() {
  if (!PXL_LockFrame()) return 0;
  const ViewRange range = RaceViewRange();
  // Why every view is set up twice, here and in BuildSoftwareView: the race
  // frame builds all its views first, then ends the simulated frame
  // (EndRaceFrame), and only then presents, inside the one lock of the back
  // buffer. By now the build has left the game view current and the lock the
  // whole screen, so each view is made current again to draw: its clip, its
  // camera and its own draw buckets. The end of frame moves no camera and no
  // view record, so the view drawn is the view built, and its buckets,
  // horizon and playfield corners are read here as the build left them.
  for (s32 v = range.first; v < range.first + range.count; ++v) {
    SetViewport(&ViewRecords[v]);
    SetCamera(&CameraRecords[v], v);
    {
      // The draw list's opaque records mark the cover before anything of
      // the view is drawn, so that the ground they hide is left out as well
      // as the records' own hidden pixels. The sky is drawn whole: the sea's
      // reflection reads it.
      raster::CoverWalk cover(DrawDistance, 0);
      pRender->DrawParallax(&ViewHorizons[v]);
      if (Course != COURSE_EMERALD) {
        const s32 visible = PXL_BuildPlayfieldSpans(v);
        pRender->DrawParallaxReflection(&ViewHorizons[v]);
        if (visible) {
          pRender->DrawPlayfieldSpans(PlayfieldRowFirst, PlayfieldRowLast - PlayfieldRowFirst + 1);
        }
      }
      PXL_RenderDrawList(cover);
    }
    if (PlayState == PLAY_LIVE) {
      PXL_UpdateWrongWay(&Players[v]);
      PXL_DrawRaceHud(&Players[v]);
    }
  }
  SetViewport(&GameViewRecord);
  if (ViewCount == 3) PXL_ClearEmptyQuadrant();
  if (ViewCount > 1) PXL_DrawSplitScreenBorders();
  PXL_DrawPauseMenu();
  return PXL_FinishFrame(false);
}

}  // namespace tarvex
