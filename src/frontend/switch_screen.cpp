// The renderer choice at a Direct3D start: its own DirectDraw object in
// 640 x 480 x 16, drawn by the software rasteriser, offering software or
// Direct3D.
#include "assets/texture_pages.h"
#include "devices/pad_readers.h"
#include "display/draw_buckets.h"
#include "display/errors.h"
#include "display/framework.h"
#include "display/screen_fade.h"
#include "frontend/menu_vars.h"
#include "frontend/screen_loop.h"
#include "frontend/screens.h"
#include "frontend/title_screens.h"
#include "platform/com.h"
#include "platform/timer.h"
#include "race/cameras/cameras.h"
#include "race/sound_dispatch.h"
#include "raster/polygon_functions.h"
#include "raster/sprites.h"
#include "base/debug_log.h"
#include "base/settings.h"
#include "base/startup_state.h"
#include "base/tables.h"
#include "softrender/frame.h"
#include "softrender/screen_fade.h"
#include "softrender/screen_passes.h"

namespace tarvex {

// Starts all null. CreateSwitchSurfaces fills it step by step, and a failure part way leaves the
// earlier members set until ReleaseSwitchDD.
SwitchDDRecord SwitchDD = {};
// Layout y of the software option (index 0) and the Direct3D option (index 1), the same heights at
// which DrawSwitchScreen puts their labels.
const s32 SwitchOptionPos[2] = {318, 368};

namespace {

// Locks the screen's back buffer into `desc`: a busy surface is tried again
// and a lost one restored first, at most SwitchLockAttempts times in all.
// False when it could not be locked.
bool LockSwitchBackBuffer(DDSURFACEDESC& desc) {
  IDirectDrawSurface3* back = SwitchDD.lpBackBuffer;
  if (back == nullptr) return false;
  for (int attempt = 0; attempt < SwitchLockAttempts; ++attempt) {
    // Lock writes into the description, so each attempt starts from a cleared one with its size
    // set, as DirectDraw requires.
    desc = DDSURFACEDESC{};
    desc.dwSize = sizeof desc;
    const HRESULT result = back->Lock(nullptr, &desc, 0, nullptr);
    if (result == DD_OK) return true;
    if (result == DDERR_SURFACELOST) {
      // The back buffer belongs to the front surface's flipping chain, so restoring the front
      // brings both back. The loop then tries the lock again.
      if (SwitchDD.lpFrontBuffer != nullptr) SwitchDD.lpFrontBuffer->Restore();
    } else if (result != DDERR_WASSTILLDRAWING) {
      return false;
    }
  }
  return false;
}

// The screen's own DirectDraw object in 640 x 480 x 16 with a front surface
// and one back buffer; false (the failure logged) at the first failed call.
bool CreateSwitchSurfaces() {
  IDirectDraw* first = nullptr;
  HRESULT result = DirectDrawCreate(nullptr, &first, nullptr);
  if (result != DD_OK) {
    LogFailedCall("DirectDrawCreate(NULL, &lpDD, NULL)", result);
    return false;
  }
  // DirectDrawCreate only hands out the first interface. The newer one holds its own reference, so
  // the first is released whether or not the query succeeded.
  result = first->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&SwitchDD.lpDD));
  first->Release();
  if (result != DD_OK) {
    SwitchDD.lpDD = nullptr;
    LogFailedCall("lpDD->QueryInterface(IID_IDirectDraw2, (LPVOID *)&SwitchDD.lpDD)", result);
    return false;
  }
  result = SwitchDD.lpDD->SetCooperativeLevel(hWndGame, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  if (result != DD_OK) {
    LogFailedCall("SwitchDD.lpDD->SetCooperativeLevel(hWndGame, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)",
                  result);
    return false;
  }
  result = SwitchDD.lpDD->SetDisplayMode(640, 480, 16, 0, 0);
  if (result != DD_OK) {
    LogFailedCall("SwitchDD.lpDD->SetDisplayMode(640, 480, 16, 0, 0)", result);
    return false;
  }
  DDSURFACEDESC ddsd = {};
  ddsd.dwSize = sizeof ddsd;
  ddsd.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  ddsd.dwBackBufferCount = 1;
  // A complex flipping primary makes DirectDraw create the back buffer along with it; it is
  // fetched below as an attached surface.
  ddsd.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
  IDirectDrawSurface* surface = nullptr;
  result = SwitchDD.lpDD->CreateSurface(&ddsd, &surface, nullptr);
  if (result != DD_OK) {
    LogFailedCall("SwitchDD.lpDD->CreateSurface(&ddsd, &lpSurface, NULL)", result);
    return false;
  }
  result = surface->QueryInterface(IID_IDirectDrawSurface3,
                                   reinterpret_cast<void**>(&SwitchDD.lpFrontBuffer));
  surface->Release();
  if (result != DD_OK) {
    SwitchDD.lpFrontBuffer = nullptr;
    LogFailedCall("lpSurface->QueryInterface(IID_IDirectDrawSurface3, (LPVOID *)&SwitchDD.lpFrontBuffer)",
                  result);
    return false;
  }
  DDSCAPS caps = {DDSCAPS_BACKBUFFER};
  result = SwitchDD.lpFrontBuffer->GetAttachedSurface(&caps, &SwitchDD.lpBackBuffer);
  if (result != DD_OK) {
    SwitchDD.lpBackBuffer = nullptr;
    LogFailedCall("SwitchDD.lpFrontBuffer->GetAttachedSurface(&ddscaps, &SwitchDD.lpBackBuffer)",
                  result);
    return false;
  }
  return true;
}

// The back buffer's row pitch and colour depth (16 for green mask 0x7E0,
// else 15); false when it cannot be locked.
bool ReadSwitchPixelFormat() {
  DDSURFACEDESC desc;
  if (!LockSwitchBackBuffer(desc)) return false;
  // The pitch is in bytes and a pixel takes two, so a pitch of 1280 gives a TWIDTH of 640. The
  // pitch can exceed the visible width, which is why it is read from the surface.
  TWIDTH = desc.lPitch / 2;
  TPITCH = 2 * TWIDTH;
  // Mask 0x7E0 is six green bits starting at bit 5, the 5-6-5 layout. This replaces the
  // provisional 16 set at the screen's entry.
  SBPP = desc.ddpfPixelFormat.dwGBitMask == 0x7E0 ? 16 : 15;
  SwitchDD.lpBackBuffer->Unlock(nullptr);
  return true;
}

}  // namespace

// Draws at once into the locked surface instead of queuing, so later calls cover earlier ones.
// Only the opposite corners 0 and 2 are filled in. SurfacePtr must already point at the locked
// back buffer.
void DrawSwitchSprite(s32 x, s32 y, s32 w, s32 h, s32 page, s32 u, s32 v, s32 tw, s32 th, s32 flags) {
  DrawPoly& p = ScratchPoly;
  p.corner[0].x = ViewClipLeft + x * ViewScaleX / 512;
  p.corner[0].y = ViewClipTop + y * ViewScaleY / 512;
  // Corners are inclusive. At scale 512 and clip left 0, x 208 with w 224 covers pixels 208 to
  // 431.
  p.corner[2].x = p.corner[0].x + w * ViewScaleX / 512 - 1;
  p.corner[2].y = p.corner[0].y + h * ViewScaleY / 512 - 1;
  // A size scaled down to zero puts the far corner one before the near one, and nothing is drawn.
  if (p.corner[2].x < p.corner[0].x || p.corner[2].y < p.corner[0].y) return;
  p.corner[0].u = u << 16;
  p.corner[0].v = v << 16;
  // Texel positions have 16 fraction bits. Taking off one keeps the end inside the last texel: u 0
  // with tw 224 ends in texel 223, not 224.
  p.corner[2].u = ((u + tw) << 16) - 1;
  p.corner[2].v = ((v + th) << 16) - 1;
  p.tpage = static_cast<u8>(page);
  p.flags = static_cast<u16>(flags);
  // While a fade runs, the sprite goes to the fading routine for the surface's colour depth
  // instead of the renderer's own.
  if (FadeState == 0) {
    if (pRender != nullptr) pRender->Sprite3D(&p);
  } else if (SBPP == 16) {
    PXL_SpriteFade16(&p);
  } else {
    PXL_SpriteFade15(&p);
  }
}

void DrawSwitchScreen() {
  DDSURFACEDESC desc;
  if (!LockSwitchBackBuffer(desc)) return;
  // The address holds only until Unlock and may differ after a flip, so it is taken again each
  // frame, before the clear and the sprites write through it.
  SurfacePtr = desc.lpSurface;
  if (ScreenClearCount != 0) PXL_ClearScreenBuffer();
  DrawSwitchSprite(207, 78, 226, 146, 0, 0, 110, 226, 146, 0);
  DrawSwitchSprite(208, 318, 224, 34, 0, 0, 0, 224, 34, 0);
  DrawSwitchSprite(208, 368, 224, 34, 0, 0, 34, 224, 34, 0);
  // The cursor frame reaches 4 units beyond the 224 x 34 label on every side, hence the -4 and the
  // 232 x 42 size. It is drawn last, over the labels.
  DrawSwitchSprite(204, WorkArea[1] - 4, 232, 42, 0, 0, 68, 232, 42, 0);
  SwitchDD.lpBackBuffer->Unlock(nullptr);
}

s32 SwitchDriverScreen() {
  DebugLog("SwitchDriverScreen\n");
  const s32 renderModeBefore = RenderMode;
  SWIDTH = 640;
  SHEIGHT = 480;
  SBPP = 16;
  InSwitchDriverScreen = 1;
  // The view size is forced to 4 below and not put back here; this keeps the earlier value.
  SwitchSavedViewSize = GameSettings.ViewSize;

  // A failure here returns before RenderMode changes. Surfaces already made stay in SwitchDD for
  // ReleaseSwitchDD.
  if (!CreateSwitchSurfaces() || !ReadSwitchPixelFormat()) return 0;
  MakeGouraudRamps();
  InitPolygonPointers();
  RenderMode = RENDER_SOFT;

  LoadTPageRAW(0, "general\\switch00.raw");
  FadeLevel = -256;
  AnimFrame = 0;
  FadeStep = 12;
  FadeState = 1;
  // WorkArea[0] is the chosen option, [1] the cursor's current y and [2] its target. Direct3D
  // starts selected with the cursor at rest, so a button can accept it as soon as the fade-in
  // ends.
  WorkArea[0] = 1;
  WorkArea[1] = WorkArea[2] = SwitchOptionPos[1];
  DWORD start = timeGetTime();

  GameSettings.ViewSize = 4;
  SetScreenDimensions();
  SetViewportSize();
  StoreGameViewport();
  SetScreenLayout(&ScreenViewRecord);

  s32 result = 1;
  for (;;) {
    // The choice is only handed back once the fade-out has ended; until then the loop goes on
    // drawing.
    if (BeginPlainScreenFrame()) return result;
    const s32 seconds = SecondsSince(start);
    ReadMenuPads();
    if (FadeState == 0) {
      const bool arrived = WorkArea[1] == WorkArea[2];
      // A button counts only when the cursor is at rest, but the time-out takes the current option
      // even during a glide. Seconds are whole, so it fires when the count reaches 61.
      if ((arrived && (MenuPad & (PAD_A | PAD_C)) != 0) || seconds > 60) {
        PlaySoundEffect(2, 0, 0, 0);
        result = WorkArea[0] == 0 ? RENDER_SOFT : RENDER_D3D;
        FadeState = 2;
      }
      if (arrived) {
        const bool up = (MenuPad & PAD_UP) != 0;
        const bool down = (MenuPad & PAD_DOWN) != 0;
        s32 item = WorkArea[0];
        // Up and down held together leave the option unchanged.
        if (up && !down) item = 0;
        if (down && !up) item = 1;
        if (item != WorkArea[0]) {
          WorkArea[0] = item;
          PlaySoundEffect(1, 0, 0, 0);
          // Only a real change of option restarts the time-out; pressing toward the option already
          // chosen does not.
          start = timeGetTime();
        }
        WorkArea[2] = SwitchOptionPos[WorkArea[0]];
      }
    }

    if (WorkArea[1] < WorkArea[2]) {
      // The last step is cut to land exactly on the target, because arrival is tested by equality.
      // From 318 to 368, eight steps of 6 reach 366 and the ninth stops at 368.
      WorkArea[1] = WorkArea[1] + 6 < WorkArea[2] ? WorkArea[1] + 6 : WorkArea[2];
    } else if (WorkArea[1] > WorkArea[2]) {
      WorkArea[1] = WorkArea[1] - 6 > WorkArea[2] ? WorkArea[1] - 6 : WorkArea[2];
    }
    // Set again each frame so that DrawSwitchScreen clears the buffer before drawing, leaving no
    // trace of the cursor's old position.
    ScreenClearCount = 1;
    DrawSwitchScreen();
    // DrawSwitchScreen has unlocked the back buffer by now; DirectDraw does not flip a locked
    // surface.
    const HRESULT flipped = SwitchDD.lpFrontBuffer->Flip(nullptr, DDFLIP_WAIT);
    if (flipped != DD_OK) {
      LogFailedCall("SwitchDD.lpFrontBuffer->Flip(NULL, DDFLIP_WAIT)", flipped);
      // The shell keeps the renderer it had: the choice's software drawing
      // must not stay selected.
      RenderMode = renderModeBefore;
      return 0;
    }
    CountAndPaceScreenFrame();
  }
}

void ReleaseSwitchDD() {
  // Released in the reverse order of creation: the surfaces first, then the DirectDraw object that
  // made them.
  ReleaseAndClear(SwitchDD.lpBackBuffer);
  ReleaseAndClear(SwitchDD.lpFrontBuffer);
  ReleaseAndClear(SwitchDD.lpDD);
}

}  // namespace tarvex
