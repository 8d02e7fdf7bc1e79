/*
 * Creates, configures and tears down the DirectDraw and Direct3D objects the renderers draw with,
 * held in d3dappi. CreateD3DApp drives start-up: D3DAppCreateFromHWND builds the objects from the
 * driver, device and mode chosen in PC, then the render states are sent and InitSoftwareRenderer
 * reads the back buffer's pixel format. Later creation steps rely on earlier ones, and a step that
 * fails the creation unwinds through FailCreation. bRenderingIsOK is set at the end of the
 * creation and decides whether a state change is sent or just stored. AppCleanUpAndQuit is the way
 * out and uses D3DAppDestroy for the release.
 */
#include "display/framework.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "display/errors.h"
#include "display/examine.h"
#include "platform/com.h"
#include "base/debug_log.h"

namespace tarvex {

s32 RenderMode = RENDER_SOFT;
s32 SWIDTH = 0;
s32 SHEIGHT = 0;
s32 SBPP = 16;
// Row length of the back buffer in pixels and in bytes for 15- and 16-bit modes: a pitch of 1280
// gives 640 and 1280. InitSoftwareRenderer sets both, and a failed lock leaves them as they were.
s32 TWIDTH = 0;
s32 TPITCH = 0;

D3DAppRecord d3dappi;
AppGlobals myglobs;

// The state last asked for. D3DAppSetRenderState stores it here even when no device is ready, and
// D3DAppISetRenderState sends it.
RenderStateRecord CurrentRenderState;
IDirectDrawPalette* lpPalette = nullptr;
PALETTEENTRY ppe[256];
PALETTEENTRY Originalppe[256];
s32 bBackBufferPalettized = 0;

// Sent by CreateD3DApp in this order after the general state, so the two filter rows replace the
// filter set there. The text in a row is what the log shows if that call fails.
const D3DSceneRenderState D3DSceneRenderStates[D3DSceneRenderStateCount] = {
    {D3DRENDERSTATE_CULLMODE, D3DCULL_NONE,
     "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE)"},
    {D3DRENDERSTATE_COLORKEYENABLE, 1, "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_COLORKEYENABLE, 1)"},
    {D3DRENDERSTATE_ALPHABLENDENABLE, 1,
     "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1)"},
    {D3DRENDERSTATE_SRCBLEND, D3DBLEND_BOTHSRCALPHA,
     "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_BOTHSRCALPHA)"},
    {D3DRENDERSTATE_TEXTUREADDRESS, D3DTADDRESS_CLAMP,
     "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREADDRESS, D3DTADDRESS_CLAMP)"},
    {D3DRENDERSTATE_TEXTUREMAG, D3DFILTER_NEAREST,
     "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, (DWORD) D3DFILTER_NEAREST)"},
    {D3DRENDERSTATE_TEXTUREMIN, D3DFILTER_NEAREST,
     "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, (DWORD) D3DFILTER_NEAREST)"},
    {D3DRENDERSTATE_ALPHATESTENABLE, 1, "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, 1)"},
    {D3DRENDERSTATE_SUBPIXELX, 1, "d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_SUBPIXELX, 1)"},
};

namespace {

constexpr DWORD ExclusiveFullScreen = DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_ALLOWMODEX;

// A back buffer that is busy (locked elsewhere, or still being drawn into)
// when InitSoftwareRenderer reads its format is asked again this many times,
// this far apart: about a fifth of a second, a dozen frames at 60 Hz. Still
// busy after that, it counts as a failed lock and start-up reports it.
constexpr int BackBufferLockRetries = 100;
constexpr std::chrono::milliseconds BackBufferLockPause{2};

// The channel shifts InitSoftwareRenderer last found; an 8-bit back buffer
// has no masks and logs these again.
s32 RedShift = 0;
s32 GreenShift = 0;
s32 BlueShift = 0;

// The 256 entries of the system palette, read from the screen's device
// context.
void ReadSystemPaletteEntries(PALETTEENTRY* entries) {
  const HDC screen = GetDC(nullptr);
  GetSystemPaletteEntries(screen, 0, 256, entries);
  ReleaseDC(nullptr, screen);
}

bool UsesD3DDevice() { return PC.bNativeSoftware == 0 && PC.D3D != nullptr; }

// Undoes a failed creation: everything made so far is released and the
// display and cooperative level are given back; nothing may render.
s32 FailCreation(HWND window) {
  // May run at any stage of the creation, and also after D3DAppDestroy has emptied the record, as
  // happens when CreateViewport fails. The result is 0 so that a caller can clean up and fail in
  // one return statement.
  d3dappi.bRenderingIsOK = 0;
  ReleaseAndClear(d3dappi.lpD3DViewport);
  ReleaseAndClear(d3dappi.lpD3DDevice);
  ReleaseAndClear(d3dappi.lpZBuffer);
  ReleaseAndClear(lpPalette);
  ReleaseAndClear(d3dappi.lpBackBuffer);
  ReleaseAndClear(d3dappi.lpFrontBuffer);
  // The mode and cooperative level are given back through lpDD, so this has to come before its
  // release.
  if (d3dappi.lpDD != nullptr) {
    d3dappi.lpDD->RestoreDisplayMode();
    d3dappi.lpDD->SetCooperativeLevel(window, DDSCL_NORMAL);
  }
  ReleaseAndClear(d3dappi.lpD3D);
  ReleaseAndClear(d3dappi.lpDD);
  return 0;
}

// The viewport over the whole mode; its clip rectangle is 2 wide and 2h/w
// tall, keeping the mode's aspect. A failure says why in a box and releases
// everything.
s32 CreateViewport(s32 w, s32 h) {
  IDirect3DViewport2* viewport = nullptr;
  HRESULT result = d3dappi.lpD3D->CreateViewport(&viewport, nullptr);
  if (result != D3D_OK) {
    ErrorMessageBox("Create D3D viewport failed.\n%s", D3DAppErrorToString(result));
    AppCleanUpAndQuit();
    return 0;
  }
  result = d3dappi.lpD3DDevice->AddViewport(viewport);
  if (result != D3D_OK) {
    // The viewport is not yet in d3dappi, so the clean-up could not find it and this reference
    // would leak.
    viewport->Release();
    ErrorMessageBox("Add D3D viewport failed.\n%s", D3DAppErrorToString(result));
    AppCleanUpAndQuit();
    return 0;
  }
  D3DVIEWPORT2 data = {};
  data.dwSize = sizeof data;
  data.dwX = 0;
  data.dwY = 0;
  data.dwWidth = static_cast<DWORD>(w);
  data.dwHeight = static_cast<DWORD>(h);
  data.dvClipX = -1.0f;
  // For 640 x 480 the clip rectangle starts at x -1 and y 0.75 and is 2 wide and 1.5 tall, so y
  // runs from 0.75 down to -0.75. The width must not be 0.
  data.dvClipY = static_cast<D3DVALUE>(h) / static_cast<D3DVALUE>(w);
  data.dvClipWidth = 2.0f;
  data.dvClipHeight = 2.0f * static_cast<D3DVALUE>(h) / static_cast<D3DVALUE>(w);
  data.dvMinZ = 0.0f;
  data.dvMaxZ = 1.0f;
  result = viewport->SetViewport2(&data);
  if (result != D3D_OK) {
    d3dappi.lpD3DDevice->DeleteViewport(viewport);
    viewport->Release();
    ErrorMessageBox("SetViewport failed.\n%s", D3DAppErrorToString(result));
    AppCleanUpAndQuit();
    return 0;
  }
  // Stored once all three steps have worked, so a viewport found in d3dappi is attached and set
  // up.
  d3dappi.lpD3DViewport = viewport;
  return 1;
}

s32 LowestSetBit(DWORD mask) {
  // The mask 0x07E0 gives 5. A zero mask gives 32, where the loop bound also stops the shift, as
  // shifting a 32-bit value by 32 is undefined.
  s32 shift = 0;
  while (shift < 32 && (mask & (1u << shift)) == 0) ++shift;
  return shift;
}

DWORD FloatBits(float value) {
  // SetLightState takes a DWORD, and for the fog distances Direct3D reads that DWORD as a float.
  // The bits are copied, not converted: 6.0f becomes 0x40C00000, while a cast would give 6.
  DWORD bits = 0;
  static_assert(sizeof bits == sizeof value);
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace

// lpPalette is set to null without a release, so this belongs before a creation or after
// D3DAppDestroy, not while a palette is held. The fog values are filled in although fog is off:
// switching FogEnable on alone gives linear fog from 6 to 11.
void D3DAppIClearGlobals() {
  CurrentRenderState = RenderStateRecord{};
  CurrentRenderState.ZEnable = 1;
  CurrentRenderState.TexturePerspective = 0;
  CurrentRenderState.ShadeMode = D3DSHADE_GOURAUD;
  CurrentRenderState.TextureFilter = D3DFILTER_NEAREST;
  CurrentRenderState.FillMode = D3DFILL_SOLID;
  CurrentRenderState.DitherEnable = 0;
  CurrentRenderState.SpecularEnable = 1;
  CurrentRenderState.Antialias = 0;
  CurrentRenderState.FogEnable = 0;
  CurrentRenderState.FogColor = 0;
  CurrentRenderState.FogMode = D3DFOG_LINEAR;
  CurrentRenderState.FogStart = 6.0f;
  CurrentRenderState.FogEnd = 11.0f;
  lpPalette = nullptr;
  bBackBufferPalettized = 0;
  std::memset(ppe, 0, sizeof ppe);
  std::memset(Originalppe, 0, sizeof Originalppe);
  std::memset(LastErrorString, 0, sizeof LastErrorString);
}

// Changes three fields of rs and leaves the rest, so the caller must fill rs first; CreateD3DApp
// copies CurrentRenderState into it.
void InitAppDefaults(AppDefaultsRecord* defaults) {
  defaults->rs.TexturePerspective = 1;
  defaults->rs.DitherEnable = 1;
  defaults->rs.SpecularEnable = 0;
  std::memset(defaults->Name, 0, sizeof defaults->Name);
  std::strncpy(defaults->Name, "Tarvex by Quillhaven", sizeof defaults->Name - 1);
}

// Start-up in three steps: objects, render states, pixel format. The middle step runs just for the
// Direct3D renderer, the last for both. Each failure shows the last error in a box and gives 0.
s32 CreateD3DApp(char* /*lpCmdLine*/) {
  DebugLog("CreateD3DApp\n");
  if (D3DAppCreateFromHWND(myglobs.hWndMain) == 0) {
    AppReportLastError();
    return 0;
  }

  DebugLog("D3DAppGetRenderState\n");
  AppDefaultsRecord defaults = {};
  defaults.rs = CurrentRenderState;
  InitAppDefaults(&defaults);

  if (!UsesSoftwareRenderer() && d3dappi.lpD3DDevice != nullptr) {
    myglobs.rstate = defaults.rs;
    // The creation has set bRenderingIsOK, so this call reaches the device at once and does not
    // merely store the state.
    if (D3DAppSetRenderState(&myglobs.rstate) == 0) {
      AppReportLastError();
      return 0;
    }
    SetWindowTextA(myglobs.hWndMain, defaults.Name);

    // The scene's own render states, then the texture blend that every
    // scene keeps.
    for (const D3DSceneRenderState& s : D3DSceneRenderStates) {
      const HRESULT result = d3dappi.lpD3DDevice->SetRenderState(s.state, s.value);
      if (result != D3D_OK) LogFailedCall(s.call, result);
    }
    const HRESULT blend =
        d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATEALPHA);
    if (blend != D3D_OK) {
      LogFailedCall("d3dappi.lpD3DDevice->SetRenderState(D3DRENDERSTATE_TEXTUREMAPBLEND, D3DTBLEND_MODULATEALPHA)",
                    blend);
    }
  }

  // A back buffer that cannot be read leaves the software renderer without a
  // pitch: the game cannot run. What was created is released like after any
  // other failed creation, and the box says why.
  if (InitSoftwareRenderer() == 0) {
    // Runs before the box appears, so the display mode has been given back by the time the message
    // is shown. The clean-up leaves the error text set by InitSoftwareRenderer alone.
    FailCreation(myglobs.hWndMain);
    AppReportLastError();
    return 0;
  }
  return 1;
}

// Builds the display objects in the order they depend on each other: DirectDraw, cooperative
// level, mode, buffers, palette, then for Direct3D the Z-buffer, device and viewport. PC must
// already hold a driver and a mode. Past that check, a failure that ends the creation goes through
// FailCreation, while one that is merely logged lets it continue.
s32 D3DAppCreateFromHWND(HWND window) {
  DebugLog("D3DAppCreateFromHWND\n");
  if (PC.DD == nullptr || PC.Mode == nullptr) {
    D3DAppISetErrorString("No display driver and mode were chosen.\n");
    return 0;
  }
  const bool d3d = UsesD3DDevice();

  if (!d3d) {
    // Software rendering on a driver without hardware keeps its surfaces in system memory. With
    // Direct3D an accelerated device is enough to avoid that, which matters for the primary
    // driver, whose bHardware is 0 by rule.
    d3dappi.OnlySystemMemory = PC.DD->bHardware == 0 ? 1 : 0;
  } else {
    d3dappi.OnlySystemMemory = (PC.DD->bHardware != 0 || PC.D3D->bHardwareAccel != 0) ? 0 : 1;
  }
  DebugLog("SYSTEM : OnlySystemMemory status %s.\n",
           d3dappi.OnlySystemMemory != 0 ? "SYSTEM MEMORY ONLY" : "VIDEO MEMORY ONLY");

  IDirectDraw* tempDD = nullptr;
  HRESULT result = DirectDrawCreate(&PC.DD->Guid, &tempDD, nullptr);
  if (result != DD_OK || tempDD == nullptr) {
    LogFailedCall("DirectDrawCreate(&PC.DD->Guid, &tempDD, 0)", result);
    return FailCreation(window);
  }
  result = tempDD->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&d3dappi.lpDD));
  tempDD->Release();
  if (result != DD_OK) {
    d3dappi.lpDD = nullptr;
    LogFailedCall("tempDD->QueryInterface(IID_IDirectDraw2, (LPVOID *) & d3dappi.lpDD)", result);
    return FailCreation(window);
  }

  // Read before the mode switch, while the desktop's palette is still in force.
  ReadSystemPaletteEntries(Originalppe);
  std::memcpy(ppe, Originalppe, sizeof ppe);

  DDSURFACEDESC ddsd = {};
  ddsd.dwSize = sizeof ddsd;
  result = d3dappi.lpDD->GetDisplayMode(&ddsd);
  if (result != DD_OK) LogFailedCall("d3dappi.lpDD->GetDisplayMode(&ddsd)", result);

  if (d3d) {
    result = d3dappi.lpDD->QueryInterface(IID_IDirect3D2, reinterpret_cast<void**>(&d3dappi.lpD3D));
    if (result != DD_OK) {
      // Not fatal here: the device creation below turns the null pointer into
      // D3DERR_INVALID_DEVICE and fails there.
      d3dappi.lpD3D = nullptr;
      LogFailedCall("d3dappi.lpDD->QueryInterface(IID_IDirect3D2, (LPVOID *) & d3dappi.lpD3D)", result);
    }
  }

  const s32 w = PC.Mode->w;
  const s32 h = PC.Mode->h;
  d3dappi.ClientWidth = w;
  d3dappi.ClientHeight = h;
  d3dappi.ClientX = 0;
  d3dappi.ClientY = 0;
  // The cooperative level has to be set before the display mode is changed. A failure here is
  // logged and the mode switch is still tried.
  result = d3dappi.lpDD->SetCooperativeLevel(window, ExclusiveFullScreen);
  if (result != DD_OK) {
    LogFailedCall("d3dappi.lpDD->SetCooperativeLevel(hwnd, 0x00000010l | 0x00000001l | 0x00000040l)", result);
  }

  DebugLog("SetDisplayMode 0\n");
  result = d3dappi.lpDD->SetDisplayMode(static_cast<DWORD>(w), static_cast<DWORD>(h),
                                        static_cast<DWORD>(PC.Mode->bpp), 0, 0);
  if (result != DD_OK) {
    // The surfaces would have some other size than the one every renderer
    // draws for: the creation fails.
    LogFailedCall("d3dappi.lpDD->SetDisplayMode(w, h, PC.Mode->bpp, 0, 0)", result);
    D3DAppISetErrorString("Setting the display mode %dx%dx%d failed.\n%s", w, h, PC.Mode->bpp,
                          D3DAppErrorToString(result));
    return FailCreation(window);
  }
  DebugLog("SetDisplayMode 1\n");

  // The primary surface takes its size from the display mode, so the buffers come after the
  // switch. The palette is attached to them and so follows.
  if (D3DAppICreateBuffers(window, w, h, PC.Mode->bpp, 1, PC.DD->bHardware) == 0) {
    return FailCreation(window);
  }
  if (D3DAppISetupPalette() == 0) return FailCreation(window);

  if (d3d) {
    // Direct3D picks up the Z-buffer attached to the render target when the device is created, so
    // it has to be in place by then.
    if (D3DAppICreateZBuffer(w, h) == 0) return FailCreation(window);

    ReleaseAndClear(d3dappi.lpD3DDevice);
    if (PC.D3D->bHardwareAccel != 0 && d3dappi.bBackBufferInVideo == 0) {
      ErrorMessageBox("Could not fit the rendering surfaces in video memory for this hardware device.\n");
    }

    // The callback appends, so without this a second creation would add its formats behind the old
    // ones.
    PC.D3D->NumTextureFormats = 0;
    IDirectDrawSurface* tempsurf = nullptr;
    // CreateDevice takes the first surface interface, while d3dappi holds the third. The extra
    // reference is released right after the call, whatever its result.
    result = d3dappi.lpBackBuffer->QueryInterface(IID_IDirectDrawSurface, reinterpret_cast<void**>(&tempsurf));
    if (result != DD_OK) {
      LogFailedCall("d3dappi.lpBackBuffer->QueryInterface(IID_IDirectDrawSurface, (void **) &tempsurf)", result);
      return FailCreation(window);
    }
    // Without the Direct3D interface of the driver there is no device to make.
    result = d3dappi.lpD3D != nullptr
                 ? d3dappi.lpD3D->CreateDevice(PC.D3D->Guid, tempsurf, &d3dappi.lpD3DDevice)
                 : D3DERR_INVALID_DEVICE;
    tempsurf->Release();
    if (result != D3D_OK) {
      d3dappi.lpD3DDevice = nullptr;
      LogFailedCall("d3dappi.lpD3D->CreateDevice(PC.D3D->Guid, tempsurf, &d3dappi.lpD3DDevice)", result);
      return FailCreation(window);
    }
    if (PC.D3D->bTextureFlag != 0) {
      result = d3dappi.lpD3DDevice->EnumTextureFormats(CreateD3DEnumTextureFormatsCallback, PC.D3D);
      if (result != D3D_OK) {
        LogFailedCall("d3dappi.lpD3DDevice->EnumTextureFormats(&CreateD3DEnumTextureFormatsCallback, (LPVOID) PC.D3D)",
                      result);
      }
    }

    if (CreateViewport(w, h) == 0) return FailCreation(window);
  }

  GameFrameworkSteps.D3D_ProcessTPageStates();
  // Called directly, because D3DAppSetRenderState sends nothing while bRenderingIsOK is still 0.
  if (D3DAppISetRenderState() == 0) return FailCreation(window);

  d3dappi.bRenderingIsOK = 1;
  return 1;
}

// Makes a flip chain of one front and one back buffer. Size and depth come from the display mode,
// so of the parameters just hardware is used. The result is 0 when either buffer is missing, and
// the caller then releases what was made.
s32 D3DAppICreateBuffers(HWND /*window*/, s32 /*w*/, s32 /*h*/, s32 /*bpp*/, s32 /*fullScreen*/,
                         s32 hardware) {
  DebugLog("D3DAppICreateBuffers\n");
  ReleaseAndClear(d3dappi.lpBackBuffer);
  ReleaseAndClear(d3dappi.lpFrontBuffer);

  DDSURFACEDESC ddsd = {};
  ddsd.dwSize = sizeof ddsd;
  ddsd.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  ddsd.dwBackBufferCount = 1;
  ddsd.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
  // On the path from D3DAppCreateFromHWND a nonzero value goes with OnlySystemMemory 0, so
  // D3DAppICreateSurface does not add the opposite flag.
  if (hardware != 0) ddsd.ddsCaps.dwCaps |= DDSCAPS_VIDEOMEMORY;
  HRESULT result = D3DAppICreateSurface(&ddsd, &d3dappi.lpFrontBuffer);
  if (result != DD_OK) {
    d3dappi.lpFrontBuffer = nullptr;
    LogFailedCall("D3DAppICreateSurface(&ddsd, &d3dappi.lpFrontBuffer)", result);
    return 0;
  }

  DDSCAPS ddscaps = {DDSCAPS_BACKBUFFER};
  result = d3dappi.lpFrontBuffer->GetAttachedSurface(&ddscaps, &d3dappi.lpBackBuffer);
  if (result != DD_OK) {
    d3dappi.lpBackBuffer = nullptr;
    LogFailedCall("d3dappi.lpFrontBuffer->GetAttachedSurface(&ddscaps, &d3dappi.lpBackBuffer)", result);
    return 0;
  }

  result = D3DAppIGetSurfDesc(&ddsd, d3dappi.lpBackBuffer);
  if (result != DD_OK) LogFailedCall("D3DAppIGetSurfDesc(&ddsd, d3dappi.lpBackBuffer)", result);
  // Read back from the surface, because without DDSCAPS_VIDEOMEMORY in the request DirectDraw
  // chooses the place itself. D3DAppCreateFromHWND later compares this with the device's
  // acceleration.
  d3dappi.bBackBufferInVideo = (ddsd.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY) != 0 ? 1 : 0;

  result = D3DAppIGetSurfDesc(&ddsd, d3dappi.lpFrontBuffer);
  if (result != DD_OK) LogFailedCall("D3DAppIGetSurfDesc(&ddsd, d3dappi.lpFrontBuffer)", result);
  result = D3DAppIGetSurfDesc(&ddsd, d3dappi.lpBackBuffer);
  if (result != DD_OK) LogFailedCall("D3DAppIGetSurfDesc(&ddsd, d3dappi.lpBackBuffer)", result);
  return 1;
}

HRESULT D3DAppICreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface3** surface) {
  if (d3dappi.OnlySystemMemory != 0) desc->ddsCaps.dwCaps |= DDSCAPS_SYSTEMMEMORY;
  return D3DAppICreateSurfaceWorker(d3dappi.lpDD, desc, surface, nullptr);
}

// Hands out the IDirectDrawSurface3 interface of a new surface, which the caller owns.
// CreateSurface gives the older interface, so that one is queried and then released; on success
// the new interface keeps the surface alive. On failure the result goes back and the caller sets
// its own pointer to null.
HRESULT D3DAppICreateSurfaceWorker(IDirectDraw2* dd, DDSURFACEDESC* desc,
                                   IDirectDrawSurface3** surface, IUnknown* outer) {
  if (dd == nullptr) return DDERR_INVALIDOBJECT;
  IDirectDrawSurface* tempsurf = nullptr;
  HRESULT result = dd->CreateSurface(desc, &tempsurf, outer);
  if (result != DD_OK) {
    LogFailedCall("lpDD->CreateSurface(desc, &tempsurf, punk)", result);
    return result;
  }
  result = tempsurf->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<void**>(surface));
  if (result != DD_OK) {
    LogFailedCall("tempsurf->QueryInterface(IID_IDirectDrawSurface3, (void **) surf)", result);
  }
  tempsurf->Release();
  return result;
}

HRESULT D3DAppIGetSurfDesc(DDSURFACEDESC* desc, IDirectDrawSurface3* surface) {
  // Clearing comes first, so a caller that only logs a failure does not read leftovers of an
  // earlier use. dwSize must be set, as GetSurfaceDesc checks it.
  std::memset(desc, 0, sizeof *desc);
  desc->dwSize = sizeof *desc;
  if (surface == nullptr) return DDERR_INVALIDOBJECT;
  return surface->GetSurfaceDesc(desc);
}

s32 D3DAppISetCoopLevel(HWND window, s32 fullScreen) {
  // There is nothing to do without a DirectDraw object. Failures are logged and 1 is returned on
  // every path; the same holds for D3DAppIRestoreDisplayMode.
  if (d3dappi.lpDD == nullptr) return 1;
  if (fullScreen != 0) {
    const HRESULT result = d3dappi.lpDD->SetCooperativeLevel(window, ExclusiveFullScreen);
    if (result != DD_OK) {
      LogFailedCall("d3dappi.lpDD->SetCooperativeLevel(hwnd, 0x00000010l | 0x00000001l | 0x00000040l)", result);
    }
  } else {
    const HRESULT result = d3dappi.lpDD->SetCooperativeLevel(window, DDSCL_NORMAL);
    if (result != DD_OK) LogFailedCall("d3dappi.lpDD->SetCooperativeLevel(hwnd, 0x00000008l)", result);
  }
  return 1;
}

s32 D3DAppIRestoreDisplayMode() {
  if (d3dappi.lpDD == nullptr) return 1;
  const HRESULT result = d3dappi.lpDD->RestoreDisplayMode();
  if (result != DD_OK) LogFailedCall("d3dappi.lpDD->RestoreDisplayMode()", result);
  return 1;
}

s32 D3DAppIReleaseViewport() {
  ReleaseAndClear(d3dappi.lpD3DViewport);
  return 1;
}

// Gives an 8-bit screen its palette; at other depths it just clears bBackBufferPalettized. Both
// buffers must exist. Failures are logged and the result is 1 on every path, so a missing palette
// does not stop the creation.
s32 D3DAppISetupPalette() {
  DDSURFACEDESC ddsd;
  HRESULT result = D3DAppIGetSurfDesc(&ddsd, d3dappi.lpBackBuffer);
  if (result != DD_OK) LogFailedCall("D3DAppIGetSurfDesc(&ddsd, d3dappi.lpBackBuffer)", result);
  bBackBufferPalettized = (ddsd.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED8) != 0 ? 1 : 0;
  if (bBackBufferPalettized == 0) return 1;

  ReadSystemPaletteEntries(ppe);
  // The flags must be set before CreatePalette, which takes its first contents from ppe. Entries 0
  // and 255 are read-only for Direct3D, and 1 to 254 are reserved for the program to change.
  ppe[0].peFlags = D3DPAL_READONLY;
  ppe[255].peFlags = D3DPAL_READONLY;
  for (int i = 1; i < 255; ++i) ppe[i].peFlags = PC_RESERVED;
  ReleaseAndClear(lpPalette);
  result = d3dappi.lpDD->CreatePalette(DDPCAPS_8BIT | DDPCAPS_INITIALIZE, ppe, &lpPalette, nullptr);
  if (result != DD_OK) {
    lpPalette = nullptr;
    LogFailedCall("d3dappi.lpDD->CreatePalette(0x00000004l | 0x00000008l, ppe, &lpPalette, 0)", result);
    return 1;
  }
  result = d3dappi.lpBackBuffer->SetPalette(lpPalette);
  if (result != DD_OK) LogFailedCall("d3dappi.lpBackBuffer->SetPalette(lpPalette)", result);
  result = d3dappi.lpFrontBuffer->SetPalette(lpPalette);
  if (result != DD_OK) LogFailedCall("d3dappi.lpFrontBuffer->SetPalette(lpPalette)", result);
  return 1;
}

s32 D3DAppICreateZBuffer(s32 w, s32 h) {
  ReleaseAndClear(d3dappi.lpZBuffer);
  // A device without a Z-buffer is no failure: lpZBuffer stays null and D3DAppISetRenderState
  // keeps Z testing off.
  if (PC.D3D == nullptr || PC.D3D->bZBuffer == 0) return 1;

  const DWORD depths = PC.D3D->Desc.dwDeviceZBufferBitDepth;
  DWORD bits = 0;
  // The field is a set of flags, of which the deepest is taken: a device with DDBD_16 and DDBD_32
  // gets 32 bits.
  if ((depths & DDBD_32) != 0) {
    bits = 32;
  } else if ((depths & DDBD_24) != 0) {
    bits = 24;
  } else if ((depths & DDBD_16) != 0) {
    bits = 16;
  } else if ((depths & DDBD_8) != 0) {
    bits = 8;
  } else {
    D3DAppISetErrorString("Unsupported Z-buffer depth requested by device.\n");
    return 0;
  }

  DDSURFACEDESC ddsd = {};
  ddsd.dwSize = sizeof ddsd;
  ddsd.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_ZBUFFERBITDEPTH;
  ddsd.dwWidth = static_cast<DWORD>(w);
  ddsd.dwHeight = static_cast<DWORD>(h);
  ddsd.dwZBufferBitDepth = bits;
  // The Z-buffer is requested where the device renders: video memory for an accelerated device,
  // system memory for an emulated one.
  ddsd.ddsCaps.dwCaps = DDSCAPS_ZBUFFER |
                        (PC.D3D->bHardwareAccel != 0 ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY);
  IDirectDrawSurface* surf = nullptr;
  HRESULT result = d3dappi.lpDD->CreateSurface(&ddsd, &surf, nullptr);
  if (result != DD_OK) {
    LogFailedCall("d3dappi.lpDD->CreateSurface(&ddsd, &surf, 0)", result);
    return 0;
  }
  result = surf->QueryInterface(IID_IDirectDrawSurface3, reinterpret_cast<void**>(&d3dappi.lpZBuffer));
  surf->Release();
  if (result != DD_OK) {
    d3dappi.lpZBuffer = nullptr;
    LogFailedCall("surf->QueryInterface(IID_IDirectDrawSurface3, (void **) &d3dappi.lpZBuffer)", result);
    return 0;
  }
  result = d3dappi.lpBackBuffer->AddAttachedSurface(d3dappi.lpZBuffer);
  if (result != DD_OK) LogFailedCall("d3dappi.lpBackBuffer->AddAttachedSurface(d3dappi.lpZBuffer)", result);
  result = D3DAppIGetSurfDesc(&ddsd, d3dappi.lpZBuffer);
  if (result != DD_OK) LogFailedCall("D3DAppIGetSurfDesc(&ddsd, d3dappi.lpZBuffer)", result);
  d3dappi.bZBufferInVideo = (ddsd.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY) != 0 ? 1 : 0;
  // A back buffer outside video memory gives a warning, but a Z-buffer there fails the creation
  // for an accelerated device.
  if (PC.D3D->bHardwareAccel != 0 && d3dappi.bZBufferInVideo == 0) {
    D3DAppISetErrorString("Could not fit the Z-buffer in video memory for this hardware device.\n");
    ReleaseAndClear(d3dappi.lpZBuffer);
    return 0;
  }
  return 1;
}

// A null state means that the current one is sent again, and the address test skips copying the
// record onto itself. While bRenderingIsOK is 0 the state is just kept, and the creation sends it
// later.
s32 D3DAppSetRenderState(const RenderStateRecord* state) {
  DebugLog("D3DAppSetRenderState\n");
  if (state != nullptr && state != &CurrentRenderState) CurrentRenderState = *state;
  if (d3dappi.bRenderingIsOK != 0) return D3DAppISetRenderState();
  return 1;
}

s32 D3DAppISetRenderState() {
  DebugLog("D3DAppISetRenderState->0");
  IDirect3DDevice2* pDev = d3dappi.lpD3DDevice;
  // In software mode, or before device and viewport exist, there is nothing to send; that counts
  // as success.
  if (!UsesD3DDevice() || pDev == nullptr || d3dappi.lpD3DViewport == nullptr) {
    DebugLog("...1\n");
    return 1;
  }
  // The viewport and states are set inside a scene of their own, so a caller must not have one
  // open: Direct3D does not nest scenes.
  HRESULT result = pDev->BeginScene();
  if (result != D3D_OK) LogFailedCall("pDev->BeginScene()", result);
  result = pDev->SetCurrentViewport(d3dappi.lpD3DViewport);
  if (result != D3D_OK) LogFailedCall("pDev->SetCurrentViewport(d3dappi.lpD3DViewport)", result);

  const RenderStateRecord& rs = CurrentRenderState;
  pDev->SetRenderState(D3DRENDERSTATE_SHADEMODE, rs.ShadeMode);
  pDev->SetRenderState(D3DRENDERSTATE_TEXTUREPERSPECTIVE, static_cast<DWORD>(rs.TexturePerspective));
  pDev->SetRenderState(D3DRENDERSTATE_ZENABLE, rs.ZEnable != 0 && PC.D3D->bZBuffer != 0 ? 1 : 0);
  pDev->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, static_cast<DWORD>(rs.ZEnable));
  pDev->SetRenderState(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
  pDev->SetRenderState(D3DRENDERSTATE_TEXTUREMAG, rs.TextureFilter);
  pDev->SetRenderState(D3DRENDERSTATE_TEXTUREMIN, rs.TextureFilter);
  pDev->SetRenderState(D3DRENDERSTATE_FILLMODE, rs.FillMode);
  pDev->SetRenderState(D3DRENDERSTATE_DITHERENABLE, static_cast<DWORD>(rs.DitherEnable));
  pDev->SetRenderState(D3DRENDERSTATE_SPECULARENABLE, static_cast<DWORD>(rs.SpecularEnable));
  pDev->SetRenderState(D3DRENDERSTATE_ANTIALIAS, static_cast<DWORD>(rs.Antialias));
  pDev->SetRenderState(D3DRENDERSTATE_FOGENABLE, static_cast<DWORD>(rs.FogEnable));
  pDev->SetRenderState(D3DRENDERSTATE_FOGCOLOR, rs.FogColor);
  pDev->SetLightState(D3DLIGHTSTATE_AMBIENT, 0xFF0A0Au);
  pDev->SetLightState(D3DLIGHTSTATE_FOGMODE, rs.FogEnable != 0 ? rs.FogMode : D3DFOG_NONE);
  pDev->SetLightState(D3DLIGHTSTATE_FOGSTART, FloatBits(rs.FogStart));
  pDev->SetLightState(D3DLIGHTSTATE_FOGEND, FloatBits(rs.FogEnd));

  result = pDev->EndScene();
  if (result != D3D_OK) LogFailedCall("pDev->EndScene()", result);
  DebugLog("...1\n");
  return 1;
}

// Finds the pixel layout of the back buffer by locking it and reading the descriptor. It sets
// TWIDTH, TPITCH and SBPP, plus the channel shifts when there are masks, or returns 0 with the
// last error set.
s32 InitSoftwareRenderer() {
  DebugLog("InitSoftwareRenderer->0\n");
  if (d3dappi.lpBackBuffer == nullptr) {
    D3DAppISetErrorString("There is no back buffer to read the pixel format from.\n");
    return 0;
  }
  DDSURFACEDESC ddsd;
  HRESULT result = DD_OK;
  for (int retry = 0;; ++retry) {
    // The descriptor is prepared anew for each try, since a failed Lock may have written to it.
    // With 100 retries there are at most 101 tries and 100 pauses of 2 ms.
    std::memset(&ddsd, 0, sizeof ddsd);
    ddsd.dwSize = sizeof ddsd;
    result = d3dappi.lpBackBuffer->Lock(nullptr, &ddsd, 0, nullptr);
    const bool busy = result == DDERR_SURFACEBUSY || result == DDERR_WASSTILLDRAWING;
    if (!busy || retry == BackBufferLockRetries) break;
    std::this_thread::sleep_for(BackBufferLockPause);
  }
  if (result != DD_OK) {
    // Nothing was read: the pitch and depth are unknown, so the old values
    // stay and the caller learns of it.
    LogFailedCall("d3dappi.lpBackBuffer->Lock(0, &ddsd, 0x00000000L, 0)", result);
    D3DAppISetErrorString("Locking the back buffer failed.\n%s", D3DAppErrorToString(result));
    return 0;
  }
  d3dappi.lpBackBuffer->Unlock(nullptr);
  DebugLog("ddsd.lPitch=%i\n", static_cast<int>(ddsd.lPitch));

  const DDPIXELFORMAT& pf = ddsd.ddpfPixelFormat;
  if (pf.dwRBitMask != 0 && pf.dwGBitMask != 0 && pf.dwBBitMask != 0) {
    TWIDTH = ddsd.lPitch / 2;
    RedShift = LowestSetBit(pf.dwRBitMask);
    GreenShift = LowestSetBit(pf.dwGBitMask);
    BlueShift = LowestSetBit(pf.dwBBitMask);
    // Green tells the two layouts apart: 0x07E0 >> 5 is 0x3F, six bits, so 16; 0x03E0 >> 5 is
    // 0x1F, so 15.
    SBPP = (pf.dwGBitMask >> GreenShift) == 0x3F ? 16 : 15;
  } else {
    TWIDTH = ddsd.lPitch;
    SBPP = 8;
  }
  TPITCH = 2 * TWIDTH;
  DebugLog("SOFTRENDER : Bit's per pixel set to %d.\n", SBPP);
  DebugLog("SOFTRENDER : RGB shifts - R<<%d, G<<%d, B<<%d.\n", RedShift, GreenShift, BlueShift);
  DebugLog("SOFTRENDER : RGB masks - R&%x, G&%x, B&%x.\n", pf.dwRBitMask, pf.dwGBitMask, pf.dwBBitMask);
  DebugLog("InitSoftwareRenderer->1\n");
  return 1;
}

// Users go before what they use: viewport and texture pages before the device, surfaces before
// DirectDraw, and the display mode is given back while lpDD still exists. The numbered log lines
// show the last step reached if one does not return. The result is 1 on every path.
s32 D3DAppDestroy() {
  DebugLog("...D3DAppDestroy->0\n");
  ReleaseAndClear(d3dappi.lpSkyMat);
  DebugLog("...D3DAppDestroy->1\n");
  ReleaseAndClear(d3dappi.lpGroundMat);
  DebugLog("...D3DAppDestroy->2\n");
  d3dappi.bRenderingIsOK = 0;
  DebugLog("...D3DAppDestroy->3\n");
  d3dappi.hwnd = nullptr;
  DebugLog("...D3DAppDestroy->4\n");
  D3DAppIReleaseViewport();
  DebugLog("...D3DAppDestroy->5\n");
  GameFrameworkSteps.D3D_ReleaseTPages();
  DebugLog("...D3DAppDestroy->6\n");
  ReleaseAndClear(d3dappi.lpD3DDevice);
  DebugLog("...D3DAppDestroy->7\n");
  ReleaseAndClear(d3dappi.lpZBuffer);
  DebugLog("...D3DAppDestroy->8\n");
  ReleaseAndClear(lpPalette);
  DebugLog("...D3DAppDestroy->9\n");
  DebugLog("...D3DAppDestroy->10\n");
  ReleaseAndClear(d3dappi.lpBackBuffer);
  DebugLog("...D3DAppDestroy->11\n");
  ReleaseAndClear(d3dappi.lpFrontBuffer);
  DebugLog("...D3DAppDestroy->12\n");
  if (d3dappi.lpDD != nullptr) {
    const HRESULT result = d3dappi.lpDD->RestoreDisplayMode();
    if (result != DD_OK) LogFailedCall("d3dappi.lpDD->RestoreDisplayMode()", result);
  }
  DebugLog("...D3DAppDestroy->13\n");
  if (d3dappi.lpDD != nullptr) {
    const HRESULT result = d3dappi.lpDD->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    if (result != DD_OK) LogFailedCall("d3dappi.lpDD->SetCooperativeLevel(hwnd, 0x00000008l)", result);
  }
  DebugLog("...D3DAppDestroy->14\n");
  ReleaseAndClear(d3dappi.lpD3D);
  DebugLog("...D3DAppDestroy->15\n");
  ReleaseAndClear(d3dappi.lpDD);
  DebugLog("...D3DAppDestroy->16\n");
  return 1;
}

void AppCleanUpAndQuit() {
  // bQuit makes a later call do nothing, so the quit message is posted once even when several
  // failures lead here.
  if (myglobs.bQuit != 0) return;
  if (D3DAppDestroy() == 0) AppReportLastError();
  FreeRenderResources();
  myglobs.bQuit = 1;
  PostQuitMessage(0);
}

// Runs the game's own clean-up through GameFrameworkSteps. AppCleanUpAndQuit calls it after
// D3DAppDestroy, so the Direct3D device has already been released when these steps run.
void FreeRenderResources() {
  GameFrameworkSteps.D3D_DestroyAllTPages();
  GameFrameworkSteps.FreeTPageBuffers();
  GameFrameworkSteps.StopCD();
}

}  // namespace tarvex
