/*
 * Shows and clears the back buffer, restores lost surfaces and hands the display between the game
 * and GDI, all through the shared d3dappi record. Showing and clearing refuse to run while
 * bRenderingIsOK is 0, and the pause flag set here turns showing into a successful no-op.
 * Functions with a result return 1 to carry on and 0 on failure; several failing calls are only
 * logged and leave the result at 1.
 */
#include "display/surface_services.h"

#include <cstring>

#include "display/errors.h"
#include "base/debug_log.h"

namespace tarvex {

namespace {

// Reads the descriptions of both buffers back after a restore.
void ReadBufferDescriptions() {
  // The description is dropped on return; only a failing result leaves a trace, in the log.
  DDSURFACEDESC ddsd;
  HRESULT result = D3DAppIGetSurfDesc(&ddsd, d3dappi.lpFrontBuffer);
  if (result != DD_OK) LogFailedCall("D3DAppIGetSurfDesc(&ddsd, d3dappi.lpFrontBuffer)", result);
  result = D3DAppIGetSurfDesc(&ddsd, d3dappi.lpBackBuffer);
  if (result != DD_OK) LogFailedCall("D3DAppIGetSurfDesc(&ddsd, d3dappi.lpBackBuffer)", result);
}

}  // namespace

s32 D3DAppShowBackBuffer() {
  if (d3dappi.bRenderingIsOK == 0) {
    D3DAppISetErrorString("Cannot call D3DAppShowBackBuffer while bRenderingIsOK is FALSE.\n");
    return 0;
  }
  // Success without a flip, so a paused caller carries on and the GDI surface stays in view.
  if (d3dappi.bPaused != 0) return 1;
  const HRESULT result = d3dappi.lpFrontBuffer->Flip(d3dappi.lpBackBuffer, DDFLIP_WAIT);
  if (result == DDERR_SURFACELOST) {
    // The frame counts as shown; the textures are left to CheckForLostSurfaces.
    d3dappi.lpFrontBuffer->Restore();
    d3dappi.lpBackBuffer->Restore();
    ReadBufferDescriptions();
    return 1;
  }
  if (result != DD_OK) {
    D3DAppISetErrorString("Flipping complex display surface failed.\n%s", D3DAppErrorToString(result));
    return 0;
  }
  return 1;
}

// The flags are ignored: target and Z-buffer are cleared together, or neither is when ZEnable is 0
// or there is no viewport, and the result is 1 either way.
s32 D3DAppClearBackBuffer(DWORD /*flags*/) {
  if (d3dappi.bRenderingIsOK == 0) {
    D3DAppISetErrorString("Cannot call D3DAppClearBackBuffer while bRenderingIsOK is FALSE.\n");
    return 0;
  }
  // Only the Direct3D path has a viewport to clear through.
  if (CurrentRenderState.ZEnable != 0 && d3dappi.lpD3DViewport != nullptr) {
    HRESULT result = d3dappi.lpD3DViewport->SetBackground(d3dappi.lpGroundMatHandle);
    if (result != D3D_OK) {
      LogFailedCall("d3dappi.lpD3DViewport->SetBackground(d3dappi.lpGroundMatHandle)", result);
    }
    D3DRECT dummy = {0, 0, d3dappi.ClientWidth, d3dappi.ClientHeight};
    const DWORD clearflags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    result = d3dappi.lpD3DViewport->Clear(1, &dummy, clearflags);
    if (result != D3D_OK) LogFailedCall("d3dappi.lpD3DViewport->Clear(1, &dummy, clearflags)", result);
  }
  return 1;
}

// Restore brings back a surface's memory, not its pixels, and 1 is returned whether or not
// anything was lost. The first surface that cannot be restored ends the pass with 0, leaving the
// later ones unchecked.
s32 CheckForLostSurfaces() {
  bool restored = false;
  for (IDirectDrawSurface3* surface : {d3dappi.lpFrontBuffer, d3dappi.lpBackBuffer, d3dappi.lpZBuffer}) {
    if (surface == nullptr || surface->IsLost() != DDERR_SURFACELOST) continue;
    const HRESULT result = surface->Restore();
    if (result != DD_OK) {
      ErrorMessageBox("Restoring of a lost surface failed.\n%s", D3DAppErrorToString(result));
      return 0;
    }
    restored = true;
  }
  if (restored) {
    ErrorMessageBox("Lost surface - CheckForLostSurfaces.\n");
    ReadBufferDescriptions();
  }
  for (int i = 0; i < D3DTexturePageCount; ++i) {
    IDirectDrawSurface3* surface = d3dappi.lpTextureSurf[i];
    if (surface == nullptr || surface->IsLost() != DDERR_SURFACELOST) continue;
    const HRESULT result = surface->Restore();
    if (result != DD_OK) {
      ErrorMessageBox("Restoring of a lost surface failed.\n%s", D3DAppErrorToString(result));
      return 0;
    }
    ErrorMessageBox("Lost surface %d.\n", i);
  }
  return 1;
}

s32 D3DAppSetPaused(s32 pause) {
  d3dappi.bPaused = pause != 0 ? 1 : 0;
  const bool palettised = bBackBufferPalettized != 0 && lpPalette != nullptr;
  if (pause == 0) {
    if (palettised) {
      // Puts back the game colours that the pause saved in ppe.
      const HRESULT result = lpPalette->SetEntries(0, 0, 256, &ppe[0]);
      if (result != DD_OK) LogFailedCall("lpPalette->SetEntries(0, 0, 256, &ppe[0])", result);
    }
    return 1;
  }
  if (palettised) {
    HRESULT result = lpPalette->GetEntries(0, 0, 256, &ppe[0]);
    if (result != DD_OK) LogFailedCall("lpPalette->GetEntries(0, 0, 256, &ppe[0])", result);
    // Entries 10 to 245 (10 + 236 = 246) keep the game's colours; 0 to 9 and 246 to 255 stay as
    // the system had them, so windows and menus draw in their own colours during the pause.
    std::memcpy(&Originalppe[10], &ppe[10], 236 * sizeof(PALETTEENTRY));
    result = lpPalette->SetEntries(0, 0, 256, &Originalppe[0]);
    if (result != DD_OK) LogFailedCall("lpPalette->SetEntries(0, 0, 256, &Originalppe[0])", result);
  }
  // A box shown before DirectDraw exists (or after it is gone) has no GDI
  // surface to flip to.
  if (d3dappi.lpDD != nullptr) {
    const HRESULT result = d3dappi.lpDD->FlipToGDISurface();
    if (result != DD_OK) LogFailedCall("d3dappi.lpDD->FlipToGDISurface()", result);
  }
  // After the flip, so that the menu bar and frame are drawn on the surface now in view.
  DrawMenuBar(d3dappi.hwnd);
  RedrawWindow(d3dappi.hwnd, nullptr, nullptr, RDW_FRAME);
  return 1;
}

s32 AppPause(s32 pause) { return D3DAppSetPaused(pause) != 0 ? 1 : 0; }

}  // namespace tarvex
