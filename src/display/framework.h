// The application framework record; the renderer in use and the screen
// globals both renderers read are in display/screen_mode.h. The framework
// itself (DirectDraw, the display mode, the buffers and, in Direct3D mode,
// the device) is created by CreateD3DApp and released by D3DAppDestroy.
#pragma once

#include "display/screen_mode.h"
#include "platform/d3d.h"
#include "platform/ddraw.h"
#include "platform/gdi.h"
#include "platform/win32.h"

namespace tarvex {

// Texture pages the framework record holds device objects for.
inline constexpr int D3DTexturePageCount = 52;
// (The page types are the loaders': assets/texture_pages.h.) The page
// status values: the loaders mark a page loaded, the page manager
// (d3d/texture_pages.h) moves it on.
inline constexpr u8 D3DTEXTURE_STATUS_NULL = 0;       // free
inline constexpr u8 D3DTEXTURE_STATUS_LOADED = 1;     // pixels present, texture to build
inline constexpr u8 D3DTEXTURE_STATUS_GETHANDLE = 3;  // texture built, handle to fetch
inline constexpr u8 D3DTEXTURE_STATUS_READY = 4;      // drawable
inline constexpr u8 D3DTEXTURE_STATUS_KEEP = 5;       // drop the device objects, keep the pixels
inline constexpr u8 D3DTEXTURE_STATUS_DESTROY = 6;    // drop everything

struct D3DAppRecord {
  HWND hwnd;  // the game window
  u8 TextureType[D3DTexturePageCount];
  u8 TextureStatus[D3DTexturePageCount];
  D3DTEXTUREHANDLE TextureHandle[D3DTexturePageCount];
  IDirectDrawSurface3* lpTextureSurf[D3DTexturePageCount];
  IDirect3DTexture2* lpTexture[D3DTexturePageCount];
  IDirect3DMaterial2* lpTextureMat[D3DTexturePageCount];
  D3DMATERIALHANDLE lpTextureMatHandle[D3DTexturePageCount];
  IDirect3DMaterial2* lpSkyMat;
  IDirect3DMaterial2* lpGroundMat;
  D3DMATERIALHANDLE lpGroundMatHandle;  // the viewport background of every clear
  D3DMATERIALHANDLE lpSkyMatHandle;
  IDirect3D2* lpD3D;                 // absent in native software mode
  IDirect3DDevice2* lpD3DDevice;     // absent in native software mode
  IDirect3DViewport2* lpD3DViewport; // absent in native software mode
  IDirectDraw2* lpDD;
  IDirectDrawSurface3* lpFrontBuffer;
  IDirectDrawSurface3* lpBackBuffer;
  IDirectDrawSurface3* lpZBuffer;
  u8 bBackBufferInVideo;
  u8 bZBufferInVideo;
  s32 ClientWidth;
  s32 ClientHeight;
  s32 ClientX;
  s32 ClientY;
  u8 bPaused;
  u8 OnlySystemMemory;
  u8 bRenderingIsOK;
};
extern D3DAppRecord d3dappi;

// The framework render state.
struct RenderStateRecord {
  s32 ZEnable;
  s32 TexturePerspective;
  D3DSHADEMODE ShadeMode;
  D3DTEXTUREFILTER TextureFilter;  // magnification and minification
  D3DFILLMODE FillMode;
  s32 DitherEnable;
  s32 SpecularEnable;
  s32 Antialias;
  s32 FogEnable;
  D3DCOLOR FogColor;
  D3DFOGMODE FogMode;
  float FogStart;
  float FogEnd;
};

struct AppGlobals {
  MSG msg;  // the examination's message buffer
  HACCEL hAccel;
  HINSTANCE hInstance;
  HINSTANCE hPrevInstance;
  char* lpCmdLine;
  s32 nCmdShow;
  HWND hWndMain;  // the hidden examination window, then the game window
  s32 bClearsOn;
  s32 bStatsA;
  s32 bStatsB;
  s32 bRestart;
  RenderStateRecord rstate;  // the state the application passes in
  s32 bQuit;                 // set once by AppCleanUpAndQuit
};
extern AppGlobals myglobs;

// The application's start-up defaults.
struct AppDefaultsRecord {
  char Name[64];  // the window title
  RenderStateRecord rs;
};

extern RenderStateRecord CurrentRenderState;  // what is applied to the device
extern IDirectDrawPalette* lpPalette;         // the palette of an 8-bit back buffer
extern PALETTEENTRY ppe[256];
extern PALETTEENTRY Originalppe[256];  // the system palette when DirectDraw was created
extern s32 bBackBufferPalettized;

// The render states every scene starts with, in the order they are set, each
// with the call text a failure logs: the framework sets them once the device
// exists, and the Direct3D renderer again as it opens each scene.
struct D3DSceneRenderState {
  D3DRENDERSTATETYPE state;
  DWORD value;
  const char* call;
};
inline constexpr int D3DSceneRenderStateCount = 9;
extern const D3DSceneRenderState D3DSceneRenderStates[D3DSceneRenderStateCount];

// What the framework's creation and release call beside and above it: the
// texture pages of the two renderers and the CD music. The shell fills it
// with those functions.
struct FrameworkSteps {
  s32 (*D3D_ProcessTPageStates)();
  void (*D3D_ReleaseTPages)();
  void (*D3D_DestroyAllTPages)();
  void (*FreeTPageBuffers)();
  void (*StopCD)();
};
extern const FrameworkSteps GameFrameworkSteps;

// Framework defaults; called once after the game window exists.
void D3DAppIClearGlobals();
// Creates everything for myglobs.hWndMain; 0 ends the game.
s32 CreateD3DApp(char* lpCmdLine);
s32 D3DAppCreateFromHWND(HWND window);
s32 D3DAppICreateBuffers(HWND window, s32 w, s32 h, s32 bpp, s32 fullScreen, s32 hardware);
s32 D3DAppISetupPalette();
s32 D3DAppICreateZBuffer(s32 w, s32 h);
// Creates a surface through d3dappi.lpDD, in system memory while
// OnlySystemMemory is set; the result code.
HRESULT D3DAppICreateSurface(DDSURFACEDESC* desc, IDirectDrawSurface3** surface);
HRESULT D3DAppICreateSurfaceWorker(IDirectDraw2* dd, DDSURFACEDESC* desc,
                                   IDirectDrawSurface3** surface, IUnknown* outer);
HRESULT D3DAppIGetSurfDesc(DDSURFACEDESC* desc, IDirectDrawSurface3* surface);
s32 D3DAppISetCoopLevel(HWND window, s32 fullScreen);
s32 D3DAppIRestoreDisplayMode();
s32 D3DAppIReleaseViewport();
s32 D3DAppSetRenderState(const RenderStateRecord* state);
s32 D3DAppISetRenderState();
// Reads the back buffer's pixel format into SBPP, TWIDTH and TPITCH; 0 (the
// values kept) when the back buffer cannot be locked.
s32 InitSoftwareRenderer();
// Releases everything in its logged steps.
s32 D3DAppDestroy();
void AppCleanUpAndQuit();
void FreeRenderResources();
void InitAppDefaults(AppDefaultsRecord* defaults);
// Direct3D mode: shows the back buffer.
s32 D3DAppShowBackBuffer();

}  // namespace tarvex
